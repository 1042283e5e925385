/*
 * Turns the DIS section of the configuration into settings on the shared endpoint object.
 * setData() writes straight into the endpoint's fields, so a value absent from the file keeps what
 * the field held before, apart from the subnet, receive port and decal path, which get a fallback.
 * Plug-in names stay in the handler for its owner to fetch. The endpoint is initialised as the
 * last step, once its settings are in place.
 */
#include "dis/DIS_XMLHandler.h"

#include "dis/DISInterface.h"
#include "logging/Logger.h"
#include "utils/CoreConfiguration.h"

namespace quorvis
{
namespace xml_parser
{
QUORVIS_LOG_CATEGORY(disConfigCategory, "dis");

namespace
{
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of whitespace alone must leave here, since substr() would throw for a start of npos.
    if (first == std::string::npos)
        return std::string();
    // The end is inclusive, hence the + 1: for two spaces, "a.so" and a line break, first is 2 and
    // last is 5, giving 4 characters.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}
} // namespace

DIS_XMLHandler::DIS_XMLHandler(const std::string& basePath) : XMLHandler(basePath) {}

DIS_XMLHandler::~DIS_XMLHandler() = default;

void DIS_XMLHandler::setData()
{
    dis::DISInterface* dis = dis::DISInterface::instance();
    const std::string base = getBasePath();
    const std::string soil = base + "/soilServer";

    getValue(base, "enabled", dis->disMode, 0);
    getValue(base, "version", dis->version, 0);
    getValue(soil, "enabled", dis->soilServerMode, 0);
    getValue(soil, "standAlone", dis->standAloneSoilServer, 0);
    getValue(soil, "sendPagesTimeout", dis->sendPagesTimeout, 0);
    getValue(soil, "heightMapDecalColorScale", dis->heightMapDecalColorScale, 0);
    getValue(soil, "heightMapDecalWriteTimeout", dis->heightMapDecalWriteTimeout, 0);
    getValue(soil, "heightMapDecalCacheLimit", dis->heightMapDecalCacheLimit, 0);

    // Starts empty and is handed on even when the element is missing, so setDecalPath() runs on
    // each read.
    std::string decalPath;
    getValue(soil, "heightMapDecalPath", decalPath, 0);
    utility::CoreConfiguration::setDecalPath(decalPath);

    // Only a missing subnet element triggers the search for one; a configured subnet wins.
    if (!getValue(base, "subnet", dis->subnet, 0))
        dis->subnet = dis::DISInterface::findSubnet();
    getValue(base, "send_port", dis->sendPort, 0);
    // Must stand between the two port reads: with send_port 3000 and no recv_port both ports
    // become 3000, while a recv_port in the file overrides the copy.
    dis->receivePort = dis->sendPort;
    getValue(base, "recv_port", dis->receivePort, 0);
    getValue(base, "app_id", dis->applicationID, 0);
    getValue(base, "site_id", dis->siteID, 0);
    getValue(base, "exercise_id", dis->exerciseID, 0);
    getValue(base, "grid_pdu_interval", dis->gridExportInterval, 0);
    getValue(base, "model_file", dis->modelFile, 0);

    // Pretty-printed files put line breaks and indentation around the names; no file name has them.
    const std::string plugins = base + "/plugins/pduHandlerPlugin/fileName";
    for (int i = 0; i < getTagCount(plugins); ++i)
    {
        std::string name;
        // An entry whose data cannot be read is skipped, so positions in the list may differ from
        // positions in the file.
        if (getData(plugins, name, i))
            pluginFileNames.push_back(trimmed(name));
    }

    QUORVIS_LOG(disConfigCategory, LEVEL_DEBUG, "disInterface->disMode = " << dis->disMode);
    QUORVIS_LOG(disConfigCategory, LEVEL_DEBUG, "disInterface->soilServerMode = " << dis->soilServerMode);
    QUORVIS_LOG(disConfigCategory, LEVEL_DEBUG, "disInterface->subnet = " << dis->subnet);
    QUORVIS_LOG(disConfigCategory, LEVEL_DEBUG, "disInterface->sendPort = " << dis->sendPort);
    QUORVIS_LOG(disConfigCategory, LEVEL_DEBUG, "disInterface->receivePort = " << dis->receivePort);
    QUORVIS_LOG(disConfigCategory, LEVEL_DEBUG, "disInterface->applicationID = " << dis->applicationID);
    QUORVIS_LOG(disConfigCategory, LEVEL_DEBUG, "disInterface->siteID = " << dis->siteID);

    dis->initialize();
}

} // namespace xml_parser
} // namespace quorvis
