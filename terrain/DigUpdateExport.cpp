// The dig update callback's immediate page export: a changed page to every station, corners geocentric.
#include "terrain/DigUpdateCallback.h"

#include "dis/DISInterface.h"
#include "logging/Logger.h"
#include "platform/dt/DynamicTerrainPagePduData.h"
#include "platform/dt/HeightMap.h"
#include "platform/dt/SoilAttributeMap.h"
#include "terrain/TerrainManager.h"

namespace quorvis
{
namespace terrain
{

// Both exports log under this one category.
QUORVIS_LOG_CATEGORY(exportCategory, "digupdate");

// Each guard returns before any work that depends on it: no page, then DIS switched off, then a
// record that createPduData declines to fill. Only a page that passes all three is converted and
// sent.
void DigUpdateCallback::exportData(const dt::HeightMap* page) const
{
    if (!page)
        return;
    QUORVIS_LOG(exportCategory, LEVEL_DEBUG, "Checking if DISInterface is on");
    dis::DISInterface* dis = dis::DISInterface::instance();
    if (!dis->isEnabled())
        return;
    dt::HeightMapPduData record;
    // The record is used only after a true result; on false nothing is converted or sent.
    if (!page->createPduData(exportGridSize[0], exportGridSize[1], record, false))
        return;
    QUORVIS_LOG(exportCategory, LEVEL_INFO, "Height Map has changes");
    // Rewrites the three vectors in place, so it has to run before the send below, which passes
    // the same fields.
    convertToGCC(record.southWestCorner, record.northWestVector, record.southEastVector);
    dis->sendDigUpdate(record.numColumns, record.numRows, record.scale, record.southWestCorner,
                       record.northWestVector, record.southEastVector, record.heights, nullptr, true, false);
}

// Follows the same steps as the height export, with layer counts, lengths and attribute values in
// the record instead of heights.
void DigUpdateCallback::exportData(const dt::SoilAttributeMap* page) const
{
    if (!page)
        return;
    QUORVIS_LOG(exportCategory, LEVEL_DEBUG, "Checking if DISInterface is on");
    dis::DISInterface* dis = dis::DISInterface::instance();
    if (!dis->isEnabled())
        return;
    dt::SoilAttributeMapPduData record;
    if (!page->createPduData(exportGridSize[0], exportGridSize[1], record, false))
        return;
    QUORVIS_LOG(exportCategory, LEVEL_INFO, "Soil Attribute Map has changes");
    // The soil page is placed by the same corner and two edge vectors, so it shares the height
    // page's conversion.
    convertToGCC(record.southWestCorner, record.northWestVector, record.southEastVector);
    dis->sendSoilAttributeUpdate(record.numColumns, record.numRows, record.numAttributes,
                                 record.maxSegmentMass, record.maxSegmentLength, record.southWestCorner,
                                 record.northWestVector, record.southEastVector, record.numSegments,
                                 record.segmentLengths, record.attributeValues, record.attributeTypes,
                                 nullptr, true, false);
}

// Converts an edge by its end points, since a position conversion applied to a bare offset would
// treat it as a place. With corner (100, 200, 0) and nwVector (0, 50, 0), the point (100, 250, 0)
// is converted and the converted corner is then subtracted.
void DigUpdateCallback::convertToGCC(gmtl::Vec3d& corner, gmtl::Vec3d& nwVector, gmtl::Vec3d& seVector) const
{
    // Both end points are formed while corner is still terrain-local; after it is overwritten
    // below, these sums would mix two frames.
    const gmtl::Vec3d nw = corner + nwVector, se = corner + seVector;
    gmtl::Vec3d cornerOut, nwOut, seOut;
    terrainManager->convertTerrainLocalToGcc(corner, cornerOut);
    terrainManager->convertTerrainLocalToGcc(nw, nwOut);
    terrainManager->convertTerrainLocalToGcc(se, seOut);
    corner = cornerOut;
    nwVector = nwOut - cornerOut;
    seVector = seOut - cornerOut;
}

} // namespace terrain
} // namespace quorvis
