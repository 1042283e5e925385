/*
 * Builds the tuple-to-name map and its reverse from the attributes of the mapping entries, in file
 * order. An entry lacking either attribute is passed over without a message.
 */
#include "munition/TarnelMunition_XMLHandler.h"

#include "logging/Logger.h"

namespace quorvis
{
namespace xml_parser
{
QUORVIS_LOG_CATEGORY(tarnelXmlCategory, "munition.xml");

TarnelMunition_XMLHandler::TarnelMunition_XMLHandler(const std::string& basePath) : XMLHandler(basePath) {}

TarnelMunition_XMLHandler::~TarnelMunition_XMLHandler() = default;

void TarnelMunition_XMLHandler::setData()
{
    const std::string entryPath = getBasePath() + "/entry";
    const int count = getTagCount(entryPath);
    for (int i = 0; i < count; ++i)
    {
        std::string name, tuple;
        if (!getAttributeString(entryPath, "oosIdentifier", name, i) ||
            !getAttributeString(entryPath, "externalIdentifier", tuple, i))
            continue;
        // Checked before either map is written, so a skipped entry leaves no trace in the reverse
        // map either: after FIRST and SECOND both claim tuple "t", only FIRST is a key there.
        if (disTupleToDisName.count(tuple))
        {
            QUORVIS_LOG(tarnelXmlCategory, LEVEL_INFO,
                        "Skipping disName: " << name << " with tuple " << tuple
                                             << " (This disTuple already maps to a name)");
            continue;
        }
        disTupleToDisName[tuple] = name;
        disNameToDisTuple[name] = tuple;
    }
}

} // namespace xml_parser
} // namespace quorvis
