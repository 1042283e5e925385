// Reader of the mapping table "tarnelMunitionTypeMappings.xml": DIS entity-type tuple text to munition name.
#pragma once

#include "xml_parser/XMLHandler.h"

#include <map>
#include <string>

namespace quorvis
{
namespace xml_parser
{

// Each /tarnelMunitionTypeMappings/entry maps its "externalIdentifier" (the tuple) to its "oosIdentifier"
// (the name). The first mapping of a tuple wins; later ones are logged at INFO and skipped.
class TarnelMunition_XMLHandler : public XMLHandler
{
public:
    explicit TarnelMunition_XMLHandler(const std::string& basePath = "/tarnelMunitionTypeMappings");
    ~TarnelMunition_XMLHandler() override;

    const std::map<std::string, std::string>& getDisTupleToDisNameMap() const { return disTupleToDisName; }
    // A name reached from several tuples keeps the last of them.
    const std::map<std::string, std::string>& getDisNameToDisTupleMap() const { return disNameToDisTuple; }

protected:
    void setData() override;

private:
    std::map<std::string, std::string> disTupleToDisName;
    std::map<std::string, std::string> disNameToDisTuple;
};

} // namespace xml_parser
} // namespace quorvis
