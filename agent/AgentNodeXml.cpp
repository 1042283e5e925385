// Agent XML: writing an agent tree, building one from a document and applying a document to an agent.
#include "agent/AgentNode.h"

#include "agent/Component.h"
#include "agent/GeometryComponent.h"
#include "agent/RigidBodyComponent.h"
#include "agent/VisualModelComponent.h"
#include "agent/XmlDocument.h"
#include "dynamics/DynamicsBody.h"
#include "logging/Logger.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/Point.h"
#include "platform/gmtl/QuatOps.h"
#include "sceneutils/FindNodeVisitor.h"
#include "xml_parser/XMLNode.h"

#include <osg/MatrixTransform>

#include <charconv>
#include <cmath>
#include <ostream>
#include <sstream>

QUORVIS_LOG_CATEGORY(agentLog, "agent");

namespace quorvis
{
namespace agent
{

using xml_parser::XMLNode;

namespace
{

// The space goes before each number but the first, so a count of 0 gives empty text.
template <class Values> std::string joinNumbers(const Values& values, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? " " : "") + formatExactly(values[i]);
    return text;
}

// Reads up to `count` numbers into `values`, leaving the rest as they are; false when a token is no finite
// number.
bool readNumbers(const std::string& text, double* values, int count)
{
    // Tokens are split at whitespace, and those beyond the count are ignored. For "1 x 3" the
    // first value is already overwritten when false comes back, so after a failure the caller must
    // discard the array.
    std::istringstream tokens(text);
    std::string token;
    for (int i = 0; i < count && tokens >> token; ++i)
    {
        // from_chars, unlike strtod, ignores the C locale a host may have set; it takes no plus sign.
        const char* begin = token.data();
        const char* end = begin + token.size();
        // "+5" is read as 5. "+-5" and a lone "+" keep their plus sign, which from_chars then
        // rejects.
        if (token.size() > 1 && token[0] == '+' && token[1] != '-')
            ++begin;
        double value = 0.0;
        const std::from_chars_result read = std::from_chars(begin, end, value);
        // Comparing with the end rejects trailing text, as in "1.5m". The finiteness test is
        // needed because from_chars accepts "inf" and "nan".
        if (read.ec != std::errc() || read.ptr != end || !std::isfinite(value))
            return false;
        values[i] = value;
    }
    return true;
}

// The placement an element's Transform asks for, with the defaults the format gives missing parts.
struct Placement
{
    gmtl::Quat<double> rotation{0, 0, 0, 1};
    gmtl::Matrix44d matrix;
    bool valid = true;
};

// An element without a Transform gives a valid identity placement, so a caller that must tell the
// two apart has to look for the Transform itself. With "1 2" as Translate and no Rotate the result
// is position (1, 2, 0), unrotated.
Placement readPlacement(XMLNode* element, const std::string& agentName)
{
    Placement placement;
    XMLNode* transform = element->getChild("Transform");
    if (!transform)
        return placement;
    double t[3] = {0, 0, 0};
    double q[4] = {0, 0, 0, 1};
    const XMLNode* translate = transform->getChild("Translate");
    const XMLNode* rotate = transform->getChild("Rotate");
    const bool numbers = (!translate || readNumbers(translate->getValue(), t, 3)) &&
                         (!rotate || readNumbers(rotate->getValue(), q, 4));
    placement.rotation = gmtl::Quat<double>(q[0], q[1], q[2], q[3]);
    // Four zeros read well as numbers but describe no rotation, so they are refused together with
    // unreadable text.
    if (!numbers || gmtl::lengthSquared(placement.rotation) == 0.0)
    {
        QUORVIS_LOG(agentLog, LEVEL_WARN,
                    "AgentNode " << agentName
                                 << " has a Transform that is not a placement; it stays where it is");
        placement.valid = false;
        return placement;
    }
    gmtl::setRot(placement.matrix, placement.rotation);
    gmtl::setTrans(placement.matrix, gmtl::Vec3d(t[0], t[1], t[2]));
    return placement;
}

// This acts only when the element's name attribute is "RigidBodyComponent" and the component
// already holds a body, which is why it is called after the fields are set and a new component is
// initialized.
void placeBody(Component* component, XMLNode* element, Placement& placement)
{
    auto* rigidBody = dynamic_cast<RigidBodyComponent*>(component);
    if (!placement.valid || element->getAttributeValue("name") != "RigidBodyComponent" || !rigidBody ||
        !rigidBody->getBody())
        return;
    dynamics::DynamicsBody* body = rigidBody->getBody();
    body->setTransform(placement.matrix);
    body->setPosition(gmtl::makeTrans<gmtl::Point3d>(placement.matrix));
    body->setRotation(placement.rotation);
}

} // namespace

// The caller owns the returned tree. An agent or component without a name gets no name attribute,
// while the Transform is written in any case.
XMLNode* AgentNode::createXml()
{
    auto* element = new XMLNode("AgentNode", nullptr);
    if (!getName().empty())
        element->setAttribute("name", getName());

    XMLNode* transform = element->addChild("Transform");
    transform->addChild("Translate")->setValue(joinNumbers(getPosition(), 3));
    // getRotation returns the remembered quaternion where it can, so a rotation that was set or
    // read from XML is not altered by a trip through the matrix.
    transform->addChild("Rotate")->setValue(joinNumbers(getRotation(), 4));

    for (Component* component : components)
    {
        XMLNode* componentElement = element->addChild("Component");
        componentElement->setAttribute("class", component->getClassName());
        if (!component->getName().empty())
            componentElement->setAttribute("name", component->getName());
        std::list<std::string> fieldNames;
        component->getFieldNames(fieldNames);
        for (const std::string& fieldName : fieldNames)
        {
            const AccessorWithObject field = component->getAccessor(fieldName);
            // A name that is listed but has no accessor is still written, with an empty value.
            componentElement->addChild("field")
                ->setAttribute("name", fieldName)
                .setAttribute("value", field.accessor ? field.accessor->getAsString(field.object) : "");
        }
    }
    for (AgentNode* child : children)
        element->addChild(child->createXml());
    return element;
}

void AgentNode::createXml(std::ostream& os)
{
    std::unique_ptr<XMLNode> tree(createXml());
    tree->printBranch(os, 0);
}

// The parsed document lives only for this call. A document that cannot be parsed gives null, as
// does a root element that is not an AgentNode.
AgentNode* AgentNode::createFromXml(std::istream& in)
{
    std::unique_ptr<XMLNode> document = parseXmlDocument(in);
    return document ? createFromXml(document.get()) : nullptr;
}

AgentNode* AgentNode::createFromXmlString(const std::string& text)
{
    std::unique_ptr<XMLNode> document = parseXmlDocument(text);
    return document ? createFromXml(document.get()) : nullptr;
}

AgentNode* AgentNode::createFromXml(XMLNode* element)
{
    AgentNode* agent = element ? internalCreateFromXml(element) : nullptr;
    // The event waits until internalCreateFromXml has returned, so its handlers find the subtree
    // already built.
    if (agent)
        agent->sendEvent(AgentEvent::AGENT_CREATED);
    return agent;
}

// When parsing fails, the agent stays unchanged and no AGENT_MODIFIED is sent.
void AgentNode::modifyWithXml(std::istream& in)
{
    std::unique_ptr<XMLNode> document = parseXmlDocument(in);
    if (document)
        modifyWithXml(document.get());
}

void AgentNode::modifyWithXml(const std::string& text)
{
    std::unique_ptr<XMLNode> document = parseXmlDocument(text);
    if (document)
        modifyWithXml(document.get());
}

void AgentNode::modifyWithXml(XMLNode* element)
{
    if (element)
        internalModifyWithXml(element);
    // The event is sent even for a null element. It is sent here and not in internalModifyWithXml,
    // which calls itself for existing children.
    sendEvent(AgentEvent::AGENT_MODIFIED);
}

// The component comes back with its name and fields set but not yet attached or initialized; the
// callers do both, in that order.
Component* AgentNode::createComponentFromXml(XMLNode* element)
{
    const std::string className = element->getAttributeValue("class");
    QUORVIS_LOG(agentLog, LEVEL_INFO, "Creating Component " << className);
    Component* component = Component::createComponent(className);
    if (!component)
    {
        QUORVIS_LOG(agentLog, LEVEL_ERROR, "Error creating component " << className << " from xml");
        return nullptr;
    }
    const std::string name = element->getAttributeValue("name");
    // The class name stands in for a missing name. A VisualModelComponent without a name attribute
    // is thus still found by the lookups that ask for "VisualModelComponent".
    component->setName(name.empty() ? className : name);
    return modifyComponentWithXml(component, element);
}

// Fields are applied in document order, so the last of two entries for the same field wins.
// Children that are not fields are skipped, and fields the element does not mention keep their
// values.
Component* AgentNode::modifyComponentWithXml(Component* component, XMLNode* element)
{
    for (int i = 0; i < element->getNumChildren(); ++i)
    {
        XMLNode* field = element->getChild(i);
        if (!field->is("field"))
            continue;
        const std::string name = field->getAttributeValue("name");
        const std::string value = field->getAttributeValue("value");
        QUORVIS_LOG(agentLog, LEVEL_INFO,
                    "Component(" << component->getClassName() << ")." << name << "=" << value);
        component->setAsString(name, value);
    }
    return component;
}

// Children are built in document order until a component named "VisualModelComponent" appears;
// from there internalModifyWithXml takes over. Nested agents come through here too, without an
// AGENT_CREATED of their own.
AgentNode* AgentNode::internalCreateFromXml(XMLNode* element)
{
    if (!element->is("AgentNode"))
        return nullptr;
    const std::string name = element->getAttributeValue("name");
    auto* agent = new AgentNode;
    agent->setName(name);
    QUORVIS_LOG(agentLog, LEVEL_INFO, "Creating AgentNode(" << name << ")");

    for (int i = 0; i < element->getNumChildren(); ++i)
    {
        XMLNode* child = element->getChild(i);
        if (child->is("AgentNode"))
        {
            if (AgentNode* built = internalCreateFromXml(child))
                agent->addChild(built);
        }
        else if (child->is("Component"))
        {
            Component* component = createComponentFromXml(child);
            if (!component)
            {
                QUORVIS_LOG(agentLog, LEVEL_ERROR,
                            "AgentNode " << name << " could not add a component from XML");
                // A component that cannot be created costs only itself; the rest of the element is
                // still built.
                continue;
            }
            agent->addComponent(component);
            // Initialization comes after the component has been added, so it can already reach its
            // agent and finds its fields set.
            component->initialize();
            // The second pass starts again at the first child. With named elements for a body,
            // this model and a geometry, in that order, the first pass has built two components;
            // the second sets their fields again and then creates the geometry, which can now find
            // the model.
            if (component->getName() == "VisualModelComponent")
            {
                // The modification pass applies the whole element, the rest of it included.
                agent->internalModifyWithXml(element);
                agent->sendEvent(AgentEvent::AGENT_MODIFIED);
                return agent;
            }
        }
    }
    return agent;
}

// The order is name, placement, then children as they stand in the document. Components and child
// agents the element does not mention are left alone.
void AgentNode::internalModifyWithXml(XMLNode* element)
{
    if (!element->is("AgentNode"))
        return;
    const std::string name = element->getAttributeValue("name");
    if (!name.empty())
        setName(name);
    QUORVIS_LOG(agentLog, LEVEL_INFO, "Creating AgentNode(" << name << ")");

    // The name is set before this, so a warning about the Transform already carries the new one.
    Placement placement = readPlacement(element, getName());
    // Without this test an element that has no Transform would move the agent to the identity
    // placement.
    if (element->getChild("Transform") && placement.valid)
    {
        setMatrix(placement.matrix);
        // The matrix alone would lose the exact quaternion from the text; remembering it lets
        // getRotation, and so createXml, give it back.
        rememberRotation(placement.rotation, placement.matrix);
    }

    for (int i = 0; i < element->getNumChildren(); ++i)
    {
        XMLNode* child = element->getChild(i);
        if (child->is("Component"))
        {
            const std::string componentName = child->getAttributeValue("name");
            // An element without a name attribute matches no component here and leads to a new
            // one.
            Component* component = componentName.empty() ? nullptr : getComponent(componentName);
            if (component)
            {
                modifyComponentWithXml(component, child);
            }
            else
            {
                component = createComponentFromXml(child);
                if (!component)
                {
                    QUORVIS_LOG(agentLog, LEVEL_ERROR,
                                "AgentNode " << getName() << " could not add a component from XML");
                    continue;
                }
                addComponent(component);
                component->initialize();
            }
            auto* geometry = dynamic_cast<GeometryComponent*>(component);
            // The cast also accepts derived classes, so the class name is compared to bind plain
            // GeometryComponents only. When binding fails, the children handled so far keep their
            // changes and the later ones are not reached.
            if (geometry && std::string(component->getClassName()) == "GeometryComponent" &&
                !bindGeometry(geometry))
                return;
            // The body receives the same placement as the transform above, since writing the
            // transform does not go through the body.
            placeBody(component, child, placement);
        }
        else if (child->is("AgentNode"))
        {
            const std::string childName = child->getAttributeValue("name");
            // A child agent that already exists under that name is changed in place, so pointers
            // to it stay valid; otherwise a new one is built.
            if (AgentNode* existing = getChild(childName))
            {
                existing->internalModifyWithXml(child);
            }
            else if (AgentNode* built = internalCreateFromXml(child))
            {
                built->sendEvent(AgentEvent::AGENT_CREATED);
                addChild(built);
            }
        }
    }
}

// False means only that the visual model has no loaded node, which makes the caller stop. When no
// VisualModelComponent exists at all, the error is logged and the answer is still true, so the
// caller carries on.
bool AgentNode::bindGeometry(GeometryComponent* component)
{
    VisualModelComponent* visualModel = nullptr;
    // The search starts at the component's own agent and climbs, so the nearest visual model wins.
    // A detached component finds none and leaves before its agent is used below.
    for (AgentNode* agent = component->getAgentNode(); agent && !visualModel; agent = agent->parent)
        visualModel = dynamic_cast<VisualModelComponent*>(agent->getComponent("VisualModelComponent"));
    if (!visualModel)
    {
        QUORVIS_LOG(agentLog, LEVEL_ERROR,
                    "Failed to find VisualModelComponent thats corresponds to GeometryComponent");
        return true;
    }
    osg::ref_ptr<osg::Node> model = visualModel->getModel();
    if (!model)
    {
        QUORVIS_LOG(agentLog, LEVEL_ERROR,
                    "AgentNode " << getName()
                                 << " has a GeometryComponent but its visual model is not loaded; the "
                                 << "rest of its element is not applied");
        return false;
    }
    // The agent's name selects its part of the model: an agent named "wheel" gets the first node
    // found for "wheel".
    sceneutils::FindNodeVisitor finder(component->getAgentNode()->getName());
    model->accept(finder);
    osg::ref_ptr<osg::Node> part = finder.getFirst();
    if (part)
    {
        if (auto* matrixTransform = dynamic_cast<osg::MatrixTransform*>(part.get()))
            matrixTransform->setMatrix(osg::Matrixd::identity());
    }
    else
    {
        // When no part carries the agent's name, the whole model is used with its matrices
        // untouched.
        part = model;
    }
    component->setOsgNode(part);
    return true;
}

} // namespace agent
} // namespace quorvis
