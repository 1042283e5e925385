// A node of the agent tree: owns its components and children, delivers events, holds a transform.
#pragma once

#include "agent/AgentEvent.h"
#include "agent/SimObject.h"
#include "platform/gmtl/Matrix.h"
#include "platform/gmtl/Quat.h"
#include "platform/gmtl/Vec.h"

#include <osg/Transform>
#include <osg/ref_ptr>

#include <iosfwd>
#include <list>
#include <set>
#include <sigc++/signal.h>
#include <string>
#include <vector>

namespace quorvis
{
namespace xml_parser
{
class XMLNode;
}

namespace dynamics
{
class DynamicsBody;
class DynamicsJoint;
class DynamicsWorld;
} // namespace dynamics

namespace agent
{

class AgentNodeOsgUserData;
class Component;
class GeometryComponent;
class RigidBodyComponent;
struct CollisionData;

// Main thread only. Components and children added to an agent are owned by it; removing one hands it
// back to the caller. Handlers must not delete or removeChild an agent a delivery is visiting: they
// mark it for removal instead.
class AgentNode : public SimObject
{
public:
    explicit AgentNode(const std::string& name = "");
    // Leaves its parent (when it still has one), detaches its transform from every group and deletes
    // its components and then its children.
    ~AgentNode() override;

    AgentNode(const AgentNode&) = delete;
    AgentNode& operator=(const AgentNode&) = delete;

    const char* getClassName() override { return "AgentNode"; }

    // Attaches the component (taking it from another agent it was on) and answers it; null gives null.
    Component* addComponent(Component* component);
    // A new component of the registered class, named after the class and attached; null when the class
    // is unknown or no component.
    Component* addComponent(const std::string& className);
    static Component* createComponent(const std::string& className);
    // Detaches without deleting; a component not on this agent is left alone.
    void removeComponent(Component* component);
    // First component in list order with exactly that name, or null.
    Component* getComponent(const std::string& name);
    Component* getOrAddComponent(const std::string& className, const std::string& name);
    Component* getOrAddComponent(const std::string& className);
    // The rigid-body component added last, or null.
    RigidBodyComponent* getRigidBody() { return rigidBody; }
    // Calls the slot with each component in list order.
    void visitComponents(const sigc::slot<void, Component*>& slot);

    // A new child of that name.
    AgentNode* addChild(const std::string& name);
    // Adopts the agent (taking it from its former parent) and answers it. Adding an agent twice keeps it
    // once; adding this agent or an ancestor of it is refused with an error (answering null).
    AgentNode* addChild(AgentNode* child);
    // Detaches without deleting.
    void removeChild(AgentNode* child);
    AgentNode* getChild(const std::string& name);
    AgentNode* getOrAddChild(const std::string& name);
    std::list<AgentNode*>& getChildren() { return children; }
    const std::list<AgentNode*>& getChildren() const { return children; }
    AgentNode* getParent() { return parent; }
    // Whether a direct child bears the name; false for a depth below 1.
    bool hasAgent(const std::string& name, int depth) const;
    void visitChildren(const sigc::slot<void, AgentNode*>& slot);

    // Delivers the event to this agent's components, then depth first to its children, then deletes the
    // children marked for removal (in the outermost delivery at this agent only). Values outside 0..15 are
    // refused with an error.
    void sendEvent(AgentEvent event);
    // Hands the record to every component in list order.
    void onCollision(CollisionData& collision);
    // One-way: the parent deletes this agent after its next event delivery.
    void markForRemoval();
    bool getMarkedForRemoval() const { return markedForRemoval; }
    int getSelectionPriority() const { return selectionPriority; }
    void setSelectionPriority(int priority) { selectionPriority = priority; }

    osg::ref_ptr<osg::Transform> getOsgTransform() { return osgTransform; }
    // Makes the transform this agent's and marks it as such; nodes under the old transform stay there.
    // A null transform is refused with an error.
    void setOsgTransform(const osg::ref_ptr<osg::Transform>& transform);

    // Placement: the local matrix of the transform (an osg::MatrixTransform or PositionAttitudeTransform;
    // other kinds read as the identity and ignore writes), translation in elements 12 to 14.
    gmtl::Matrix44d getMatrix();
    void setMatrix(const gmtl::Matrix44d& matrix);
    void setMatrix(const gmtl::Matrix44f& matrix);
    gmtl::Vec3d getPosition();
    // Replaces the translation only.
    void setPosition(const gmtl::Vec3d& position);
    // The rotation given last, exactly, while the matrix still holds the rotation part made from it;
    // otherwise the quaternion of the matrix's rotation part.
    gmtl::Quat<double> getRotation();
    // Replaces the upper-left 3x3 by the rotation (any scale is lost); the translation stays.
    void setRotation(const gmtl::Quat<double>& rotation);
    // A matrix transform's placement along its first parental path from a scene root; a
    // position-attitude transform answers its own matrix only.
    gmtl::Matrix44d getWorldMatrix();
    gmtl::Vec3d getWorldPosition();
    gmtl::Quat<double> getWorldRotation();

