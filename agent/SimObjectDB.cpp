/*
 * Maps class names to factories and creates objects by asking the factory found.
 */
#include "agent/SimObjectDB.h"

#include "agent/SimObjectFactory.h"
#include "agent/XmlDocument.h"

namespace quorvis
{
namespace agent
{

// A constant initialiser, so it is in place before registrations run during static initialisation
// and cannot wipe the instance they create.
SimObjectDB* SimObjectDB::_instance = nullptr;

SimObjectDB* SimObjectDB::instance()
{
    if (!_instance)
        _instance = new SimObjectDB;
    return _instance;
}

void SimObjectDB::registerFactory(SimObjectFactory* factory, const std::string& className)
{
    factories[className] = factory;
}

SimObject* SimObjectDB::createObject(const std::string& className)
{
    // find, unlike operator[], adds no null factory for an unknown name.
    const auto found = factories.find(className);
    return found == factories.end() ? nullptr : found->second->create();
}

SimObject* SimObjectDB::createObjectFromXML(std::istream& in)
{
    parseXmlDocument(in);
    return nullptr;
}

} // namespace agent
} // namespace quorvis
