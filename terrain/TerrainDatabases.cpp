// The terrain manager's registry of terrain databases: installed ones and those of the configuration.
#include "logging/Logger.h"
#include "terrain/ITerrainFinder.h"
#include "terrain/TerrainManager.h"

#include <stdexcept>

namespace quorvis
{
namespace terrain
{

QUORVIS_LOG_CATEGORY(databasesLog, "terrain");

// Registers each terrain the finder reports for the current version. Without a finder the registry
// stays as it is.
void TerrainManager::loadTerrains()
{
    if (!terrainFinder)
        return;
    std::vector<std::string> names;
    terrainFinder->discoverTerrains(getTerrainVersion(), names);
    for (const std::string& name : names)
    {
        // The try sits inside the loop so that one unreadable description costs only its own
        // terrain.
        try
        {
            const TerrainDatabase db =
                terrainLoader.loadTerrain(terrainFinder->getTerrainLocation(getTerrainVersion(), name));
            if (!addTerrainDatabase(db))
                QUORVIS_LOG(databasesLog, LEVEL_WARN,
                            "Attempt to add known database. " << db.name
                                                              << " already known. Ignoring new entry.");
        }
        catch (const std::runtime_error& error)
        {
            QUORVIS_LOG(databasesLog, LEVEL_WARN, "Problem loading terrain: " << error.what());
        }
    }
}

// The key is the name inside the record, which need not be the name the finder reported. The first
// record under a name stays; a second is dropped and gives false.
bool TerrainManager::addTerrainDatabase(const TerrainDatabase& db)
{
    return terrainDatabases.emplace(db.name, db).second;
}

// Returns a copy. An unknown name gives a default record, whose empty file list makes loadDatabase
// show the placeholder grid.
TerrainDatabase TerrainManager::getTerrainDatabase(const std::string& name) const
{
    auto it = terrainDatabases.find(name);
    return it == terrainDatabases.end() ? TerrainDatabase() : it->second;
}

void TerrainManager::setTerrainFinder(std::unique_ptr<ITerrainFinder> finder)
{
    terrainFinder = std::move(finder);
}

} // namespace terrain
} // namespace quorvis
