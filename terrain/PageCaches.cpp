/*
 * Finds the cache key of a received record by converting its corner and the ends of its two edges
 * to local coordinates, snapping them to the height pages and asking which page holds the corner.
 */
#include "terrain/PageCaches.h"

#include "platform/dt/PageGrid.h"
#include "terrain/TerrainManager.h"

namespace quorvis
{
namespace terrain
{

dt::DynamicTerrainPageIndex pageOfRecord(const KDIS::PDU::Terrain_Page_PDU& pdu)
{
    const KDIS::DATA_TYPE::WorldCoordinates& sw = pdu.GetSouthWestCorner();
    const KDIS::DATA_TYPE::Vector& nw = pdu.GetNorthWestVector();
    const KDIS::DATA_TYPE::Vector& se = pdu.GetSouthEastVector();
    const gmtl::Vec3d gccCorner(sw.GetX(), sw.GetY(), sw.GetZ());
    const gmtl::Vec3d gccNorthWest = gccCorner + gmtl::Vec3d(nw.GetX(), nw.GetY(), nw.GetZ());
    const gmtl::Vec3d gccSouthEast = gccCorner + gmtl::Vec3d(se.GetX(), se.GetY(), se.GetZ());

    const TerrainManager* terrain = TerrainManager::instance().get();
    gmtl::Vec3d corner, northWest, southEast;
    terrain->convertGccToTerrainLocal(gccCorner, corner);
    terrain->convertGccToTerrainLocal(gccNorthWest, northWest);
    terrain->convertGccToTerrainLocal(gccSouthEast, southEast);
    // Points were converted, since a direction has no place to convert at; subtracting restores
    // the vectors.
    northWest -= corner;
    southEast -= corner;

    const dt::HeightMapManager* grid = dt::DynamicTerrainManager::instance()->getHeightMapManager();
    // Rounding may put the corner just short of its page, which would give a neighbour's index.
    dt::PageGrid::snapToPage(*grid, corner, northWest, southEast);
    return grid->toDynamicTerrainPageIndex(corner);
}

} // namespace terrain
} // namespace quorvis
