/*
 * Looks up, lists and prints the fields in one class's table. The table holds accessors and no
 * object, so the caller passes the object along; a null table counts as empty.
 */
#include "agent/ComponentFields.h"

#include "logging/Logger.h"

QUORVIS_LOG_CATEGORY(agentLog, "agent");

namespace quorvis
{
namespace agent
{

void reportUnreadableNumber(const std::string& text)
{
    QUORVIS_LOG(agentLog, LEVEL_WARN,
                "No number in field text \"" << text << "\"; the field keeps its value");
}

AccessorWithObject findField(const AccessorMap* table, void* object, const std::string& fieldName)
{
    if (!table)
        return {};
    const auto found = table->find(fieldName);
    // The empty result is what makes a generated getAccessor go on to the base class.
    if (found == table->end())
        return {};
    return {found->second, object};
}

void appendFieldNames(const AccessorMap* table, std::list<std::string>& names)
{
    if (!table)
        return;
    for (const auto& entry : *table)
        names.push_back(entry.first);
}

void printFieldValues(const AccessorMap* table, void* object, std::ostream& os)
{
    if (!table)
        return;
    for (const auto& entry : *table)
        os << entry.first << "=" << entry.second->getAsString(object) << ",";
}

} // namespace agent
} // namespace quorvis
