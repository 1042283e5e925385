/*
 * Applies the terrain settings of the configuration to the managers held by the
 * DynamicTerrainManager singleton. setData reads the page grid and the soil record settings first,
 * with the managers' present values as defaults, then decides whether the combination fits a
 * record and in which order to apply it. The remaining switches and the soil profile follow. Both
 * managers are given the same square grid, so that soil posts line up with height posts.
 */
#include "platform/dt/DynamicTerrainXMLHandler.h"

#include "logging/Logger.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/PageRecordSize.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/SoilProfile.h"

namespace quorvis
{
namespace dt
{

QUORVIS_LOG_CATEGORY(xmlCategory, "dt");

const char* const DynamicTerrainXMLHandler::DEFAULT_PROFILE_FILE = "assets/data/soil/soilProfiles.xml";

DynamicTerrainXMLHandler::DynamicTerrainXMLHandler(const std::string& basePath) : XMLHandler(basePath) {}

DynamicTerrainXMLHandler::~DynamicTerrainXMLHandler() = default;

void DynamicTerrainXMLHandler::setData()
{
    const std::string path = getBasePath();
    DynamicTerrainManager* terrain = DynamicTerrainManager::instance();
    HeightMapManager* heights = terrain->getHeightMapManager();
    SoilAttributeMapManager* soil = terrain->getSoilAttributeMapManager();

    const float defaultBreadth =
        heights ? heights->getPageBreadth()[0] : DynamicTerrainPageManager::DEFAULT_PAGE_BREADTH;
    const unsigned defaultPosts =
        heights ? heights->getNumColumns() : DynamicTerrainPageManager::DEFAULT_POSTS_PER_PAGE;
    const std::string grid = path + "/grid";
    const float breadth = getValue<float>(grid, "pageBreadth", defaultBreadth, 0);
    const unsigned posts = getValue<unsigned int>(grid, "postsPerPage", defaultPosts, 0);
    const std::string soilPath = path + "/soilAttribution";
    const unsigned k =
        soil ? getValue<unsigned int>(soilPath, "attributePairs", soil->getAttributePairs(), 0) : 0;
    const unsigned m =
        soil ? getValue<unsigned int>(soilPath, "segmentsPerPost", soil->getMaxSegmentsPerPost(), 0) : 0;
    // The geometry and the soil record settings are judged together, so that either may grow while the
    // other shrinks; a combination whose records exceed the limit keeps the old geometry.
    const bool fits = !soil || SoilAttributeMapManager::recordFits(posts, posts, k, m);
    // True when the new page size with the soil manager's present settings would exceed the limit.
    // The new settings must then go in first, or records would be too large between the two steps.
    const bool settingsFirst =
        soil && PageRecordSize::soilBytes(posts, posts, soil->getAttributePairs(),
                                          soil->getMaxSegmentsPerPost()) > PageRecordSize::LIMIT;
    if (soil && settingsFirst && fits)
        soil->setAttributeSettings(k, m);
    // Soil is left alone once the height manager has refused, since HeightMap::getSoilCompaction
    // ignores soil pages whose post counts differ from its own.
    if (!fits || (heights && !heights->initialize(breadth, breadth, posts, posts)))
        QUORVIS_LOG(xmlCategory, LEVEL_WARN, "Keeping the height page geometry");
    else if (soil && !soil->initialize(breadth, breadth, posts, posts))
        QUORVIS_LOG(xmlCategory, LEVEL_WARN, "Keeping the soil page geometry");

    terrain->setSimManager(getValue<bool>(path, "simManager", terrain->isSimManager(), 0));
    // The soil profiles in use: their file (relative to the working directory, the application root).
    SoilProfile::load(getValue<std::string>(soilPath, "profileFile", std::string(DEFAULT_PROFILE_FILE), 0));
    // The profiles are loaded before this return because HeightMap::getSoilCompaction falls back
    // on the first one when there is no soil manager.
    if (!soil)
        return;
    soil->setAttributesEnabled(getValue<bool>(soilPath, "enabled", soil->getAttributesEnabled(), 0));
    std::string profile;
    if (getAttributeString(soilPath, "profile", profile, 0))
        soil->setCurrentSoilProfile(profile);
    // Exact opposite of the earlier condition, so the settings are applied once per call, either
    // before the geometry or here.
    if (!settingsFirst || !fits)
        soil->setAttributeSettings(k, m);
}

} // namespace dt
} // namespace quorvis
