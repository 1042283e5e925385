// Ground clamping, terrain intersections and coordinate conversions of the terrain manager.
#include "terrain/TerrainManager.h"

#include "logging/Logger.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMap.h"
#include "platform/dt/SoilAttributeMap.h"
#include "platform/gmtl/OsgConvert.h"
#include "terrain/AvoidIntersectionVisitor.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/OsgSoilAttributeMapManager.h"
#include "terrain/plugin/TerrainReasoningPlugin.h"

#include <osg/Geode>
#include <osgSim/LineOfSight>

namespace quorvis
{
namespace terrain
{

QUORVIS_LOG_CATEGORY(queryCategory, "terrain");

namespace
{
// The segment reaches this far above and below the point.
constexpr double SEGMENT_REACH = 10000.0;

// Dereferences the singleton directly, so the data model must exist before any of the conversions
// below is called.
const dt::DynamicTerrainManager& dataModel()
{
    return *dt::DynamicTerrainManager::instance();
}

// The geode a hit belongs to: the last node of its path, or the node holding the drawable hit.
const osg::Geode* hitGeode(const osgUtil::LineSegmentIntersector::Intersection& hit)
{
    const osg::NodePath& path = hit.nodePath;
    for (auto it = path.rbegin(); it != path.rend(); ++it)
    {
        // A node path may end in the drawable itself or in the geode that holds it. Skipping
        // drawables from the end gives the same answer for both: group, geode, geometry yields the
        // geode, and so does group, geode. If the first other node is not a geode, asGeode gives
        // null.
        if ((*it)->asDrawable())
            continue;
        return (*it)->asGeode();
    }
    return nullptr;
}

bool markedAsTerrain(const osgUtil::LineSegmentIntersector::Intersection& hit)
{
    const osg::Geode* geode = hitGeode(hit);
    // getUserValue leaves this untouched when the geode has no such value, so it must start as
    // false. A geode counts only if it carries the value and the value is true.
    bool terrain = false;
    return geode && geode->getUserValue("IRTerrain", terrain) && terrain;
}

// The picking rule: the highest hit, or with terrainOnly the first marked "IRTerrain", else the lowest.
bool pickPoint(osgUtil::LineSegmentIntersector& intersector, bool terrainOnly, gmtl::Vec3d& point)
{
    const osgUtil::LineSegmentIntersector::Intersections& hits = intersector.getIntersections();
    if (hits.empty())
        return false;
    // The hits are sorted by their distance from the segment's start, which is its upper end, so
    // the first is the highest. For a point at z = 100 the segment runs from 10100 down to -9900:
    // a roof at 600 has ratio 9500 / 20000 = 0.475 and comes before ground at 100 with 0.5.
    const osgUtil::LineSegmentIntersector::Intersection* chosen = &*hits.begin();
    if (terrainOnly)
    {
        // The lowest hit is set before the search, so a scene without any marked geode still gives
        // a point.
        chosen = &*hits.rbegin();
        for (const auto& hit : hits)
            if (markedAsTerrain(hit))
            {
                chosen = &hit;
                break;
            }
    }
    // The point is written only once a hit is chosen, so a caller that gets false keeps its old
    // value.
    point = gmtl::fromOsg(chosen->getWorldIntersectPoint());
    return true;
}
} // namespace

// Asks three sources in turn and takes the first that answers: the active plug-in, the height map
// page under the point, then an intersection with the scene. Only z changes, and on false nothing
// does. The avoid group and the read callback matter just for the intersection, and subtractWater
// just for the height map page.
bool TerrainManager::groundClamp(gmtl::Vec3d& point, bool terrainOnly, osg::ref_ptr<osg::Group> avoid,
                                 bool useReadCallback, bool subtractWater)
{
    if (!terrainReasoningPlugins.empty() && terrainReasoningPlugins.front())
    {
        double height = 0.0;
        // The plug-in writes into a separate height, so a failed query can't disturb the z that
        // the later sources start from.
        if (terrainReasoningPlugins.front()->getTerrainHeight(point, height, terrainOnly))
        {
            point[2] = height;
            return true;
        }
    }

    const dt::DynamicTerrainPageIndex index = heightMapManager->toDynamicTerrainPageIndex(point);
    if (const dt::HeightMap* page = heightMapManager->getHeightMap(index))
    {
        // The same page-local position serves both the height and the water lookup, so both refer
        // to the same spot of the page.
        const gmtl::Vec3d local = heightMapManager->toPageLocal(point, index);
        point[2] = page->getInterpolatedHeightPageLocalCoord(local);
        const OsgSoilAttributeMapManager* soil = getSoilAttributeMapManager();
        // Water comes off only when soil attributes are enabled and the page has a soil map;
        // otherwise the height stands. A height of 12.0 with a water delta of 0.5 gives 11.5.
        if (subtractWater && soil->getAttributesEnabled())
            if (const dt::SoilAttributeMap* soilPage = soil->getSoilAttributeMap(index))
                point[2] -= soilPage->getWaterHeightDelta(soilPage->pageLocalCoordToGrid(local));
        return true;
    }

    // The segment is centred on the incoming z, so a surface more than SEGMENT_REACH above or
    // below the point is not found.
    osg::ref_ptr<osgUtil::LineSegmentIntersector> hits = intersectTerrain(point, avoid, useReadCallback);
    // Picking into a copy keeps the caller's exact x and y, since only the z of the hit is taken
    // over.
    gmtl::Vec3d picked = point;
    if (!pickPoint(*hits, terrainOnly, picked))
        return false;
    point[2] = picked[2];
    return true;
}

// Converts, runs the overload above and copies the result back. The copy is made even on failure,
// when p still holds the incoming point.
bool TerrainManager::groundClamp(osg::Vec3d& point, bool terrainOnly, osg::ref_ptr<osg::Group> avoid,
                                 bool useReadCallback, bool subtractWater)
{
    gmtl::Vec3d p = gmtl::fromOsg(point);
    const bool found = groundClamp(p, terrainOnly, avoid, useReadCallback, subtractWater);
    point = gmtl::toOsg(p);
    return found;
}

// Clamps to marked terrain where there is any, avoids no group, uses the read callback and leaves
// water in the height.
bool TerrainManager::getHeightAtLocation(osg::Vec3d& point)
{
    return groundClamp(point, true, nullptr, true, false);
}

// Skips the plug-ins and height map pages and takes the highest hit. The unnamed flag has no
// effect. Unlike in groundClamp, the whole point is replaced by the hit, not just its z.
bool TerrainManager::groundClampOriginalTerrain(gmtl::Vec3d& point, bool)
{
    osg::ref_ptr<osgUtil::LineSegmentIntersector> hits = intersectOriginalTerrain(point, true);
    return pickPoint(*hits, false, point);
}

// Casts a vertical segment through root, which must not be null. It has to run from top to bottom
// because pickPoint relies on that order. The hits collect in the returned intersector, which may
// hold none.
osg::ref_ptr<osgUtil::LineSegmentIntersector>
TerrainManager::castTerrainIntersector(const gmtl::Vec3d& point, osg::Group* root,
                                       osg::ref_ptr<osg::Group> avoid, bool useReadCallback)
{
    osg::ref_ptr<osgUtil::LineSegmentIntersector> intersector =
        new osgUtil::LineSegmentIntersector(osg::Vec3d(point[0], point[1], point[2] + SEGMENT_REACH),
                                            osg::Vec3d(point[0], point[1], point[2] - SEGMENT_REACH));
    AvoidIntersectionVisitor visitor(intersector.get());
    // The group to avoid and the read callback have to be set before the traversal starts, as they
    // steer it.
    if (avoid)
        visitor.addGroupToAvoid(avoid);
    if (useReadCallback)
        visitor.setReadCallback(intersectionReadCallback.get());
    root->accept(visitor);
    return intersector;
}

// The manager is itself a scene node and serves as the root, so everything below it can be hit
// except the avoided group.
osg::ref_ptr<osgUtil::LineSegmentIntersector> TerrainManager::intersectTerrain(const gmtl::Vec3d& point,
                                                                               osg::ref_ptr<osg::Group> avoid,
                                                                               bool useReadCallback)
{
    return castTerrainIntersector(point, this, avoid, useReadCallback);
}

// Starts at the overlay node and avoids the height maps group, so the dynamic pages can't hide the
// terrain they replace.
osg::ref_ptr<osgUtil::LineSegmentIntersector>
TerrainManager::intersectOriginalTerrain(const gmtl::Vec3d& point, bool useReadCallback)
{
    return castTerrainIntersector(point, overlayNode.get(), heightMapsGroup.get(), useReadCallback);
}

// This and the five conversions below keep no state of their own: the data model holds the
// coordinate systems.
void TerrainManager::convertGccToTerrainLocal(const gmtl::Vec3d& in, gmtl::Vec3d& out) const
{
    dataModel().convertGccToTerrainLocal(in, out);
}

void TerrainManager::convertGccToTerrainLocal(const gmtl::Vec3d& in, gmtl::Vec3d& out, double& convergence,
                                              double& scale) const
{
    dataModel().convertGccToTerrainLocal(in, out, convergence, scale);
}

void TerrainManager::convertGdcToTerrainLocal(const gmtl::Vec3d& in, gmtl::Vec3d& out) const
{
    dataModel().convertGdcToTerrainLocal(in, out);
}

void TerrainManager::convertTerrainLocalToGcc(const gmtl::Vec3d& in, gmtl::Vec3d& out) const
{
    dataModel().convertTerrainLocalToGcc(in, out);
}

void TerrainManager::convertTerrainLocalToGcc(const gmtl::Vec3d& in, gmtl::Vec3d& out, double& convergence,
                                              double& scale) const
{
    dataModel().convertTerrainLocalToGcc(in, out, convergence, scale);
}

void TerrainManager::convertTerrainLocalToGdc(const gmtl::Vec3d& in, gmtl::Vec3d& out) const
{
    dataModel().convertTerrainLocalToGdc(in, out);
}

// The two edges come back as end points, not as vectors. Each is added to the corner before the
// conversion, because the conversion depends on the position: corner (10, 0, 0) with vectorA (5,
// 0, 0) converts the point (15, 0, 0). outCorner is written first and corner is read again after
// it, so they must be different objects.
void TerrainManager::toTerrainLocal(const gmtl::Vec3d& vectorA, const gmtl::Vec3d& vectorB,
                                    const gmtl::Vec3d& corner, gmtl::Vec3d& outA, gmtl::Vec3d& outB,
                                    gmtl::Vec3d& outCorner) const
{
    convertGccToTerrainLocal(corner, outCorner);
    convertGccToTerrainLocal(gmtl::Vec3d(corner + vectorA), outA);
    convertGccToTerrainLocal(gmtl::Vec3d(corner + vectorB), outB);
}

void TerrainManager::toTerrainLocal(const osg::Vec3d& vectorA, const osg::Vec3d& vectorB,
                                    const osg::Vec3d& corner, osg::Vec3d& outA, osg::Vec3d& outB,
                                    osg::Vec3d& outCorner) const
{
    // The results go to locals first, so here the outputs may be the same objects as the inputs.
    gmtl::Vec3d a, b, c;
    toTerrainLocal(gmtl::fromOsg(vectorA), gmtl::fromOsg(vectorB), gmtl::fromOsg(corner), a, b, c);
    outA = gmtl::toOsg(a);
    outB = gmtl::toOsg(b);
    outCorner = gmtl::toOsg(c);
}

// Converts three corners of the page and subtracts, so the two edges are true vectors here, unlike
// the end points from toTerrainLocal. With origin (200, 300) and a breadth of 100 each way, the
// corners are (200, 300), (200, 400) and (300, 300), all at the origin's z. The south-west corner
// must be converted first, since both edges are measured from it.
void TerrainManager::toGcc(const dt::DynamicTerrainPageIndex& page, gmtl::Vec3d& southEastVector,
                           gmtl::Vec3d& northWestVector, gmtl::Vec3d& southWestCorner) const
{
    const gmtl::Vec3d origin = heightMapManager->toTerrainLocal(page);
    const std::array<float, 2>& breadth = heightMapManager->getPageBreadth();
    convertTerrainLocalToGcc(origin, southWestCorner);
    gmtl::Vec3d corner;
    convertTerrainLocalToGcc(gmtl::Vec3d(origin[0], origin[1] + breadth[1], origin[2]), corner);
    northWestVector = corner - southWestCorner;
    convertTerrainLocalToGcc(gmtl::Vec3d(origin[0] + breadth[0], origin[1], origin[2]), corner);
    southEastVector = corner - southWestCorner;
}

// Expects a and b as end points in terrain-local coordinates, as toTerrainLocal returns them. Only
// the x of a and the y of b are used, and a size is negative when its end point lies before the
// origin.
void TerrainManager::calculateGridSpacing(const gmtl::Vec3d& a, const gmtl::Vec3d& b,
                                          const gmtl::Vec3d& origin, unsigned columns, unsigned rows,
                                          double& spacingX, double& spacingY, double& sizeX,
                                          double& sizeY) const
{
    sizeX = a[0] - origin[0];
    sizeY = b[1] - origin[1];
    const auto spacing = [](double size, unsigned posts, const char* axis)
    {
        // There is one interval fewer than there are posts: 11 posts over 100 give a spacing of
        // 10. One post would divide by zero, and with zero posts the unsigned subtraction would
        // wrap to a huge number.
        if (posts >= 2)
            return size / double(posts - 1);
        QUORVIS_LOG(queryCategory, LEVEL_WARN,
                    "Grid spacing needs at least 2 posts along " << axis << ", got " << posts << "; using 0");
        return 0.0;
    };
    spacingX = spacing(sizeX, columns, "x");
    spacingY = spacing(sizeY, rows, "y");
}

} // namespace terrain
} // namespace quorvis
