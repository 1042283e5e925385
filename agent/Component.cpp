/*
 * Supplies the neutral defaults of a component and the access to its fields by name. Reading and
 * writing text both go through the virtual getAccessor, so a derived class that overrides it gets
 * both; where no accessor is found, reads give empty text and writes do nothing. On destruction
 * the agent link is dealt with before the event connections are cut.
 */
#include "agent/Component.h"

#include "agent/AgentNode.h"
#include "agent/Input.h"
#include "agent/SimObjectDB.h"

#include <string>

namespace quorvis
{
namespace agent
{

Component::Component(const Component& other) : SimObject(other) {}

Component& Component::operator=(const Component& other)
{
    SimObject::operator=(other);
    return *this;
}

Component::~Component()
{
    // The derived part is already gone here, so virtual calls on this component reach only the
    // versions of Component and its base.
    if (agentNode)
        agentNode->forgetDestroyedComponent(this);
    for (sigc::connection& connection : connections)
        connection.disconnect();
}

bool Component::getSupportedEvents(std::list<AgentEvent>&)
{
    return false;
}

void Component::onCollision(CollisionData&) {}

AccessorWithObject Component::getAccessor(const std::string&)
{
    return {};
}

void Component::getFieldNames(std::list<std::string>&) {}

void Component::printValues(std::ostream&) {}

std::string Component::getAsString(const std::string& fieldName)
{
    const AccessorWithObject found = getAccessor(fieldName);
    return found.accessor ? found.accessor->getAsString(found.object) : std::string();
}

void Component::setAsString(const std::string& fieldName, const std::string& text)
{
    const AccessorWithObject found = getAccessor(fieldName);
    if (found.accessor)
        found.accessor->setAsString(found.object, text);
}

Component* Component::setValue(const char* fieldName, const char* value)
{
    // The explicit template argument matters: a plain setValue(fieldName, value) would pick this
    // same overload and recurse without end.
    return setValue<std::string>(fieldName, value);
}

bool Component::hasAgent(const std::string& name, int depth) const
{
    return agentNode && agentNode->hasAgent(name, depth);
}

Input* Component::input()
{
    return Input::instance();
}

Component* Component::createComponent(const std::string& className)
{
    SimObject* object = SimObjectDB::instance()->createObject(className);
    auto* component = dynamic_cast<Component*>(object);
    // An object of another kind would otherwise leak; for an unknown class the pointer is null and
    // the delete does nothing.
    if (!component)
        delete object;
    return component;
}

} // namespace agent
} // namespace quorvis
