// Reader of the munition table "munitionTypeEnum.xml".
#pragma once

#include "munition/Munition.h"
#include "xml_parser/XMLHandler.h"

#include <map>
#include <string>

namespace quorvis
{
namespace xml_parser
{

// Each /munitionTypeEnum/entry with a "name" attribute and displayName, munitionCapability and
// poundsTNTEquivalent children becomes a Munition; entries lacking one of those are left out with an
// ERROR. Children are matched to their own entry, so an entry missing a child does not shift the next
// entry's values.
class Munition_XMLHandler : public XMLHandler
{
public:
    explicit Munition_XMLHandler(const std::string& basePath = "/munitionTypeEnum");
    ~Munition_XMLHandler() override;

    // Munition name to munition; a later entry of the same name replaces an earlier one.
    const std::map<std::string, munition::Munition>& getDisNameToMunitionMap() const
    {
        return disNameToMunition;
    }
    // Munition to name, by display name; the first record of a display name stays the key.
    const std::map<munition::Munition, std::string, munition::Munition::CompareByDisplayName>&
    getMunitionToDisNameMap() const
    {
        return munitionToDisName;
    }

protected:
    void setData() override;

private:
    std::map<std::string, munition::Munition> disNameToMunition;
    std::map<munition::Munition, std::string, munition::Munition::CompareByDisplayName> munitionToDisName;
};

} // namespace xml_parser
} // namespace quorvis
