// The process-wide registry of component factories, keyed by class name.
#pragma once

#include <iosfwd>
#include <map>
#include <string>

namespace quorvis
{
namespace agent
{

class SimObject;
class SimObjectFactory;

class SimObjectDB
{
public:
    // Created on first use (the first registration while a library loads); never destroyed.
    static SimObjectDB* instance();

    // The factory (not owned) becomes the entry for `className`, replacing an earlier one.
    void registerFactory(SimObjectFactory* factory, const std::string& className);
    // A new object of that class, owned by the caller; null when no factory has the name.
    SimObject* createObject(const std::string& className);
    // Reads the stream as an XML document; no object is built from documents, so the answer is null.
    SimObject* createObjectFromXML(std::istream& in);

    static SimObjectDB* _instance;

protected:
    SimObjectDB() = default;
    virtual ~SimObjectDB() = default;

private:
    std::map<std::string, SimObjectFactory*> factories;
};

} // namespace agent
} // namespace quorvis
