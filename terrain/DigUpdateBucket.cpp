// The dig update callback's bucket: following its transform, moving the loose soil in it, and the
// clumps, dust and sound of soil leaving it.
#include "terrain/DigUpdateCallback.h"

#include "logging/Logger.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/SoilAttributeSegment.h"
#include "platform/gmtl/OsgConvert.h"
#include "sound/Sound.h"
#include "terrain/ClumpSystem.h"
#include "terrain/ExcavatorUpdateAccumulatedMatrix.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/TerrainManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace quorvis
{
namespace terrain
{

QUORVIS_LOG_CATEGORY(bucketCategory, "digupdate");

namespace
{
/// A draw in [0, 1]: 15 bits of rand(), whatever the C library's RAND_MAX.
double unitDraw()
{
    return double(std::rand() & 0x7FFF) / 32767.0;
}

// Changes the vertices in place. OSG multiplies row vectors, so in a product of matrices the left
// one applies first. The cast is unchecked: the geometry must hold an osg::Vec3Array, as the
// constructor gives the bucket geometry.
void transformVertices(osg::Geometry& geometry, const osg::Matrixd& m)
{
    auto* vertices = static_cast<osg::Vec3Array*>(geometry.getVertexArray());
    for (osg::Vec3& v : *vertices)
        v = v * m;
    vertices->dirty();
    geometry.dirtyBound();
}
} // namespace

void DigUpdateCallback::setBucketXForm(osg::Transform* transform)
{
    if (!transform)
        return;
    // Both checks come before any member changes, so a rejected transform leaves the bucket
    // followed so far in place.
    osg::Group* first = transform->getNumChildren() ? transform->getChild(0)->asGroup() : nullptr;
    if (!first)
    {
        QUORVIS_LOG(bucketCategory, LEVEL_WARN,
                    "Bucket transform \"" << transform->getName() << "\" has no group as its first child");
        return;
    }
    bucketTransform = transform;
    osg::ref_ptr<osg::Node> recorder = new osg::Node;
    accumulatedMatrix = new ExcavatorUpdateAccumulatedMatrix;
    // The recorder node owns the callback and the scene owns the node; accumulatedMatrix is a
    // plain pointer that stays good only while the recorder exists.
    recorder->setUpdateCallback(accumulatedMatrix);
    first->addChild(recorder.get());
    transform->addChild(bucketGeode.get());
    if (!bucketGeode->containsDrawable(bucketGeometry.get()))
        bucketGeode->addDrawable(bucketGeometry.get());
}

// Works in terrain-local coordinates: the soil surface is moved there, handed to the height maps
// together with the bucket's soil, and moved back at the end. The vehicle carries the volume from
// one frame to the next.
void DigUpdateCallback::bucket(const osg::Matrixd& bucketMatrix)
{
    OsgHeightMapManager* heights = terrainManager->getHeightMapManager();
    const osg::Matrixd m = osg::Matrixd::translate(BUCKET_GEOMETRY_OFFSET_X, 0.0, 0.0) * bucketMatrix;
    transformVertices(*bucketGeometry, m);
    std::vector<utility::Triangle> surface;
    OsgHeightMapManager::toTriangles(*bucketGeometry, surface);

    const float area = heights->getPostArea();
    const float before = vehicle->getBucketSoilVolume();
    // The displacement step takes soil as volume over post area. With a post area of 0.25, a
    // volume of 0.5 goes in as 2.0; if 1.6 comes back, the bucket holds 0.4 and the change is
    // -0.1.
    float amount = before / area;
    const gmtl::Vec3d motion = vehicle->getMotionPoint();
    const float direction[3] = {float(motion[0] - lastBucketPosition[0]),
                                float(motion[1] - lastBucketPosition[1]),
                                float(motion[2] - lastBucketPosition[2])};
    const double dt = frameStopwatch.restart();
    heights->processGranularDisplacement(float(dt), vehicle->getBucketModifier(), direction, &surface,
                                         &amount);

    const float after = amount * area;
    OsgHeightMapManager::toGeometry(surface, *bucketGeometry);
    const float change = after - before;
    dt::SoilAttributeMapManager* soil = dt::DynamicTerrainManager::instance()->getSoilAttributeMapManager();
    if (after == 0.0f && soil)
        soil->resetGranularAttributeSegment();

    const gmtl::Vec3d pourPoint = vehicle->getPourPoint();
    if (pouringSound)
    {
        pouringSound->setPosition(gmtl::toOsg(pourPoint));
        pouringSound->update(osg::Vec3f(0.0f, 0.0f, 0.0f));
    }
    // Points from the back point past the pour point, 0.15 of their distance long: with the two 2
    // apart, clumps land up to 0.3 beyond the pour point.
    const gmtl::Vec3d scatter = (vehicle->getBackPoint() - pourPoint) * -0.15;
    const gmtl::Vec3f offset = vehicle->getDustOffset();
    dumpClumps(change, pourPoint, motion, scatter, gmtl::Vec3d(offset[0], offset[1], offset[2]));
    // With terrain dynamics off no clumps are thrown, and the vehicle is told of the pouring
    // instead. Losses of 0.01 or less in a frame do not count.
    if (!heights->getTerrainDynamicsSettings().isEnabled())
        vehicle->setPouring(change < -0.01f);
    if (pouringSound)
    {
        if (change >= 0.0f)
            pouringSound->fadeGainDown();
        else
            pouringSound->fadeGainUp();
    }
    vehicle->setBucketSoilVolume(after);
    QUORVIS_LOG(bucketCategory, LEVEL_DEBUG, after << ", change " << change);

    // The geode hangs under the bucket transform, which would otherwise be applied a second time
    // when drawing. The inverse must be of the same m that was used above.
    transformVertices(*bucketGeometry, osg::Matrixd::inverse(m));
    hasBucketGeometry = bucketGeometry->getVertexArray()->getNumElements() != 0;
    lastBucketPosition = motion;
    heights->commit();
}

void DigUpdateCallback::dumpClumps(float change, const gmtl::Vec3d& from, const gmtl::Vec3d& to,
                                   const gmtl::Vec3d& scatter, const gmtl::Vec3d& dustOffset)
{
    if (change >= 0.0f)
        return;
    // The sum is zero or negative. Small losses add up over frames, so a slow trickle still yields
    // clumps and dust in the end.
    dumpedVolume += change;
    if (dumpedVolume >= -0.001f)
        return;
    // About 0.3 clumps per unit of volume, rounded down but at least one: 7 gives 2.1 and so 2
    // clumps, while 2 gives 0.6 and so 1.
    int n = int(std::trunc(-double(dumpedVolume) * 0.05 * 6.0));
    if (n == 0)
        n = 1;

    dt::SoilAttributeSegment segment;
    const dt::SoilAttributeMapManager* soil =
        dt::DynamicTerrainManager::instance()->getSoilAttributeMapManager();
    if (soil && soil->getAttributesEnabled())
        segment = soil->getGranularAttributeSegment();
    OsgHeightMapManager* heights = terrainManager->getHeightMapManager();
    const TerrainDynamicsSettings& settings = heights->getTerrainDynamicsSettings();
    if (settings.isEnabled() && heights->getClumpSystem())
        for (int i = 0; i < n; ++i)
        {
            // The draw of up to 6 is divided by 7 below, so a clump starts at most six sevenths of
            // the way to the far end.
            const double along = unitDraw() * 6.0, aside = unitDraw();
            const gmtl::Vec3d position = from + (to - from) / 7.0 * along + scatter * aside;
            heights->getClumpSystem()->create(position, gmtl::Vec3f(0.0f, 0.0f, 0.0f), settings, segment);
        }

    gmtl::Vec3d p = from + dustOffset;
    // Both sizes grow with the clump count up to a limit: 2 clumps give 2 and 3.5, 15 give 3.75
    // and 25. The dust appears whether or not terrain dynamics is on.
    terrainManager->addDust(p, true, false, std::clamp(float(n), 0.0f, 3.75f),
                            std::clamp(1.75f * n, 0.0f, 25.0f), 1.0f, 1.0f);
    terrainManager->groundClamp(p, true, nullptr, true, false);
    terrainManager->addDust(p, true, false, 2.0f, 7.5f, 0.5f, 1.0f);
    dumpedVolume = 0.0f;
}

} // namespace terrain
} // namespace quorvis
