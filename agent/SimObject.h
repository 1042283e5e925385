// Base of every named object the registry can create.
#pragma once

#include <string>

namespace quorvis
{
namespace agent
{

class SimObject
{
public:
    virtual ~SimObject() = default;

    // The name the class is registered under.
    virtual const char* getClassName() = 0;

    const std::string& getName() const { return name; }
    void setName(const std::string& newName) { name = newName; }

protected:
    SimObject() = default;
    SimObject(const SimObject&) = default;
    SimObject& operator=(const SimObject&) = default;

private:
    std::string name;
};

} // namespace agent
} // namespace quorvis
