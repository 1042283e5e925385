#include "platform/dt/DynamicTerrainXMLHandler.h"

#include "logging/Logger.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilAttributeMapManager.h"

namespace quorvis
{
namespace dt
{

QUORVIS_LOG_CATEGORY(xmlCategory, "dt");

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
    if (heights && !heights->initialize(breadth, breadth, posts, posts))
        QUORVIS_LOG(xmlCategory, LEVEL_WARN, "Keeping the height page geometry");
    if (soil && !soil->initialize(breadth, breadth, posts, posts))
        QUORVIS_LOG(xmlCategory, LEVEL_WARN, "Keeping the soil page geometry");

    terrain->setSimManager(getValue<bool>(path, "simManager", terrain->isSimManager(), 0));
    if (!soil)
        return;
    const std::string soilPath = path + "/soilAttribution";
    soil->setAttributesEnabled(getValue<bool>(soilPath, "enabled", soil->getAttributesEnabled(), 0));
    std::string profile;
    if (getAttributeString(soilPath, "profile", profile, 0))
        soil->setCurrentSoilProfile(profile);
    soil->setAttributeSettings(
        getValue<unsigned int>(soilPath, "attributePairs", soil->getAttributePairs(), 0),
        getValue<unsigned int>(soilPath, "segmentsPerPost", soil->getMaxSegmentsPerPost(), 0));
}

} // namespace dt
} // namespace quorvis
