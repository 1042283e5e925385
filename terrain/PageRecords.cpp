/*
 * Translates between data-model pages and PDUs. The make functions let the page fill a local data
 * struct, and placeRecord then writes the placement shared by both kinds before the kind's own
 * fields are added. The apply functions go the other way by unpacking the fields into one manager
 * call, with corner and vectors still geocentric.
 */
#include "terrain/PageRecords.h"

#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMap.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilAttributeMap.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/pdu/Scaled_Height_Map_PDU.h"
#include "platform/pdu/Soil_Attribute_Map_PDU.h"

namespace quorvis
{
namespace terrain
{

namespace
{

// Corner and vectors of a terrain-local record, made geocentric.
void placeRecord(const dt::DynamicTerrainPagePduData& data, KDIS::PDU::Terrain_Page_PDU& pdu)
{
    const dt::DynamicTerrainManager* terrain = dt::DynamicTerrainManager::instance();
    const gmtl::Vec3d corner = terrain->convertTerrainLocalToGcc(data.southWestCorner);
    // An edge is converted as an end point less the converted corner, because the conversion
    // depends on the position.
    const gmtl::Vec3d northWest =
        terrain->convertTerrainLocalToGcc(data.southWestCorner + data.northWestVector) - corner;
    const gmtl::Vec3d southEast =
        terrain->convertTerrainLocalToGcc(data.southWestCorner + data.southEastVector) - corner;
    // One PDU carries the entire page: part 0 of 1.
    pdu.SetPduNumber(0);
    pdu.SetPduTotal(1);
    // These fields hold 16 bits, so columns times rows has to stay within 65535; 200 x 200 gives
    // 40000.
    pdu.SetNumberOfRows(KDIS::KUINT16(data.numRows));
    pdu.SetNumberOfCols(KDIS::KUINT16(data.numColumns));
    pdu.SetNumberOfPoints(KDIS::KUINT16(data.numColumns * data.numRows));
    pdu.SetSouthWestCorner(KDIS::DATA_TYPE::WorldCoordinates(corner[0], corner[1], corner[2]));
    // Edges are short enough for float. The corner stays double, as near 6.4 million metres a
    // float moves in steps of half a metre.
    pdu.SetNorthWestVector(
        KDIS::DATA_TYPE::Vector(float(northWest[0]), float(northWest[1]), float(northWest[2])));
    pdu.SetSouthEastVector(
        KDIS::DATA_TYPE::Vector(float(southEast[0]), float(southEast[1]), float(southEast[2])));
}

gmtl::Vec3d corner(const KDIS::PDU::Terrain_Page_PDU& pdu)
{
    const KDIS::DATA_TYPE::WorldCoordinates& c = pdu.GetSouthWestCorner();
    return gmtl::Vec3d(c.GetX(), c.GetY(), c.GetZ());
}

gmtl::Vec3d widen(const KDIS::DATA_TYPE::Vector& v)
{
    return gmtl::Vec3d(v.GetX(), v.GetY(), v.GetZ());
}

} // namespace

bool makeHeightPagePdu(const dt::HeightMap& page, KDIS::PDU::Scaled_Height_Map_PDU& pdu)
{
    const std::array<uint32_t, 2> maxGrid = dt::DynamicTerrainManager::instance()->getMaxGridDim();
    dt::HeightMapPduData data;
    // False leaves pdu as the caller passed it, since nothing has been written yet.
    if (!page.createPduData(maxGrid[0], maxGrid[1], data, true))
        return false;
    placeRecord(data, pdu);
    pdu.SetScale(data.scale);
    pdu.SetHeights(data.heights);
    return true;
}

bool makeSoilPagePdu(const dt::SoilAttributeMap& page, KDIS::PDU::Soil_Attribute_Map_PDU& pdu)
{
    const std::array<uint32_t, 2> maxGrid = dt::DynamicTerrainManager::instance()->getMaxGridDim();
    dt::SoilAttributeMapPduData data;
    if (!page.createPduData(maxGrid[0], maxGrid[1], data, true))
        return false;
    placeRecord(data, pdu);
    pdu.SetNumAttributes(data.numAttributes);
    pdu.SetMaxSegmentMass(data.maxSegmentMass);
    pdu.SetMaxSegmentLength(data.maxSegmentLength);
    // The lists depend on each other's sizes, so they are copied together from one createPduData
    // result.
    pdu.SetNumSegments(data.numSegments);
    pdu.SetSegmentLengths(data.segmentLengths);
    pdu.SetAttributeValues(data.attributeValues);
    pdu.SetAttributeTypes(data.attributeTypes);
    return true;
}

void applyHeightPagePdu(dt::HeightMapManager& manager, const KDIS::PDU::Scaled_Height_Map_PDU& pdu)
{
    // Columns come before rows here, the reverse of the order placeRecord sets them in.
    manager.onHeightMapUpdate(pdu.GetNumberOfCols(), pdu.GetNumberOfRows(), pdu.GetScale(), corner(pdu),
                              widen(pdu.GetNorthWestVector()), widen(pdu.GetSouthEastVector()),
                              pdu.GetHeights());
}

void applySoilPagePdu(dt::SoilAttributeMapManager& manager, const KDIS::PDU::Soil_Attribute_Map_PDU& pdu)
{
    // Calls the overload with separate fields, so OsgSoilAttributeMapManager can pass itself in
    // from its PDU overload without calling itself again.
    manager.onSoilAttributeMapUpdate(pdu.GetNumberOfCols(), pdu.GetNumberOfRows(), corner(pdu),
                                     widen(pdu.GetNorthWestVector()), widen(pdu.GetSouthEastVector()),
                                     pdu.GetNumAttributes(), pdu.GetMaxSegmentMass(),
                                     pdu.GetMaxSegmentLength(), pdu.GetNumSegments(), pdu.GetSegmentLengths(),
                                     pdu.GetAttributeValues(), pdu.GetAttributeTypes());
}

} // namespace terrain
} // namespace quorvis
