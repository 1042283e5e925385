// Reads an installed terrain's description file into a TerrainDatabase.
#pragma once

#include "terrain/TerrainDatabase.h"

#include <string>

namespace quorvis
{
namespace xml_parser
{
class XMLNode;
}

namespace terrain
{

/// No state. The description's root element carries "name", "mergeGeometries" and "unspatializeRadius";
/// its first children named "origin", "camera", "start", "files", "databasePager" and "soilProfile" carry
/// the rest (a missing one reads as present and empty, so a missing "origin" still means
/// useOpenFlightOrigin). Relative "file" and "extraPath" texts are joined to the terrain folder.
class TerrainLoader
{
public:
    static const std::string TERRAIN_CONFIGURATION_FILENAME;

    /// Throws std::runtime_error "Could not open the terrain configuration file: <path>" or "Could not
    /// parse the terrain configuration file: <path>".
    TerrainDatabase loadTerrain(const std::string& folder) const;

private:
    void loadTerrainName(const xml_parser::XMLNode& root, TerrainDatabase& db) const;
    void loadOrigin(const xml_parser::XMLNode* origin, TerrainDatabase& db) const;
    void loadCamera(const xml_parser::XMLNode* camera, TerrainDatabase& db) const;
    void loadStart(const xml_parser::XMLNode* start, TerrainDatabase& db) const;
    void loadFiles(const xml_parser::XMLNode* files, const std::string& folder, TerrainDatabase& db) const;
    void loadDatabasePager(const xml_parser::XMLNode* pager, TerrainDatabase& db) const;
    void loadSoilProfile(const xml_parser::XMLNode* profile, TerrainDatabase& db) const;
};

} // namespace terrain
} // namespace quorvis
