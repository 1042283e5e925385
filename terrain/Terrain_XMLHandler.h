// Reads the terrain section of the configuration ("/config/terrain") into the terrain manager.
#pragma once

#include "platform/dt/DynamicTerrainXMLHandler.h"

#include <string>

namespace quorvis
{
namespace terrain
{
struct TerrainDatabase;
}

namespace xml_parser
{

/// Acts once, when its element closes: the data model's own settings first, then the terrain manager's
/// (see setData). Bools are true only for "true"; a number that does not read counts as absent (with a
/// WARN). Each "terrainEntry" reads only its own sub-elements: a missing "origin", "files" or "file" leaves
/// that entry's values at their defaults and never shifts later entries onto another entry's values.
class Terrain_XMLHandler : public dt::DynamicTerrainXMLHandler
{
public:
    explicit Terrain_XMLHandler(const std::string& basePath);
    ~Terrain_XMLHandler() override;

protected:
    void setData() override;

private:
    /// Where the next sub-element of each kind stands among the section's elements of that path.
    struct EntryIndices
    {
        int origin = 0, camera = 0, start = 0, files = 0, databasePager = 0, soilProfile = 0;
        int file = 0, extraPath = 0;
    };

    void readGrid();
    void readSettings();
    void readTerrainDynamics();
    void readDust();
    void readSoilAttribution();
    void readTerrainEntries();
    terrain::TerrainDatabase readTerrainEntry(int entry, EntryIndices& next) const;
    /// The files and extra paths of the entry's "files" elements (the first counts, all advance `next`).
    void readFiles(int entry, EntryIndices& next, terrain::TerrainDatabase& db) const;
    void readPlugins();

    /// "<base><sub-path>".
    std::string path(const std::string& subPath) const;
};

} // namespace xml_parser
} // namespace quorvis
