// The dig update callback: construction, the frame step and the dig tool under the cursor.
#include "terrain/DigUpdateCallback.h"

#include "dis/DISInterface.h"
#include "logging/Logger.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/OsgConvert.h"
#include "sceneutils/SimpleGeometryGenerator.h"
#include "sound/Sound.h"
#include "terrain/ExcavatorUpdateAccumulatedMatrix.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/TerrainManager.h"
#include "utils/CoreConfiguration.h"

#include <osgViewer/Viewer>

namespace quorvis
{
namespace terrain
{

QUORVIS_LOG_CATEGORY(digCategory, "digupdate");

namespace
{
const osg::Vec4 MODIFIER_FILL(0.0f, 0.0f, 1.0f, 0.6f);
const osg::Vec4 MODIFIER_EDGE(0.0f, 0.0f, 0.0f, 1.0f);
const osg::Vec4 MODIFIER_DROP(1.0f, 0.0f, 0.0f, 1.0f);
constexpr osg::Node::NodeMask MODIFIER_SHOWN = 0x10000;

osg::Vec3 toFloats(const gmtl::Vec3d& v)
{
    return osg::Vec3(float(v[0]), float(v[1]), float(v[2]));
}
} // namespace

DigUpdateCallback::DigUpdateCallback(osgViewer::Viewer* viewer, osg::ref_ptr<TerrainManager> terrainManager,
                                     osg::Group* group)
    : viewer(viewer), terrainManager(terrainManager), bucketGeometry(new osg::Geometry),
      exportGridSize(dt::DynamicTerrainManager::instance()->getMaxGridDim()), group(group),
      bucketGeode(new osg::Geode), modifierGeometry(new sceneutils::SimpleGeometryGenerator)
{
    // An empty vertex array and index set let bucket() transform and count vertices before there
    // is any soil.
    bucketGeometry->setVertexArray(new osg::Vec3Array);
    bucketGeometry->addPrimitiveSet(new osg::DrawElementsUInt(GL_TRIANGLES));
    exportTimer.setStartTick();
    if (!dis::DISInterface::instance()->isStandAloneSoilServer())
    {
        // The sound plays from here on without a stop; bucket() makes it heard or silent by fading
        // the gain between 0 and 3. The pointer stays null on a stand-alone soil server, so users
        // must test it.
        pouringSound = new sound::Sound(utility::CoreConfiguration::getSoundPath() + "pouringDirt.wav", true);
        pouringSound->setGain(pouringGain);
        pouringSound->setMinGain(pouringGain);
        pouringSound->setMaxGain(pouringMaxGain);
        pouringSound->setGainIncrement(pouringGainIncrement);
        pouringSound->play();
    }
    modifierGeometry->setLineThinkness(5.0f);
    TerrainManager::instance()->addChild(modifierGeometry.get());
}

// Defined here because the header only forward-declares some of the types held by ref_ptr, and
// releasing them needs the full types.
DigUpdateCallback::~DigUpdateCallback() = default;

void DigUpdateCallback::operator()(osg::Node* node, osg::NodeVisitor* visitor)
{
    // The drawing lasts one frame: it is cleared here and built again by applyAction() while the
    // cursor hits something.
    if (drawTerrainModifier)
        modifierGeometry->clear();
    // applyAction() takes the first parental path without a check, so it must not run while there
    // is none.
    if (action != NONE && !terrainManager->getParentalNodePaths().empty())
        applyAction();

    // Either branch runs one granular step and commits, so loose soil on the terrain goes on
    // settling without a bucket. Both read frameStopwatch, and just one of them runs per frame.
    if (bucketTransform && accumulatedMatrix && accumulatedMatrix->isValid() && vehicle)
        bucket(accumulatedMatrix->getMatrix());
    else
    {
        if (bucketTransform && accumulatedMatrix && accumulatedMatrix->isValid() && !missingVehicleReported)
        {
            QUORVIS_LOG(digCategory, LEVEL_WARN, "A bucket is set but no vehicle: the bucket's soil stays");
            // Keeps the warning to one per callback instead of one per frame.
            missingVehicleReported = true;
        }
        granularStep();
    }
    exportDynamicTerrainData();
    // OSG leaves the descent to the callback: without this call the nodes below would get no
    // update.
    traverse(node, visitor);
}

void DigUpdateCallback::applyAction()
{
    if (!drawTerrainModifier)
        modifierGeometry->setNodeMask(0);
    OsgHeightMapManager* heights = terrainManager->getHeightMapManager();
    osg::Group* drawn = heights->getHeightMapGroup().get();
    const osg::Node::NodeMask savedMask = drawn->getNodeMask();
    // Hides the height maps from the cursor ray, which then hits only the rest of the scene on the
    // path. The mask is put back at the end, so a return added in between would leave them
    // invisible.
    drawn->setNodeMask(0);

    osgUtil::LineSegmentIntersector::Intersections hits;
    const osg::NodePath path = terrainManager->getParentalNodePaths().front();
    if (!viewer->computeIntersections(screenCoord[0], screenCoord[1], path, hits, 0xFFFFFFFF))
    {
        if (drawTerrainModifier)
            modifierGeometry->clear();
    }
    else
    {
        // Only the nearest hit: overlapping surfaces under the cursor must not dig or pour twice.
        const osgUtil::LineSegmentIntersector::Intersection& hit = *hits.begin();
        gmtl::Vec3d point = gmtl::fromOsg(hit.getWorldIntersectPoint());
        if (action == SHOW_MODIFIER || action == PUSH_DOWN)
        {
            terrainManager->groundClampOriginalTerrain(point, true);
            gmtl::Matrix44d placement;
            gmtl::setTrans(placement, point);
            placement(3, 3) = 1.0; // a write through operator() makes it a full matrix
            // transformBy() yields a placed copy, and the tool itself stays in its own
            // coordinates; otherwise the placements would add up from frame to frame.
            const dt::TerrainModifier placed = digTerrainModifier.transformBy(placement);
            if (drawTerrainModifier)
                drawModifier(placed);
            if (action == PUSH_DOWN)
            {
                heights->pushDownTerrain(placed, false);
                heights->commit();
            }
        }
        else if (action == POUR)
            pour(point, double(pourRadius), pourAmount);
        if (drawTerrainModifier)
            modifierGeometry->setNodeMask(MODIFIER_SHOWN);
    }
    drawn->setNodeMask(savedMask);
}

// Each triangle gives one fill and three edge lines, so a box of 12 triangles takes 12 fills and
// 36 lines, plus the drop line. Edges shared by two triangles are drawn twice.
void DigUpdateCallback::drawModifier(const dt::TerrainModifier& modifier)
{
    gmtl::Vec3d a, b, c;
    for (unsigned i = 0; i < modifier.getNumTriangles(); ++i)
    {
        modifier.getTriangle(i, a, b, c);
        modifierGeometry->addTriangle(toFloats(a), toFloats(b), toFloats(c), MODIFIER_FILL);
    }
    for (unsigned i = 0; i < modifier.getNumTriangles(); ++i)
    {
        modifier.getTriangle(i, a, b, c);
        modifierGeometry->addLine(toFloats(a), toFloats(b), MODIFIER_EDGE);
        modifierGeometry->addLine(toFloats(a), toFloats(c), MODIFIER_EDGE);
        modifierGeometry->addLine(toFloats(b), toFloats(c), MODIFIER_EDGE);
    }
    // The drop line runs from the tool's lowest point to the clamped ground point, showing how far
    // the two are apart.
    const gmtl::Vec3d lowest = modifier.getLowestPoint();
    osg::Vec3d ground = gmtl::toOsg(lowest);
    terrainManager->groundClamp(ground, true, nullptr, true, false);
    modifierGeometry->addLine(toFloats(lowest), osg::Vec3(ground), MODIFIER_DROP);
    modifierGeometry->bubbleUpTransform();
}

void DigUpdateCallback::granularStep()
{
    frameStopwatch.stop();
    const double dt = frameStopwatch.getLastSampleTime();
    frameStopwatch.start();
    const float still[3] = {0.0f, 0.0f, 0.0f};
    OsgHeightMapManager* heights = terrainManager->getHeightMapManager();
    // An empty modifier, no motion and null surface and amount stand for the missing bucket; only
    // the elapsed time drives this step.
    heights->processGranularDisplacement(float(dt), dt::TerrainModifier(), still, nullptr, nullptr);
    heights->commit();
}

// The amount counts per call, not per second. While the action is POUR, applyAction() calls this
// once a frame with a hit, so the default 0.05 adds up to 3.0 over 60 frames.
void DigUpdateCallback::pour(const gmtl::Vec3d& point, double radius, float amount)
{
    OsgHeightMapManager* heights = terrainManager->getHeightMapManager();
    heights->pour(point, radius, amount);
    heights->commit();
}

// Used by the POUR action alone; direct calls of pour() bring their own values.
void DigUpdateCallback::setPourParameters(float radius, float amount)
{
    pourRadius = radius;
    pourAmount = amount;
}

bool DigUpdateCallback::exportDue()
{
    // The interval must be exceeded, not just reached. The timer restarts from the moment of the
    // call, so overshoot is not made up: with 0.2 and a call at 0.23, the next export is due after
    // 0.43. A true result uses up the interval, so a second call in the same frame gets false.
    if (exportTimer.time_s() <= exportInterval)
        return false;
    exportTimer.setStartTick();
    return true;
}

bool DigUpdateCallback::hasValidTerrainModifierCenter() const
{
    return bucketTransform && accumulatedMatrix && accumulatedMatrix->isValid();
}

gmtl::Vec3d DigUpdateCallback::getTerrainModifierCenter() const
{
    // The origin is also a possible bucket position; ask hasValidTerrainModifierCenter() to tell
    // the two apart.
    return hasValidTerrainModifierCenter() ? gmtl::fromOsg(accumulatedMatrix->getMatrix().getTrans())
                                           : gmtl::Vec3d(0.0, 0.0, 0.0);
}

osg::Matrixd DigUpdateCallback::getTerrainModifierTransform() const
{
    // Tests only that a recorder exists, not that its matrix is valid, unlike the centre above.
    return accumulatedMatrix ? accumulatedMatrix->getMatrix() : osg::Matrixd();
}

} // namespace terrain
} // namespace quorvis
