// Behaviour attached to an agent: event hooks, named typed fields and the agent link.
#pragma once

#include "agent/Accessor.h"
#include "agent/AgentEvent.h"
#include "agent/SimObject.h"

#include <iosfwd>
#include <list>
#include <sigc++/connection.h>
#include <string>

namespace osg
{
class Node;
}

namespace quorvis
{
namespace agent
{

class AgentNode;
class Input;
struct CollisionData;

class Component : public SimObject
{
public:
    // A component still attached leaves its agent first, so the agent neither calls nor deletes it again.
    ~Component() override;

    // The component agent XML should use once the fields are set; the base answers itself.
    virtual Component* initialize() { return this; }
    // Appends the events to connect and answers true; the base answers false: connect all of them.
    virtual bool getSupportedEvents(std::list<AgentEvent>& events);
    // Called by the agent with itself on add and with null on removal.
    virtual void setAgentNode(AgentNode* agent) { agentNode = agent; }

    virtual void onAgentCreated() {}
    virtual void onAgentModified() {}
    virtual void prePhysicsUpdate() {}
    virtual void prePhysicsTick() {}
    virtual void postPhysicsTick() {}
    virtual void postPhysicsUpdate() {}
    virtual void update() {}
    virtual void postUpdate() {}
    virtual void mousePress() {}
    virtual void mouseRelease() {}
    virtual void mouseDrag() {}
    virtual void mouseEnter() {}
    virtual void mouseOver() {}
    virtual void mouseExit() {}
    virtual void windowResize() {}
    // After the agent has added and connected the component.
    virtual void attached() {}
    // Once per collision record of the agent, whatever events the component supports.
    virtual void onCollision(CollisionData& collision);

    // The field of that name along the class chain; {null, null} when none has it.
    virtual AccessorWithObject getAccessor(const std::string& fieldName);
    // Appends the field names, base classes' first.
    virtual void getFieldNames(std::list<std::string>& names);
    // A node the agent hangs under its transform while the component is attached; null for none.
    virtual osg::Node* getOsgNode() { return nullptr; }
    // Writes "name=value," per field, base classes' first; the base writes nothing.
    virtual void printValues(std::ostream& os);

    AgentNode* getAgentNode() { return agentNode; }
    AgentNode* getAgentNode() const { return agentNode; }

    // The field as text; empty for an unknown field.
    std::string getAsString(const std::string& fieldName);
    // Sets the field from text; an unknown field is left alone.
    void setAsString(const std::string& fieldName, const std::string& text);

    // Sets the field only when it is of exactly the type T; answers this component either way.
    template <class T> Component* setValue(const std::string& fieldName, const T& value)
    {
        const AccessorWithObject found = getAccessor(fieldName);
        if (auto* typed = dynamic_cast<Accessor<T>*>(found.accessor))
            typed->setValue(found.object, &value);
        return this;
    }
    // Text values reach std::string fields only.
    Component* setValue(const char* fieldName, const char* value);

    // AgentNode::hasAgent of the agent; false while detached.
    bool hasAgent(const std::string& name, int depth) const;
    Input* input();

    // A new component of a registered class, owned by the caller; null when the class is unknown or
    // its objects are no components.
    static Component* createComponent(const std::string& className);

protected:
    Component() = default;
    // Copies carry the name only: event connections and the agent stay with the original.
    Component(const Component& other);
    Component& operator=(const Component& other);

private:
    friend class AgentNode;

    std::list<sigc::connection> connections;
    AgentNode* agentNode = nullptr;
};

} // namespace agent
} // namespace quorvis
