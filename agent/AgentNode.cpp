/*
 * Builds and takes apart the agent tree, keeps the OSG transforms in step with it and passes
 * events down it. Adding a component connects its hooks to the agent's signals; sendEvent emits
 * one signal and then recurses into the children. Deletion asked for during a delivery is put off:
 * a mark on the child and a flag on its parent wait until the parent's outermost delivery ends.
 * Agents own what their component and child lists hold, so taking an entry off hands it back. A
 * process-wide list and back pointers on transforms let agents be found by name or by transform.
 */
#include "agent/AgentNode.h"

#include "agent/AgentNodeOsgUserData.h"
#include "agent/CollisionData.h"
#include "agent/Component.h"
#include "agent/RigidBodyComponent.h"
#include "logging/Logger.h"

#include <osg/MatrixTransform>

#include <algorithm>
#include <unordered_set>

QUORVIS_LOG_CATEGORY(agentLog, "agent");

namespace quorvis
{
namespace agent
{

namespace
{

using EventCallback = void (Component::*)();

// The hook each event calls; 13 has none.
const EventCallback eventCallbacks[AgentEvent::COUNT] = {
    &Component::prePhysicsUpdate, &Component::prePhysicsTick,
    &Component::postPhysicsTick,  &Component::postPhysicsUpdate,
    &Component::update,           &Component::postUpdate,
    &Component::mousePress,       &Component::mouseRelease,
    &Component::mouseDrag,        &Component::mouseEnter,
    &Component::mouseOver,        &Component::mouseExit,
    &Component::windowResize,     nullptr,
    &Component::onAgentCreated,   &Component::onAgentModified};

// Every living agent in construction order; never destroyed, so agents outliving static destruction
// still find it.
std::list<AgentNode*>& allAgents()
{
    static auto* agents = new std::list<AgentNode*>;
    return *agents;
}

} // namespace

dynamics::DynamicsWorld* AgentNode::dynamicsWorld = nullptr;

AgentNode::AgentNode(const std::string& name)
{
    setName(name);
    osg::ref_ptr<osg::MatrixTransform> transform = new osg::MatrixTransform;
    transform->setName("AgentNode MatTrans " + name);
    setOsgTransform(transform);
    allAgentsEntry = allAgents().insert(allAgents().end(), this);
}

// Lookups are cut off first, by name and by transform, so that nothing run by the later deletions
// can find this half-destroyed agent.
AgentNode::~AgentNode()
{
    allAgents().erase(allAgentsEntry);
    for (auto& data : userData)
        data->agentNode = nullptr;
    if (parent)
        parent->removeChild(this);
    // The components must still be alive here, since each is asked for its scene node.
    for (Component* component : components)
        detachComponentNode(component);
    while (osgTransform->getNumParents() > 0)
        osgTransform->getParent(0)->removeChild(osgTransform.get());

    // The list is emptied before any component is deleted, so a component destructor that reaches
    // this agent finds neither its siblings nor a rigid body.
    std::list<Component*> ownedComponents;
    ownedComponents.swap(components);
    rigidBody = nullptr;
    for (Component* component : ownedComponents)
    {
        // With the back pointer cleared, the dying component counts as unattached and does not
        // call back into this agent.
        component->agentNode = nullptr;
        delete component;
    }
    // Must run before the swap below, because it reads the child list. It also spares each child's
    // destructor a search through this transform's children.
    detachChildTransforms();
    std::list<AgentNode*> ownedChildren;
    ownedChildren.swap(children);
    for (AgentNode* child : ownedChildren)
    {
        // A child with no parent skips the removeChild call in its destructor, which would
        // otherwise reach into this dying agent.
        child->parent = nullptr;
        delete child;
    }
}

void AgentNode::detachChildTransforms()
{
    std::unordered_set<const osg::Node*> childTransforms;
    for (const AgentNode* child : children)
        childTransforms.insert(child->osgTransform.get());
    // Whole runs at a time, from the back: one by one, a wide agent would take quadratic time.
    unsigned int index = osgTransform->getNumChildren();
    // Example with children A, x, B, C, where x is a component's node: index falls from 4 to 2 and
    // B and C go in one call; x is stepped over, leaving index 1; then A goes, and x alone
    // remains.
    while (index > 0)
    {
        const unsigned int runEnd = index;
        while (index > 0 && childTransforms.count(osgTransform->getChild(index - 1)))
            --index;
        if (index < runEnd)
            osgTransform->removeChildren(index, runEnd - index);
        else
            --index;
    }
}

// The order matters: the component leaves its former agent first, so that its old connections and
// scene node are gone before new ones are made, and attached() comes last, when its node, list
// entry and event connections are all in place.
Component* AgentNode::addComponent(Component* component)
{
    if (!component)
        return nullptr;
    if (component->agentNode == this)
        return component;
    if (component->agentNode)
        component->agentNode->removeComponent(component);

    if (auto* body = dynamic_cast<RigidBodyComponent*>(component))
        rigidBody = body;
    component->setAgentNode(this);
    if (osg::Node* node = component->getOsgNode())
        osgTransform->addChild(node);
    components.push_back(component);

    std::list<AgentEvent> events;
    if (component->getSupportedEvents(events))
    {
        // The list is taken as given: an event named twice is connected twice, and its hook then
        // runs twice per delivery.
        for (AgentEvent event : events)
            connect(component, event);
    }
    else
    {
        QUORVIS_LOG(agentLog, LEVEL_INFO,
                    "Component " << component->getClassName() << " does not implement getSupportedEvents.");
        for (int event = 0; event < AgentEvent::COUNT; ++event)
            connect(component, static_cast<AgentEvent::_AgentEventEnum>(event));
    }
    component->attached();
    return component;
}

void AgentNode::connect(Component* component, AgentEvent event)
{
    if (!event.isValid())
    {
        QUORVIS_LOG(agentLog, LEVEL_ERROR,
                    "Component " << component->getClassName() << " asked for unknown event " << event.value);
        return;
    }
    // Value 13 passes the check above but has a null entry here, so asking for it connects nothing
    // and logs nothing.
    const EventCallback callback = eventCallbacks[event];
    if (callback)
        component->connections.push_back(signals[event].connect(sigc::mem_fun(*component, callback)));
}

Component* AgentNode::addComponent(const std::string& className)
{
    Component* component = createComponent(className);
    if (!component)
        return nullptr;
    // Named before attaching, so attached() sees the name, and a later
    // getOrAddComponent(className) finds this component instead of adding another.
    component->setName(className);
    return addComponent(component);
}

Component* AgentNode::createComponent(const std::string& className)
{
    return Component::createComponent(className);
}

void AgentNode::detachComponentNode(Component* component)
{
    if (osg::Node* node = component->getOsgNode())
        osgTransform->removeChild(node);
}

void AgentNode::removeComponent(Component* component)
{
    if (!component || component->agentNode != this)
        return;
    component->setAgentNode(nullptr);
    detachComponentNode(component);
    forgetDestroyedComponent(component);
}

// Shared by removal and by a component's own destruction, so it only tidies the bookkeeping; the
// scene node is taken off by removeComponent beforehand.
void AgentNode::forgetDestroyedComponent(Component* component)
{
    component->agentNode = nullptr;
    components.remove(component);
    if (component == rigidBody)
        rigidBody = nullptr;
    // The signals outlive the component's stay here; a connection left in place would go on
    // calling a component that is no longer attached.
    for (sigc::connection& connection : component->connections)
        connection.disconnect();
    component->connections.clear();
}

Component* AgentNode::getComponent(const std::string& name)
{
    for (Component* component : components)
        if (component->getName() == name)
            return component;
    return nullptr;
}

// Only the name is compared, so a component of another class with that name is returned as it is.
// A new one is attached under its class name and renamed afterwards, so attached() does not yet
// see the final name.
Component* AgentNode::getOrAddComponent(const std::string& className, const std::string& name)
{
    if (Component* found = getComponent(name))
        return found;
    Component* added = addComponent(className);
    if (added)
        added->setName(name);
    return added;
}

Component* AgentNode::getOrAddComponent(const std::string& className)
{
    return getOrAddComponent(className, className);
}

void AgentNode::visitComponents(const sigc::slot<void, Component*>& slot)
{
    if (slot.empty() || slot.blocked())
        return;
    // The slot must not take the component it was handed off this agent: that would erase the list
    // entry the loop stands on.
    for (Component* component : components)
        slot(component);
}

AgentNode* AgentNode::addChild(const std::string& name)
{
    return addChild(new AgentNode(name));
}

// Guards addChild against cycles, which would make sendEvent recurse without end.
bool AgentNode::isSelfOrAncestor(const AgentNode* agent) const
{
    for (const AgentNode* node = this; node; node = node->parent)
        if (node == agent)
            return true;
    return false;
}

AgentNode* AgentNode::addChild(AgentNode* child)
{
    if (!child)
        return nullptr;
    if (isSelfOrAncestor(child))
    {
        QUORVIS_LOG(agentLog, LEVEL_ERROR,
                    "AgentNode " << getName() << " cannot adopt " << child->getName()
                                 << ", its own ancestor");
        return nullptr;
    }
    if (child->parent == this)
        return child;
    if (child->parent)
        child->parent->removeChild(child);

    child->parent = this;
    children.push_back(child);
    // markForRemoval flags only the parent of the moment, so a child marked before its adoption
    // must bring the flag along, or this agent's removal pass would skip it.
    hasMarkedChildren = hasMarkedChildren || child->markedForRemoval;
    if (osgTransform && child->osgTransform)
        osgTransform->addChild(child->osgTransform.get());
    return child;
}

void AgentNode::removeChild(AgentNode* child)
{
    if (!child)
        return;
    children.remove(child);
    if (osgTransform && child->osgTransform)
        osgTransform->removeChild(child->osgTransform.get());
    // An agent that belongs elsewhere keeps its parent when it is passed here by mistake.
    if (child->parent == this)
        child->parent = nullptr;
}

AgentNode* AgentNode::getChild(const std::string& name)
{
    for (AgentNode* child : children)
        if (child->getName() == name)
            return child;
    return nullptr;
}

AgentNode* AgentNode::getOrAddChild(const std::string& name)
{
    AgentNode* found = getChild(name);
    return found ? found : addChild(name);
}

bool AgentNode::hasAgent(const std::string& name, int depth) const
{
    if (depth < 1)
        return false;
    return std::any_of(children.begin(), children.end(),
                       [&name](const AgentNode* child) { return child->getName() == name; });
}

void AgentNode::visitChildren(const sigc::slot<void, AgentNode*>& slot)
{
    if (slot.empty() || slot.blocked())
        return;
    for (AgentNode* child : children)
        slot(child);
}

void AgentNode::sendEvent(AgentEvent event)
{
    if (!event.isValid())
    {
        QUORVIS_LOG(agentLog, LEVEL_ERROR,
                    "AgentNode " << getName() << " refused unknown event " << event.value);
        return;
    }
    // Counts nested deliveries: if an UPDATE handler sends this same agent another event, depth
    // goes to 2, the inner call ends at 1 without deleting, and only the outer one, ending at 0,
    // runs the removal pass. The child loop of the outer call therefore never loses the entry it
    // stands on to an inner pass.
    ++deliveryDepth;
    signals[event].emit();
    // std::list keeps the iterator valid when siblings are appended or other children removed.
    for (auto child = children.begin(); child != children.end(); ++child)
        (*child)->sendEvent(event);
    --deliveryDepth;
    if (deliveryDepth == 0)
        removeMarkedChildren();
}

// Deletes nothing itself. An agent without a parent just keeps the mark until some parent adopts
// it and finishes a delivery.
void AgentNode::markForRemoval()
{
    markedForRemoval = true;
    if (parent)
        parent->hasMarkedChildren = true;
}

void AgentNode::removeMarkedChildren()
{
    if (!hasMarkedChildren)
        return;
    // Cleared before the scan, so that children which must wait, or are marked by a destructor
    // below, set it again for the next pass.
    hasMarkedChildren = false;
    // A child that a delivery is still visiting, itself or below it (one that started there), waits for a
    // later pass.
    std::vector<AgentNode*> doomed;
    for (auto child = children.begin(); child != children.end();)
    {
        if ((*child)->markedForRemoval && !(*child)->isBeingVisited())
        {
            // Unlinked now and deleted after the scan, because a destructor may change the child
            // list while the iterator is in use.
            doomed.push_back(*child);
            child = children.erase(child);
        }
        else
        {
            hasMarkedChildren = hasMarkedChildren || (*child)->markedForRemoval;
            ++child;
        }
    }
    for (AgentNode* child : doomed)
    {
        child->parent = nullptr;
        delete child;
    }
}

bool AgentNode::isBeingVisited() const
{
    return deliveryDepth > 0 || std::any_of(children.begin(), children.end(),
                                            [](const AgentNode* child) { return child->isBeingVisited(); });
}

// A direct call that bypasses the signals: components get collisions whatever events they listed,
// and children are not told.
void AgentNode::onCollision(CollisionData& collision)
{
    for (Component* component : components)
        component->onCollision(collision);
}

void AgentNode::setOsgTransform(const osg::ref_ptr<osg::Transform>& transform)
{
    if (!transform)
    {
        QUORVIS_LOG(agentLog, LEVEL_ERROR, "AgentNode " << getName() << " refused a null transform");
        return;
    }
    osgTransform = transform;
    osg::ref_ptr<AgentNodeOsgUserData> data = new AgentNodeOsgUserData(this);
    transform->setUserData(data.get());
    // Entries for earlier transforms are kept too, so those still lead to this agent and the
    // destructor can clear each back pointer.
    userData.push_back(data);
}

AgentNode* AgentNode::getAgentNode(const std::string& name)
{
    for (AgentNode* agent : allAgents())
        if (agent->getName() == name)
            return agent;
    return nullptr;
}

AgentNode* AgentNode::getAgentNode(const osg::Transform* transform)
{
    if (!transform)
        return nullptr;
    // The cast gives null both for missing user data and for data of another type, so ordinary
    // transforms are answered with null.
    const auto* data = dynamic_cast<const AgentNodeOsgUserData*>(transform->getUserData());
    return data ? data->agentNode : nullptr;
}

} // namespace agent
} // namespace quorvis
