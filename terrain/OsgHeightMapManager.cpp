#include "terrain/OsgHeightMapManager.h"

#include "sceneutils/SimpleGeometryGenerator.h"
#include "terrain/ClumpSystem.h"

namespace quorvis
{
namespace terrain
{

OsgHeightMapManager::OsgHeightMapManager(dt::HeightSampler* sampler)
    : dt::HeightMapManager(sampler),
      heightMapGroup(new HeightMapGroup("shaders/deforming_height_map/regular.vert",
                                        "shaders/deforming_height_map/regular.frag")),
      heightMapGroupOriginal(new HeightMapGroup("shaders/deforming_height_map/pass_through.vert",
                                                "shaders/deforming_height_map/pass_through.frag"))
{
    heightMapGroup->setName("OsgHeightMapManager.heightMapGroup");
    setHeightMapFactory(heightMapGroup.get());
}

OsgHeightMapManager::~OsgHeightMapManager()
{
    setHeightMapFactory(nullptr);
}

void OsgHeightMapManager::setDebugGeometry(osg::ref_ptr<sceneutils::SimpleGeometryGenerator> generator)
{
    debugGeometry = generator;
}

osg::ref_ptr<sceneutils::SimpleGeometryGenerator> OsgHeightMapManager::getDebugGeometry() const
{
    return debugGeometry;
}

} // namespace terrain
} // namespace quorvis
