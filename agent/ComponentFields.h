// Helpers every component library uses to give its classes named fields and to register them.
//
// A class with fields declares QUORVIS_COMPONENT_FIELDS(Class) in a public section, defines
// `static void initAccessors(Class*)` filling `_accessors` with addField, puts
// QUORVIS_DEFINE_COMPONENT_FIELDS(Class, Base) in its source file and registers with
// QUORVIS_REGISTER_COMPONENT_WITH_FIELDS(Class). A class without fields registers with
// QUORVIS_REGISTER_COMPONENT(Class). Registration runs while the defining library loads.
#pragma once

#include "agent/Accessor.h"
#include "agent/SimObjectDB.h"
#include "agent/SimObjectFactory.h"

#include <list>
#include <ostream>
#include <string>

namespace quorvis
{
namespace agent
{

// The field of `table` with that name, applied to `object`; {null, null} when the table lacks it.
AccessorWithObject findField(const AccessorMap* table, void* object, const std::string& fieldName);
// Appends the table's names in ascending order.
void appendFieldNames(const AccessorMap* table, std::list<std::string>& names);
// Writes "name=value," for each field of the table.
void printFieldValues(const AccessorMap* table, void* object, std::ostream& os);

} // namespace agent
} // namespace quorvis

#define QUORVIS_COMPONENT_FIELDS(Class)                                                                      \
    ::quorvis::agent::AccessorWithObject getAccessor(const std::string& fieldName) override;                 \
    void getFieldNames(std::list<std::string>& names) override;                                              \
    void printValues(std::ostream& os) override;                                                             \
    static void initAccessors(Class* object);                                                                \
    static ::quorvis::agent::AccessorMap* _accessors

// Own fields first, then the base class's; names and printing list the base class's first.
#define QUORVIS_DEFINE_COMPONENT_FIELDS(Class, Base)                                                         \
    ::quorvis::agent::AccessorMap* Class::_accessors = nullptr;                                              \
    ::quorvis::agent::AccessorWithObject Class::getAccessor(const std::string& fieldName)                    \
    {                                                                                                        \
        const ::quorvis::agent::AccessorWithObject own =                                                     \
            ::quorvis::agent::findField(_accessors, static_cast<void*>(this), fieldName);                    \
        return own.accessor ? own : Base::getAccessor(fieldName);                                            \
    }                                                                                                        \
    void Class::getFieldNames(std::list<std::string>& names)                                                 \
    {                                                                                                        \
        Base::getFieldNames(names);                                                                          \
        ::quorvis::agent::appendFieldNames(_accessors, names);                                               \
    }                                                                                                        \
    void Class::printValues(std::ostream& os)                                                                \
    {                                                                                                        \
        Base::printValues(os);                                                                               \
        ::quorvis::agent::printFieldValues(_accessors, static_cast<void*>(this), os);                        \
    }

#define QUORVIS_DEFINE_FACTORY_(Class)                                                                       \
    class SimObjectFactory##Class : public ::quorvis::agent::SimObjectFactory                                \
    {                                                                                                        \
    public:                                                                                                  \
        ::quorvis::agent::SimObject* create() override { return new Class; }                                 \
    };                                                                                                       \
    static SimObjectFactory##Class simObjectFactory##Class

#define QUORVIS_REGISTER_COMPONENT(Class)                                                                    \
    QUORVIS_DEFINE_FACTORY_(Class);                                                                          \
    static const bool registered##Class =                                                                    \
        (::quorvis::agent::SimObjectDB::instance()->registerFactory(&simObjectFactory##Class, #Class), true)

#define QUORVIS_REGISTER_COMPONENT_WITH_FIELDS(Class)                                                        \
    QUORVIS_DEFINE_FACTORY_(Class);                                                                          \
    static const bool registered##Class =                                                                    \
        (::quorvis::agent::SimObjectDB::instance()->registerFactory(&simObjectFactory##Class, #Class),       \
         Class::initAccessors(nullptr), true)