    // Stored for readers only; nothing here computes it.
    const gmtl::Vec3f& getVelocity() const { return velocity; }
    void setVelocity(const gmtl::Vec3f& newVelocity) { velocity = newVelocity; }

    // Teleports the body of every remembered rigid-body component in this subtree by the displacement and
    // stops it; the agents' matrices follow at their next UPDATE.
    void magicMove(const gmtl::Vec3d& displacement);
    // The bodies of all rigid-body components, and the joints of all joint components, in this subtree.
    std::set<dynamics::DynamicsBody*> getDynamicsBodies() const;
    std::set<dynamics::DynamicsJoint*> getDynamicsJoints() const;

    // Agent XML. The writer gives this agent and its subtree as a new tree owned by the caller, or prints
    // it; names and values are escaped and numbers read back exactly.
    xml_parser::XMLNode* createXml();
    void createXml(std::ostream& os);
    // Build a new tree (creation pass: transforms are applied only by the modification pass that a
    // component named "VisualModelComponent" starts) and send it AGENT_CREATED. Null, with an error, for a
    // document that does not parse; null for a root element that is no AgentNode. The element form leaves
    // the element to the caller.
    static AgentNode* createFromXml(std::istream& in);
    static AgentNode* createFromXmlString(const std::string& text);
    static AgentNode* createFromXml(xml_parser::XMLNode* element);
    // Apply a document to this agent (modification pass), then send AGENT_MODIFIED. A document that does
    // not parse changes nothing and sends nothing.
    void modifyWithXml(std::istream& in);
    void modifyWithXml(const std::string& text);
    void modifyWithXml(xml_parser::XMLNode* element);
    // A new, named component with its fields set from a Component element, attached to nothing; null when
    // its class cannot be made.
    static Component* createComponentFromXml(xml_parser::XMLNode* element);

    // The oldest living agent with that name, or null.
    static AgentNode* getAgentNode(const std::string& name);
    // The living agent whose transform this is, or null.
    static AgentNode* getAgentNode(const osg::Transform* transform);

    // The physics world, set by the terrain subsystem; never created or deleted here.
    static dynamics::DynamicsWorld* dynamicsWorld;

protected:
    void magicMoveRecursive(AgentNode* agent, const gmtl::Vec3d& displacement);

private:
    friend class Component;

    static Component* modifyComponentWithXml(Component* component, xml_parser::XMLNode* element);
    static AgentNode* internalCreateFromXml(xml_parser::XMLNode* element);
    void internalModifyWithXml(xml_parser::XMLNode* element);
    // Hands a geometry component its part of the nearest visual model; false when that model is missing,
    // which ends the modification pass.
    bool bindGeometry(GeometryComponent* component);
    // Keeps the rotation that made the matrix's rotation part, so that quaternions read back exactly.
    void rememberRotation(const gmtl::Quat<double>& rotation, const gmtl::Matrix44d& matrix);

    void connect(Component* component, AgentEvent event);
    void detachComponentNode(Component* component);
    // Takes every child's transform off this agent's transform.
    void detachChildTransforms();
    void removeMarkedChildren();
    // A delivery is in progress at this agent or one of its descendants.
    bool isBeingVisited() const;
    // Inserts what `held` answers for each component of type C in the subtree (defined where used).
    template <class C, class T, class Held> void collectHeld(std::set<T*>& found, Held held) const;
    bool isSelfOrAncestor(const AgentNode* agent) const;
    // Called by a component destroyed while still attached.
    void forgetDestroyedComponent(Component* component);

    sigc::signal<void> signals[AgentEvent::COUNT];
    std::list<Component*> components;
    RigidBodyComponent* rigidBody = nullptr;
    osg::ref_ptr<osg::Transform> osgTransform;
    int selectionPriority = 1;
    AgentNode* parent = nullptr;
    std::list<AgentNode*> children;
    bool markedForRemoval = false;
    gmtl::Vec3f velocity{0.0f, 0.0f, 0.0f};
    struct RotationMemo
    {
        gmtl::Quat<double> rotation;
        double part[9] = {};
        bool set = false;
    } rotationMemo;

    // Deliveries in progress at this agent; only the outermost one deletes marked children.
    int deliveryDepth = 0;
    // Some child may be marked: spares unmarked parents the removal pass.
    bool hasMarkedChildren = false;
    std::list<AgentNode*>::iterator allAgentsEntry;
    // Every back pointer this agent has put on a transform, cleared when it dies.
    std::vector<osg::ref_ptr<AgentNodeOsgUserData>> userData;
};

} // namespace agent
} // namespace quorvis
