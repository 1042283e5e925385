/*
 * Copies the terrain section of the configuration into the singleton terrain manager and the
 * height map and soil managers it owns. Control enters through setData, which lets the base class
 * store its settings and then runs the readers in a fixed order. That order matters: the soil
 * reader takes its enabled flag from the soil manager instead of the XML, and the entry reader
 * uses the start terrain stored by readSettings. The parser numbers elements across the whole
 * section, so the terrain entries share one set of running indices that turns "the camera of this
 * entry" into a section-wide number.
 */
#include "terrain/Terrain_XMLHandler.h"

#include "logging/Logger.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/OsgSoilAttributeMapManager.h"
#include "terrain/PageCaches.h"
#include "terrain/TerrainDatabase.h"
#include "terrain/TerrainManager.h"

#include <osgDB/FileNameUtils>

#include <cmath>
#include <functional>

namespace quorvis
{
namespace xml_parser
{

QUORVIS_LOG_CATEGORY(configLog, "terrain");

namespace
{

// Text of nothing but white space gives an empty string. Otherwise the length is last - first + 1:
// in "  ab " the first is 2 and the last is 3, so 2 characters are kept.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

Terrain_XMLHandler::Terrain_XMLHandler(const std::string& basePath) : dt::DynamicTerrainXMLHandler(basePath)
{
}

Terrain_XMLHandler::~Terrain_XMLHandler() = default;

// The sub-path must bring its leading slash: "/config/terrain" and "/grid" give
// "/config/terrain/grid".
std::string Terrain_XMLHandler::path(const std::string& subPath) const
{
    return getBasePath() + subPath;
}

void Terrain_XMLHandler::setData()
{
    dt::DynamicTerrainXMLHandler::setData();
    readGrid();
    readSettings();
    readTerrainDynamics();
    readDust();
    readSoilAttribution();
    readTerrainEntries();
    // Comes last, because it initializes the active plug-in at once, which then finds the settings
    // and terrain databases in place.
    readPlugins();
}

void Terrain_XMLHandler::readGrid()
{
    terrain::TerrainManager* manager = terrain::TerrainManager::instance().get();
    // One attribute sizes both caches, so height and soil pages are prefetched in equal numbers.
    const unsigned capacity = getValue(path("/grid"), "prefetchedDynamicTerrainPageCacheCapacity", 4u, 0);
    manager->getPrefetchedHeightMapCache().setCapacity(capacity);
    manager->getSoilAttributeMapManager()->getPrefetchedSoilAttributeMapCache().setCapacity(capacity);

    unsigned pagesPerImage = getValue(path("/grid"), "numPagesPerAttributeImage", 1024u, 0);
    // Zero would give an image side of 0 pages, so the count is raised to 1 before the root is
    // taken.
    if (pagesPerImage < 1)
    {
        QUORVIS_LOG(configLog, LEVEL_WARN,
                    "numPagesPerAttributeImage must be at least 1; using 1 instead of " << pagesPerImage);
        pagesPerImage = 1;
    }
    // Images are square, and the side is the root rounded down: 1024 pages give 32, while 1000
    // give 31 and thus only 961 pages in an image.
    manager->getSoilAttributeMapManager()->setSqrtNumPagesPerImage(
        unsigned(std::sqrt(double(pagesPerImage))));
}

// Absent attributes fall back to the literals given here, not to the manager's current values as
// in readDust. Without "startTerrain" the current terrain name becomes empty.
void Terrain_XMLHandler::readSettings()
{
    terrain::TerrainManager* manager = terrain::TerrainManager::instance().get();
    const std::string base = getBasePath();
    manager->currentTerrainName = getValue(base, "startTerrain", std::string(), 0);
    manager->getHeightMapManager()->setDebugHeights(getValue(base, "debug", false, 0));
    manager->mipMaps = getValue(base, "mipMaps", false, 0);
    manager->anisotropicFiltering = getValue(base, "anisotropicFiltering", false, 0);
    manager->requestNearbyTiles = getValue(base, "requestNearbyTiles", true, 0);
    manager->bubbleUpTransformCenterDistanceThreshold =
        getValue(base, "bubbleUpTransformDistanceThreshold", 1000.0, 0);
    manager->doBubbleUpTransform = getValue(base, "bubbleUpTransform", false, 0);
}

void Terrain_XMLHandler::readTerrainDynamics()
{
    // Must be a reference, so that the setters below change the manager's live settings and not a
    // copy.
    terrain::TerrainDynamicsSettings& settings =
        terrain::TerrainManager::instance()->getHeightMapManager()->getTerrainDynamicsSettings();
    const std::string dynamics = path("/terrainDynamics");
    settings.setEnabled(getValue(dynamics, "enabled", false, 0));
    // Ties each attribute name to its getter and setter, so a further float setting needs only a
    // new row.
    const struct
    {
        const char* attribute;
        float (terrain::TerrainDynamicsSettings::*get)() const;
        void (terrain::TerrainDynamicsSettings::*set)(float);
    } fields[] = {
        {"clumpFriction", &terrain::TerrainDynamicsSettings::getClumpFriction,
         &terrain::TerrainDynamicsSettings::setClumpFriction},
        {"clumpRestitution", &terrain::TerrainDynamicsSettings::getClumpRestitution,
         &terrain::TerrainDynamicsSettings::setClumpRestitution},
        {"clumpRadius", &terrain::TerrainDynamicsSettings::getClumpRadius,
         &terrain::TerrainDynamicsSettings::setClumpRadius},
        {"postDeltaToCreateClump", &terrain::TerrainDynamicsSettings::getPostDeltaToCreateClump,
         &terrain::TerrainDynamicsSettings::setPostDeltaToCreateClump},
        {"clumpTimespan", &terrain::TerrainDynamicsSettings::getClumpTimespan,
         &terrain::TerrainDynamicsSettings::setClumpTimespan},
        {"clumpStartShrinkingTime", &terrain::TerrainDynamicsSettings::getClumpStartShrinkingTime,
         &terrain::TerrainDynamicsSettings::setClumpStartShrinkingTime},
        {"clumpShrinkFactor", &terrain::TerrainDynamicsSettings::getClumpShrinkFactor,
         &terrain::TerrainDynamicsSettings::setClumpShrinkFactor},
    };
    // The getter supplies the default, so an absent attribute writes back the value that was
    // already there.
    for (const auto& field : fields)
        (settings.*field.set)(getValue(dynamics, field.attribute, (settings.*field.get)(), 0));
}

// The current values serve as defaults, so an absent "dust" element changes nothing.
void Terrain_XMLHandler::readDust()
{
    terrain::TerrainManager* manager = terrain::TerrainManager::instance().get();
    manager->enableDust(getValue(path("/dust"), "enabled", manager->isDustEnabled(), 0));
    manager->setDustTimeout(getValue(path("/dust"), "timeout", manager->getDustTimeout(), 0));
}

void Terrain_XMLHandler::readSoilAttribution()
{
    terrain::TerrainManager* manager = terrain::TerrainManager::instance().get();
    terrain::OsgSoilAttributeMapManager* soil = manager->getSoilAttributeMapManager();
    const bool enabled = soil->getAttributesEnabled();
    // Set on the group's state set, the uniform reaches the shaders of all height maps below it.
    // It is added before the early return because they need the value when it is false too.
    manager->getHeightMapManager()->getHeightMapGroup()->getOrCreateStateSet()->addUniform(
        new osg::Uniform("SoilAttributesEnabled", enabled));
    // With attributes disabled the XML percentages are not read, and poured soil is fixed as dry,
    // pure clay. The values are fractions, so 1.0 is the whole.
    if (!enabled)
    {
        soil->setPourClayPercentage(1.0f);
        soil->setPourSiltPercentage(0.0f);
        soil->setPourSandPercentage(0.0f);
        soil->setPourDegreeOfSaturation(0.0f);
        return;
    }
    const std::string attribution = path("/soilAttribution");
    // Each percentage defaults to its own current value, so the configuration may override just
    // some of them.
    soil->setPourClayPercentage(
        getValue(attribution, "pourClayPercentage", soil->getPourClayPercentage(), 0));
    soil->setPourSiltPercentage(
        getValue(attribution, "pourSiltPercentage", soil->getPourSiltPercentage(), 0));
    soil->setPourSandPercentage(
        getValue(attribution, "pourSandPercentage", soil->getPourSandPercentage(), 0));
    soil->setPourDegreeOfSaturation(
        getValue(attribution, "pourDegreeOfSaturation", soil->getPourDegreeOfSaturation(), 0));
}

void Terrain_XMLHandler::readTerrainEntries()
{
    terrain::TerrainManager* manager = terrain::TerrainManager::instance().get();
    const std::string startTerrain = manager->currentTerrainName;
    // Starts at zero and is carried through all the entries. They must be read in document order
    // and once each, or later entries would pick up the wrong sub-elements.
    EntryIndices next;
    const int entries = getTagCount(path("/terrainEntry"));
    for (int i = 0; i < entries; ++i)
    {
        const terrain::TerrainDatabase db = readTerrainEntry(i, next);
        if (db.name == startTerrain)
            manager->currentTerrainName = db.name;
        manager->addTerrainDatabase(db);
    }
}

// Works out the indices of all the sub-elements first and only then reads them. Steps that skip a
// read can't upset the counting that way.
terrain::TerrainDatabase Terrain_XMLHandler::readTerrainEntry(int entry, EntryIndices& next) const
{
    const std::string entryPath = path("/terrainEntry");
    // The index of the entry's own sub-element of that name, or -1 when it has none (all of them are
    // stepped over, so that the next entry starts at its own).
    auto own = [&](const char* name, int& index)
    {
        // Counts only the children of this entry. If the first and third entries have a "camera"
        // and the second has none, the counts 1, 0, 1 give the indices 0, -1, 1. An entry with two
        // of them uses the first and steps over both.
        const int count = int(getNumChildTagsWithName(entryPath, name, entry));
        const int at = count > 0 ? index : -1;
        index += count;
        return at;
    };
    const int origin = own("origin", next.origin);
    const int soilProfile = own("soilProfile", next.soilProfile);
    const int camera = own("camera", next.camera);
    const int start = own("start", next.start);
    const int pager = own("databasePager", next.databasePager);

    terrain::TerrainDatabase db;
    // This form of getValue writes into the field, so an absent attribute keeps the default of
    // TerrainDatabase. The entry's own attributes are indexed by the entry number, those of its
    // sub-elements by the indices above.
    getValue(entryPath, "name", db.name, entry);
    getValue(entryPath, "mergeGeometries", db.mergeGeometries, entry);
    getValue(entryPath, "unspatializeRadius", db.unspatializeRadius, entry);
    if (origin >= 0)
    {
        const std::string at = entryPath + "/origin";
        getValue(at, "useOpenFlightOrigin", db.useOpenFlightOrigin, origin);
        getValue(at, "system", db.system, origin);
        getValue(at, "lat", db.originLat, origin);
        getValue(at, "long", db.originLong, origin);
        getValue(at, "elev", db.originElev, origin);
    }
    if (soilProfile >= 0)
        getValue(entryPath + "/soilProfile", "name", db.soilProfile, soilProfile);
    if (camera >= 0)
        getValue(entryPath + "/camera", "zFar", db.zFar, camera);
    if (start >= 0)
    {
        const std::string at = entryPath + "/start";
        // Has to be read before the test below: the start coordinates are looked up only when the
        // centre is not used.
        getValue(at, "center", db.useCenter, start);
        if (!db.useCenter)
        {
            getValue(at, "lat", db.startLat, start);
            getValue(at, "long", db.startLong, start);
        }
        // Read as a double and narrowed. If "start" lacks the attribute the heading becomes 0, not
        // the field's default.
        db.startHeading = float(getValue(at, "startHeading", 0.0, start));
    }
    // Called even for an entry without "files", since it advances the three file counters itself.
    readFiles(entry, next, db);
    if (pager >= 0)
        getValue(entryPath + "/databasePager", "targetMaximumNumberOfPageLOD",
                 db.targetMaximumNumberOfPageLOD, pager);
    return db;
}

// Only the first "files" element fills db, yet all are counted. If an entry has two, with 3 and 1
// "file" children, it takes files 0 to 2 and the next entry starts at 4.
void Terrain_XMLHandler::readFiles(int entry, EntryIndices& next, terrain::TerrainDatabase& db) const
{
    const std::string filesPath = path("/terrainEntry/files");
    const int filesElements = int(getNumChildTagsWithName(path("/terrainEntry"), "files", entry));
    for (int k = 0; k < filesElements; ++k, ++next.files)
    {
        const int fileCount = int(getNumChildTagsWithName(filesPath, "file", next.files));
        const int extraCount = int(getNumChildTagsWithName(filesPath, "extraPath", next.files));
        std::string folder;
        // Without a "path" attribute the element's files are ignored, since relative names would
        // have no folder. The call also fills folder, which the loop below needs. The LOD scale is
        // read either way.
        const bool used = k == 0 && getValue(filesPath, "path", folder, next.files);
        if (k == 0)
            getValue(filesPath, "lodScale", db.lodScale, next.files);
        if (used)
        {
            // Both kinds of child are handled alike and differ only in their counters and target
            // list. The callbacks hold db by reference and are used only within this block.
            const struct
            {
                const char* name;
                int first, count;
                std::function<void(const std::string&)> add;
            } children[] = {
                {"/file", next.file, fileCount, [&](const std::string& file) { db.files.push_back(file); }},
                {"/extraPath", next.extraPath, extraCount,
                 [&](const std::string& extra) { db.extraPaths.push_back(extra); }},
            };
            for (const auto& child : children)
                for (int c = 0; c < child.count; ++c)
                {
                    std::string text;
                    // The child number is section-wide: with first = 4 and a count of 3 it reads
                    // 4, 5 and 6. A blank child is skipped but still uses up its number.
                    if (!getData(filesPath + child.name, text, child.first + c) || trimmed(text).empty())
                        continue;
                    text = trimmed(text);
                    // Absolute paths stay as they are, and relative ones are joined to the folder:
                    // "city" and "tile.ive" become tile.ive inside city.
                    child.add(osgDB::isAbsolutePath(text) ? text : osgDB::concatPaths(folder, text));
                }
        }
        // Stands outside the test and adds the number of children, not of accepted names. Ignored
        // elements and blank names would otherwise shift all later entries.
        next.file += fileCount;
        next.extraPath += extraCount;
    }
}

// Keeps the names in document order and drops blank ones. addPlugins is called even with an empty
// list.
void Terrain_XMLHandler::readPlugins()
{
    const std::string pluginPath = path("/plugins/fileName");
    std::vector<std::string> fileNames;
    for (int i = 0; i < getTagCount(pluginPath); ++i)
    {
        std::string name;
        if (getData(pluginPath, name, i) && !trimmed(name).empty())
            fileNames.push_back(trimmed(name));
    }
    terrain::TerrainManager::instance()->addPlugins(fileNames);
}

} // namespace xml_parser
} // namespace quorvis
