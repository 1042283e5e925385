/*
 * Copies the attributes of the "/config/host" section into the HostSettings passed to the
 * constructor. The handler keeps only a reference to them, so the settings must outlive it.
 */
#include "host/HostConfiguration.h"

namespace quorvis
{
namespace host
{

HostXMLHandler::HostXMLHandler(HostSettings& settings)
    : xml_parser::XMLHandler("/config/host"), settings(settings)
{
}

void HostXMLHandler::setData()
{
    const std::string path = getBasePath();
    getValue(path, "logProperties", settings.logProperties, 0);
    getValue(path, "logFile", settings.logFile, 0);
    getValue(path, "vehicleControls", settings.vehicleControls, 0);
    getValue(path, "startupAgents", settings.startupAgents, 0);
    getValue(path, "digAction", settings.digAction, 0);
    const std::string modifier = path + "/digModifier";
    getValue(modifier, "halfX", settings.digModifierHalfExtents[0], 0);
    getValue(modifier, "halfY", settings.digModifierHalfExtents[1], 0);
    getValue(modifier, "halfZ", settings.digModifierHalfExtents[2], 0);
    const std::string pluginPath = path + "/plugin";
    // Plug-ins are appended in index order, and an entry without a usable file name is skipped.
    // Nothing clears the list first, so filling the same settings twice lists them twice.
    for (int i = 0; i < getTagCount(pluginPath); ++i)
    {
        std::string file;
        if (getAttributeString(pluginPath, "file", file, i) && !file.empty())
            settings.plugins.push_back(file);
    }
}

} // namespace host
} // namespace quorvis
