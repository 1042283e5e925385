/*
 * Turns a terrain folder's XML description into a TerrainDatabase. loadTerrain parses the file,
 * then hands the root or one of its children to a helper for each group of fields. The helpers
 * pass a possibly null element on to small readers that leave the field's default in place, so
 * only an unreadable file is an error and an incomplete one is not.
 */
#include "terrain/TerrainLoader.h"

#include "xml_parser/XMLNode.h"
#include "xml_parser/XMLNodeCreator.h"

#include <osgDB/FileNameUtils>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace quorvis
{
namespace terrain
{

const std::string TerrainLoader::TERRAIN_CONFIGURATION_FILENAME = "terrainConfig.xml";

namespace
{

// The attribute read by a string stream; `value` is kept when it is absent or does not read.
template <typename T> void readNumber(const xml_parser::XMLNode* node, const char* name, T& value)
{
    std::string text;
    if (!node || !node->getAttributeValueString(name, text))
        return;
    // Reading stops at the first character that does not fit: "12abc" gives 12, "abc" keeps the
    // old value, and "1.5" read as an integer gives 1.
    std::istringstream stream(text);
    T read;
    if (stream >> read)
        value = read;
}

// Only the exact text "true" sets the flag. Other texts, "True" and "1" among them, clear it,
// while an absent attribute keeps the value.
void readFlag(const xml_parser::XMLNode* node, const char* name, bool& value)
{
    std::string text;
    if (node && node->getAttributeValueString(name, text))
        value = text == "true";
}

void readText(const xml_parser::XMLNode* node, const char* name, std::string& value)
{
    if (node)
        node->getAttributeValueString(name, value);
}

// Text of nothing but blanks gives an empty string. For " a.flt\n" the first kept index is 1 and
// the last 5, so 5 - 1 + 1 = 5 characters remain.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

TerrainDatabase TerrainLoader::loadTerrain(const std::string& folder) const
{
    const std::string path = folder + "/" + TERRAIN_CONFIGURATION_FILENAME;
    TerrainDatabase db;
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("Could not open the terrain configuration file: " + path);
    xml_parser::XMLNodeCreator creator;
    const bool parsed = creator.parse(file) == 1;
    // The tree is owned here before the result is tested, so a partly built one is freed when the
    // throw below is taken.
    std::unique_ptr<xml_parser::XMLNode> root(creator.getRoot());
    if (!parsed || !root)
        throw std::runtime_error("Could not parse the terrain configuration file: " + path);

    // Each helper writes its own fields, so their order does not matter.
    loadTerrainName(*root, db);
    loadOrigin(root->getChild("origin"), db);
    loadCamera(root->getChild("camera"), db);
    loadStart(root->getChild("start"), db);
    loadFiles(root->getChild("files"), folder, db);
    loadDatabasePager(root->getChild("databasePager"), db);
    loadSoilProfile(root->getChild("soilProfile"), db);
    readFlag(root.get(), "mergeGeometries", db.mergeGeometries);
    readNumber(root.get(), "unspatializeRadius", db.unspatializeRadius);
    return db;
}

void TerrainLoader::loadTerrainName(const xml_parser::XMLNode& root, TerrainDatabase& db) const
{
    readText(&root, "name", db.name);
}

void TerrainLoader::loadOrigin(const xml_parser::XMLNode* origin, TerrainDatabase& db) const
{
    // The record's own default is false; a description that says nothing about it means true. This
    // must come before readFlag, which keeps the value when the attribute is absent.
    db.useOpenFlightOrigin = true;
    readFlag(origin, "useOpenFlightOrigin", db.useOpenFlightOrigin);
    readText(origin, "system", db.system);
    readNumber(origin, "lat", db.originLat);
    readNumber(origin, "long", db.originLong);
    readNumber(origin, "elev", db.originElev);
}

void TerrainLoader::loadCamera(const xml_parser::XMLNode* camera, TerrainDatabase& db) const
{
    readNumber(camera, "zFar", db.zFar);
}

void TerrainLoader::loadStart(const xml_parser::XMLNode* start, TerrainDatabase& db) const
{
    readFlag(start, "center", db.useCenter);
    // An absent attribute gives heading 0.
    double heading = 0.0;
    readNumber(start, "startHeading", heading);
    db.startHeading = float(heading);
    readNumber(start, "lat", db.startLat);
    readNumber(start, "long", db.startLong);
}

void TerrainLoader::loadFiles(const xml_parser::XMLNode* files, const std::string& folder,
                              TerrainDatabase& db) const
{
    // Stands before the null check because the reader accepts a null element.
    readNumber(files, "lodScale", db.lodScale);
    if (!files)
        return;
    // Files and extra folders keep the order of the description, and repeated entries are kept
    // too. Other elements and blank texts are skipped.
    for (int i = 0; i < files->getNumChildren(); ++i)
    {
        const xml_parser::XMLNode* child = files->getChild(i);
        const bool isFile = child->is("file");
        if (!isFile && !child->is("extraPath"))
            continue;
        std::string path = trimmed(child->getValue());
        if (path.empty())
            continue;
        // With the folder "/data/site", "models/a.flt" becomes "/data/site/models/a.flt" and an
        // absolute text stays as it is. The results are absolute only if the folder is.
        if (!osgDB::isAbsolutePath(path))
            path = osgDB::concatPaths(folder, path);
        if (isFile)
            db.files.push_back(path);
        else
            db.extraPaths.push_back(path);
    }
}

void TerrainLoader::loadDatabasePager(const xml_parser::XMLNode* pager, TerrainDatabase& db) const
{
    readNumber(pager, "targetMaximumNumberOfPageLOD", db.targetMaximumNumberOfPageLOD);
}

void TerrainLoader::loadSoilProfile(const xml_parser::XMLNode* profile, TerrainDatabase& db) const
{
    readText(profile, "name", db.soilProfile);
}

} // namespace terrain
} // namespace quorvis
