// The terrain-reasoning plug-ins: loading them and picking the active one.
#include "logging/Logger.h"
#include "terrain/TerrainManager.h"
#include "terrain/plugin/TerrainReasoningPlugin.h"
#include "utils/PluginUtility.h"

namespace quorvis
{
namespace terrain
{

QUORVIS_LOG_CATEGORY(pluginsLog, "terrain");

void TerrainManager::addPlugins(const std::vector<std::string>& fileNames)
{
    utility::loadPlugins(terrainReasoningPlugins, fileNames);
    // The rest works on the first entry of the list alone, so any further plug-ins are neither
    // named in the log nor initialized here.
    plugin::TerrainReasoningPlugin* active = getActiveTerrainReasoningPlugin();
    if (!active)
    {
        QUORVIS_LOG(pluginsLog, LEVEL_INFO, "Could not load the terrain plugins");
        return;
    }
    const std::string name = active->getName();
    QUORVIS_LOG(pluginsLog, LEVEL_INFO, "Terrain Manager Loaded " << name);
    // A plug-in named "abc" is configured from "plugins/abc.xml". When init fails the plug-in
    // still stays at the front of the list, so groundClamp goes on asking it first.
    if (!active->init("plugins/" + name + ".xml"))
        QUORVIS_LOG(pluginsLog, LEVEL_ERROR, "Error initializing " << name);
}

// The order of the list decides which plug-in is active. The list keeps ownership, and callers
// must expect null when it is empty.
plugin::TerrainReasoningPlugin* TerrainManager::getActiveTerrainReasoningPlugin() const
{
    return terrainReasoningPlugins.empty() ? nullptr : terrainReasoningPlugins.front();
}

} // namespace terrain
} // namespace quorvis
