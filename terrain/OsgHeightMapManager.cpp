/*
 * Keeps the drawn scene, the physics body and the dust and clump effects in step with the height
 * pages that the base class manages. A page is built from a prefetched record or by the base
 * class; addHeightMap then hangs it under the scene groups and, with terrain dynamics enabled, on
 * the shared height-field body. removePage and clear undo this, and there the order matters,
 * because scene parents hold the references that keep a page alive. Most other overrides run the
 * base class step and add their effect before or after it.
 */
#include "terrain/OsgHeightMapManager.h"

#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsHeightFieldBody.h"
#include "logging/Logger.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMapFactory.h"
#include "platform/dt/HeightSampler.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/pdu/Scaled_Height_Map_PDU.h"
#include "sceneutils/SceneHelpers.h"
#include "sceneutils/SimpleGeometryGenerator.h"
#include "terrain/ClumpSystem.h"
#include "terrain/DebugHeightMapUpdate.h"
#include "terrain/OsgHeightMap.h"
#include "terrain/OsgSoilAttributeMapManager.h"
#include "terrain/PageCaches.h"
#include "terrain/PageRecords.h"
#include "terrain/TerrainManager.h"
#include "terrain/plugin/TerrainReasoningPlugin.h"

#include <algorithm>

namespace quorvis
{
namespace terrain
{

QUORVIS_LOG_CATEGORY(heightManagerCategory, "terrain.osgheightmap");

namespace
{
// A page whose heights moved by more than this in sum (metres) raises dust.
constexpr float DUST_DISPLACEMENT = 1.5f;
// Cap on the displacement that sets the size of the dust, so one very large slide does not raise
// an unbounded cloud.
constexpr float DUST_MAX_DISPLACEMENT = 3.5f;

gmtl::Vec3d fromPdu(const KDIS::DATA_TYPE::Vector& v)
{
    return gmtl::Vec3d(double(v.GetX()), double(v.GetY()), double(v.GetZ()));
}

osg::ref_ptr<osg::PositionAttitudeTransform> transformAt(const gmtl::Vec3d& origin, osg::Node* child)
{
    osg::ref_ptr<osg::PositionAttitudeTransform> transform = new osg::PositionAttitudeTransform;
    transform->setPosition(osg::Vec3d(origin[0], origin[1], origin[2]));
    transform->addChild(child);
    return transform;
}
} // namespace

OsgHeightMapManager::OsgHeightMapManager(dt::HeightSampler* sampler)
    : dt::HeightMapManager(sampler),
      heightMapGroup(new HeightMapGroup("shaders/deforming_height_map/regular.vert",
                                        "shaders/deforming_height_map/regular.frag")),
      heightMapGroupOriginal(new HeightMapGroup("shaders/deforming_height_map/pass_through.vert",
                                                "shaders/deforming_height_map/pass_through.frag"))
{
    heightMapGroup->setName("OsgHeightMapManager.heightMapGroup");
    // The drawn group is also the factory that makes the pages. The destructor takes it out again
    // before the group member is released.
    setHeightMapFactory(heightMapGroup.get());
}

OsgHeightMapManager::~OsgHeightMapManager()
{
    // The body stays with its agent (which may be gone already, at the end of the process); the shapes of
    // the pages and fields go now, leaving the body only while it lives.
    const bool alive = heightFieldBody && bodyAlive();
    for (const auto& entry : heightMaps)
        if (auto* page = dynamic_cast<OsgHeightMap*>(entry.second))
        {
            if (alive)
                page->releaseDynamics();
            else
                page->forgetDynamics();
        }
    // Cleared before the low-resolution fields go, so that no later step can reach a dead body
    // through this pointer.
    if (!alive)
        heightFieldBody = nullptr;
    clearLowResDynamicHeightField();
    setHeightMapFactory(nullptr);
}

// Outside the soil server a prefetched record is tried first; if there is none, or it does not
// fit, the base class makes the page. The soil server skips the cache altogether.
dt::HeightMap* OsgHeightMapManager::createHeightMap(const dt::DynamicTerrainPageIndex& index)
{
    QUORVIS_LOG(heightManagerCategory, LEVEL_INFO, "Creating osg height map " << index.x << ", " << index.y);
    TerrainManager* terrain = TerrainManager::instance().get();
    if (!terrain->isSoilServer())
    {
        HeightMapCache& cache = terrain->getPrefetchedHeightMapCache();
        if (cache.contains(index))
        {
            // The entry may hold a null record, which leads to the ordinary path below. The record
            // is read through this pointer, so the entry is removed only after createFromPdu has
            // finished.
            KDIS::PDU::Scaled_Height_Map_PDU* pdu = cache.get(index);
            dt::HeightMap* page = pdu ? createFromPdu(index, *pdu) : nullptr;
            // Used once, or dropped when it does not fit this grid; either way it leaves the cache.
            cache.remove(index);
            if (page)
                return page;
        }
    }

    creatingPage = 1;
    dt::HeightMap* page = dt::HeightMapManager::createHeightMap(index);
    creatingPage = 0;
    dt::SoilAttributeMapManager* soil = dt::DynamicTerrainManager::instance()->getSoilAttributeMapManager();
    // Only the soil server pairs a new height page with a soil attribute page, and only while
    // attributes are enabled. The early return above cannot skip this, since the soil server never
    // enters that branch.
    if (terrain->isSoilServer() && soil && soil->getAttributesEnabled())
        soil->getOrCreateSoilAttributeMap(index);
    return page;
}

// Builds a page in two layers: heights sampled from the terrain first, then the record imported
// over them. Answers null, with a warning, when the record's grid differs from this terrain's.
dt::HeightMap* OsgHeightMapManager::createFromPdu(const dt::DynamicTerrainPageIndex& index,
                                                  const KDIS::PDU::Scaled_Height_Map_PDU& pdu)
{
    const uint32_t columns = gridDimensions[0];
    const uint32_t rows = gridDimensions[1];
    // Both dimensions and the real number of heights must agree, since the stated size alone does
    // not prove the data is there: a 101 x 101 page needs exactly 10201 heights.
    if (pdu.GetNumberOfCols() != columns || pdu.GetNumberOfRows() != rows ||
        pdu.GetHeights().size() != std::size_t(columns) * rows)
    {
        QUORVIS_LOG(heightManagerCategory, LEVEL_WARN,
                    "Dropping the cached height page "
                        << index.x << ", " << index.y << " of " << pdu.GetNumberOfCols() << " x "
                        << pdu.GetNumberOfRows() << " posts carrying " << pdu.GetHeights().size()
                        << " heights; this terrain's pages have " << columns << " x " << rows << " posts");
        return nullptr;
    }
    const KDIS::DATA_TYPE::WorldCoordinates& corner = pdu.GetSouthWestCorner();
    dt::HeightMapUpdate update(columns, rows, gmtl::Vec3d(corner.GetX(), corner.GetY(), corner.GetZ()),
                               fromPdu(pdu.GetNorthWestVector()), fromPdu(pdu.GetSouthEastVector()),
                               pdu.GetScale(), pdu.GetHeights());
    const std::array<gmtl::Vec3d, 4> corners = getLocalCorners(update);
    getIndices(corners);
    // The update now changes to terrain-local coordinates. Corner 0 is the origin and the edges
    // are differences from it: corner 0 at (100, 200, 0) and corner 1 at (100, 300, 0) give a
    // north-west vector of (0, 100, 0).
    update.setOrigin(corners[0]);
    update.setNorthWestVector(corners[1] - corners[0]);
    update.setSouthEastVector(corners[3] - corners[0]);

    utility::Grid2d<float> heights(columns, rows);
    // The sampled heights are what the page is created with, so the record's heights, imported
    // afterwards, count as changes against them.
    sampler->sampleHeights(index, heights);
    dt::HeightMap* page = factory->createHeightMap(index, postSpacing[0], postSpacing[1], heights);
    // The page keeps its place on the grid; the record's corner, made geocentric and back, may lie a
    // fraction of a post off it and is imported from where it lies.
    page->setOrigin(toTerrainLocal(index));
    page->importPduData(update, update.getOrigin(), update.getNorthWestVector(), update.getSouthEastVector());
    if (page->getDirty())
        onDirty(page);
    stitchToNeighbors(page, false, stitchTolerance);
    // Comes after setOrigin because addHeightMap places the scene transforms at the page's origin.
    addHeightMap(index, page);
    return page;
}

// Registers the page with the base class, then gives it physics and scene nodes. A page that is
// not an OsgHeightMap stops after the registration.
void OsgHeightMapManager::addHeightMap(const dt::DynamicTerrainPageIndex& index, dt::HeightMap* page)
{
    dt::HeightMapManager::addHeightMap(index, page);
    auto* osgPage = dynamic_cast<OsgHeightMap*>(page);
    if (!osgPage)
        return;
    if (terrainDynamicsSettings.isEnabled())
    {
        ensureClumpSystem();
        if (ensureBody())
        {
            // The coarse field at this index goes before the detailed page takes its place, so the
            // body does not carry two surfaces for the same ground.
            removeLowResDynamicHeightField(index);
            osgPage->setupDynamics(heightFieldBody, TerrainManager::instance()->getDynamicsWorld());
        }
    }

    const gmtl::Vec3d& origin = page->getOrigin();
    // This must stay the page's first parent: removePage finds the transform through getParent(0).
    // The outline below adds a second parent to the same page, so it has to come later.
    osg::ref_ptr<osg::PositionAttitudeTransform> pageTransform = transformAt(origin, osgPage);
    heightMapGroup->addChild(pageTransform.get());
    heightMapGroupOriginal->addChild(transformAt(origin, osgPage->getOriginal().get()).get());
    if (wireframePagesGroup)
    {
        osg::ref_ptr<osg::PositionAttitudeTransform> outline = transformAt(origin, osgPage);
        sceneutils::makeWireframe(outline->getOrCreateStateSet(), osg::Vec4(1, 1, 1, 1), 2.0f);
        wireframePageTransforms[index] = outline;
        wireframePagesGroup->addChild(outline.get());
        pageTransforms[index] = pageTransform;
    }
}

ClumpSystem* OsgHeightMapManager::ensureClumpSystem()
{
    TerrainManager* terrain = TerrainManager::instance().get();
    dynamics::DynamicsWorld* world = terrain->getDynamicsWorld();
    // Clumps are physics bodies: without a world there are none (the body's warning tells why).
    if (clumpSystem || !world)
        return clumpSystem.get();
    // Made on first use. The settings are copied in here once; later calls return the existing
    // system without applying them again.
    clumpSystem = new ClumpSystem(world);
    clumpSystem->setObjectTimespan(double(terrainDynamicsSettings.getClumpTimespan()));
    clumpSystem->setObjectStartShrinkingTime(double(terrainDynamicsSettings.getClumpStartShrinkingTime()));
    clumpSystem->setObjectShrinkFactor(terrainDynamicsSettings.getClumpShrinkFactor());
    clumpSystem->setNodeMask(1);
    terrain->addChild(clumpSystem.get());
    return clumpSystem.get();
}

// Detaches the page from the base class, the scene and the physics body, in that order. The answer
// is null on every path: the local reference may be the last one, so the page can be gone on
// return.
dt::HeightMap* OsgHeightMapManager::removePage(const dt::DynamicTerrainPageIndex& index)
{
    dt::HeightMap* removed = dt::HeightMapManager::removePage(index);
    if (!removed)
        return nullptr;
    // Held until done: the last scene parent going would otherwise free the page half-way.
    osg::ref_ptr<OsgHeightMap> page = dynamic_cast<OsgHeightMap*>(removed);
    if (!page)
        return nullptr;
    if (wireframePagesGroup)
    {
        auto outline = wireframePageTransforms.find(index);
        if (outline != wireframePageTransforms.end())
        {
            wireframePagesGroup->removeChild(outline->second.get());
            // The outline is a parent of the page too and would keep it alive if the page were not
            // taken off it.
            outline->second->removeChild(page.get());
        }
    }
    // Held by reference, because leaving the group may drop the transform's last owner while it is
    // still needed below to let go of the page.
    osg::ref_ptr<osg::Group> transform = page->getNumParents() ? page->getParent(0) : nullptr;
    if (transform)
        heightMapGroup->removeChild(transform.get());
    osg::ref_ptr<osg::Geode> original = page->getOriginal();
    if (original->getNumParents())
        heightMapGroupOriginal->removeChild(original->getParent(0));
    if (heightFieldBody)
        page->releaseDynamics();
    if (transform)
        transform->removeChild(page.get());
    pageTransforms.erase(index);
    wireframePageTransforms.erase(index);
    return nullptr;
}

void OsgHeightMapManager::clear()
{
    // Collected while heightMaps still lists the pages. These references keep them alive while the
    // scene groups are emptied, until the physics has been cleared and forgetDynamics can drop
    // their shapes.
    std::vector<osg::ref_ptr<OsgHeightMap>> pages;
    for (const auto& entry : heightMaps)
        if (auto* page = dynamic_cast<OsgHeightMap*>(entry.second))
            pages.push_back(page);
    dt::HeightMapManager::clear();
    pageTransforms.clear();
    wireframePageTransforms.clear();
    heightMapGroup->removeChildren(0, heightMapGroup->getNumChildren());
    heightMapGroupOriginal->removeChildren(0, heightMapGroupOriginal->getNumChildren());
    if (wireframePagesGroup)
        wireframePagesGroup->removeChildren(0, wireframePagesGroup->getNumChildren());
    clearPhysics();
    // Pages still held elsewhere leave the body with the rest.
    for (const osg::ref_ptr<OsgHeightMap>& page : pages)
        page->forgetDynamics();
}

void OsgHeightMapManager::commit()
{
    dt::HeightMapManager::commit();
    // Done once after all pages have committed, since committing can change the height range of
    // their shapes and with it the bounds of the body.
    if (heightFieldBody)
        heightFieldBody->asBody()->updateAabb();
}

void OsgHeightMapManager::updateHeights(const dt::HeightMapUpdate& update)
{
    dt::HeightMapManager::updateHeights(update);
    // With fewer than two posts in either direction there is no cell to draw; 2 x 2 posts make the
    // smallest surface.
    if (!debugHeights || update.getNumColumns() < 2 || update.getNumRows() < 2)
        return;
    if (!debugHeightMap)
    {
        debugHeightMap = new DebugHeightMapUpdate;
        TerrainManager::instance()->addChild(debugHeightMap.get());
    }
    QUORVIS_LOG(heightManagerCategory, LEVEL_DEBUG, "Updating debug height map");
    debugHeightMap->update(update, update.getOrigin(), update.getNorthWestVector(),
                           update.getSouthEastVector());
}

void OsgHeightMapManager::onDirty(dt::HeightMap* page)
{
    updatePlugins(page);
    dt::HeightMapManager::onDirty(page);
}

void OsgHeightMapManager::updatePlugins(dt::HeightMap* page)
{
    plugin::TerrainReasoningPlugin* active = TerrainManager::instance()->getActiveTerrainReasoningPlugin();
    if (!active)
        return;
    const gmtl::Vec3d& origin = page->getOrigin();
    // Passes the origin, the corner along y and the corner along x, then all heights of the page,
    // not only the changed ones. With a breadth of 100 x 100 and an origin of (200, 300, 0), the
    // corners are (200, 400, 0) and (300, 300, 0).
    active->onHeightMapUpdated(origin, origin + gmtl::Vec3d(0.0, pageBreadth[1], 0.0),
                               origin + gmtl::Vec3d(pageBreadth[0], 0.0, 0.0), gridDimensions,
                               page->getHeights().getValues());
}

void OsgHeightMapManager::onHeightMapUpdate(const KDIS::PDU::Scaled_Height_Map_PDU& pdu)
{
    applyHeightPagePdu(*this, pdu);
}

// Turns a slide between posts into a visible clump, but only for soil that really slid, did not go
// into the tool and moved by more than the threshold. A delta equal to the threshold, or NaN,
// makes none.
void OsgHeightMapManager::erodeToPostCallback(bool slid, bool intoTool, float delta,
                                              const dt::SoilAttributeSegment& segment,
                                              const dt::DynamicTerrainPagePost& post, float z)
{
    if (!slid || intoTool || !terrainDynamicsSettings.isEnabled() ||
        !(delta > terrainDynamicsSettings.getPostDeltaToCreateClump()) || !clumpSystem)
        return;
    gmtl::Vec3d position = toTerrainLocal(post);
    // The post gives the place on the grid; the height comes from the caller.
    position[2] = z;
    clumpSystem->create(position, gmtl::Vec3f(0.0f, 0.0f, 0.0f), terrainDynamicsSettings, segment);
}

gmtl::Vec3d OsgHeightMapManager::groundedPoint(const gmtl::Vec3d& point) const
{
    // groundClamp changes its argument, so it works on a copy and the caller's point stays as it
    // was.
    gmtl::Vec3d grounded = point;
    TerrainManager::instance()->groundClamp(grounded, true, nullptr, true, false);
    return grounded;
}

void OsgHeightMapManager::applyHeightDisplacementCallback(float displacement, float, dt::HeightMap* page)
{
    if (!dustOnDisplace || !(displacement > DUST_DISPLACEMENT) || !page)
        return;
    const gmtl::Vec3d centre =
        page->gridCoordToTerrainLocal(page->getNumColumns() * 0.5, page->getNumRows() * 0.5, 0.0);
    // A displacement of 2 gives a first value of 2.5; one of 5 is capped at 3.5 and gives 4.375.
    TerrainManager::instance()->addDust(groundedPoint(centre), false, true,
                                        std::min(displacement, DUST_MAX_DISPLACEMENT) * 1.25f, 1.0f, 1.25f,
                                        1.0f);
}

void OsgHeightMapManager::pour(const gmtl::Vec3d& position, double radius, float amount)
{
    dt::HeightMapManager::pour(position, radius, amount);
    // Raised on every pour, whatever dustOnDisplace says. The height passed in is 0 because
    // groundedPoint finds the ground.
    TerrainManager::instance()->addDust(groundedPoint(gmtl::Vec3d(position[0], position[1], 0.0)), false,
                                        false, 2.25f, 1.0f, 0.5f, 1.0f);
}

float OsgHeightMapManager::processGranularDisplacement(float dt, const dt::TerrainModifier& modifier,
                                                       const float direction[3],
                                                       std::vector<utility::Triangle>* surface, float* amount)
{
    if (clumpSystem)
    {
        // Dynamics can be switched off while a clump system exists; it is then flushed instead of
        // being advanced. The displacement itself runs either way.
        if (terrainDynamicsSettings.isEnabled())
            clumpSystem->update();
        else
            clumpSystem->flush();
    }
    return dt::HeightMapManager::processGranularDisplacement(dt, modifier, direction, surface, amount);
}

void OsgHeightMapManager::postProcessGranularDisplacement()
{
    // The cast also covers a missing soil manager, as casting null gives null and the refresh is
    // skipped.
    auto* soil = dynamic_cast<OsgSoilAttributeMapManager*>(
        dt::DynamicTerrainManager::instance()->getSoilAttributeMapManager());
    if (soil && soil->getAttributesEnabled())
        soil->updateDebugGeometry();
    if (debugGeometry)
        refreshDebugGeometry();
    if (refreshWireframePages)
        updateWireframePages();
    dt::HeightMapManager::postProcessGranularDisplacement();
}

void OsgHeightMapManager::createTestGrids()
{
    // Makes the single page that contains the terrain's local origin.
    createHeightMap(toDynamicTerrainPageIndex(gmtl::Vec3d(0.0, 0.0, 0.0)));
}

} // namespace terrain
} // namespace quorvis
