#include "terrain/OsgSoilAttributeMapManager.h"

#include "sceneutils/SimpleGeometryGenerator.h"
#include "terrain/TerrainManager.h"

#include <osg/UserDataContainer>
#include <osg/ValueObject>
#include <osgUtil/LineSegmentIntersector>

namespace quorvis
{
namespace terrain
{

unsigned OsgSoilAttributeSampler::getSoilCode(const gmtl::Vec3d& point)
{
    osg::ref_ptr<osgUtil::LineSegmentIntersector> hits =
        TerrainManager::instance()->intersectOriginalTerrain(point, true);
    if (!hits->containsIntersections())
        return 0;
    const osg::NodePath& path = hits->getFirstIntersection().nodePath;
    if (path.empty())
        return 0;
    osg::Node* node = path.back();
    osg::UserDataContainer* container = dynamic_cast<osg::UserDataContainer*>(node);
    if (!container)
        container = node->getUserDataContainer();
    if (!container)
        return 0;
    const auto* code = dynamic_cast<const osg::ShortValueObject*>(container->getUserObject("SMC"));
    return code ? unsigned(code->getValue()) : 0u;
}

OsgSoilAttributeMapManager::OsgSoilAttributeMapManager() : dt::SoilAttributeMapManager(&soilSampler) {}

OsgSoilAttributeMapManager::~OsgSoilAttributeMapManager() = default;

void OsgSoilAttributeMapManager::setDebugGeometry(osg::ref_ptr<sceneutils::SimpleGeometryGenerator> generator)
{
    debugGeometry = generator;
}

osg::ref_ptr<sceneutils::SimpleGeometryGenerator> OsgSoilAttributeMapManager::getDebugGeometry() const
{
    return debugGeometry;
}

void OsgSoilAttributeMapManager::updateAttributeImage(const dt::DynamicTerrainPageIndex&) {}

void OsgSoilAttributeMapManager::updateWaterImage(const dt::DynamicTerrainPageIndex&) {}

} // namespace terrain
} // namespace quorvis
