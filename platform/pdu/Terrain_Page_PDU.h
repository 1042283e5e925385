// Base of the two terrain-page PDUs (family 9, types 210 and 211, which no standard dissector assigns).
//
// Layout after the 12-byte header, offsets in bytes, network order:
//   12 object id (site, application, entity: u16 each)
//   18 requestor id (site, application: u16 each; 0, 0 when unset)
//   22 receiving id (site, application)
//   26 PDU number u16   28 PDU total u16   30 rows u16   32 columns u16   34 number of points u16
//   36 the page kind's own part: see Scaled_Height_Map_PDU and Soil_Attribute_Map_PDU.
// The number of points is informative (it wraps at 16 bits); every list carries its own u32 count, and
// the decoder refuses lists that do not match the grid or the bytes there.
#pragma once

#include "platform/pdu/Header.h"

namespace KDIS
{
namespace PDU
{

class Terrain_Page_PDU : public Header
{
public:
    const DATA_TYPE::EntityIdentifier& GetObjectID() const { return objectID; }
    void SetObjectID(const DATA_TYPE::EntityIdentifier& id) { objectID = id; }
    const DATA_TYPE::SimulationIdentifier& GetRequestorID() const { return requestorID; }
    void SetRequestorID(const DATA_TYPE::SimulationIdentifier& id) { requestorID = id; }
    const DATA_TYPE::SimulationIdentifier& GetReceivingID() const { return receivingID; }
    void SetReceivingID(const DATA_TYPE::SimulationIdentifier& id) { receivingID = id; }

    KUINT16 GetPduNumber() const { return pduNumber; }
    void SetPduNumber(KUINT16 n) { pduNumber = n; }
    KUINT16 GetPduTotal() const { return pduTotal; }
    void SetPduTotal(KUINT16 n) { pduTotal = n; }
    KUINT16 GetNumberOfRows() const { return rows; }
    void SetNumberOfRows(KUINT16 n) { rows = n; }
    KUINT16 GetNumberOfCols() const { return cols; }
    void SetNumberOfCols(KUINT16 n) { cols = n; }
    KUINT16 GetNumberOfPoints() const { return points; }
    void SetNumberOfPoints(KUINT16 n) { points = n; }

    // Geocentric south-west corner (doubles) and the north-west and south-east edge vectors (floats).
    const DATA_TYPE::WorldCoordinates& GetSouthWestCorner() const { return southWest; }
    void SetSouthWestCorner(const DATA_TYPE::WorldCoordinates& c) { southWest = c; }
    const DATA_TYPE::Vector& GetNorthWestVector() const { return northWest; }
    void SetNorthWestVector(const DATA_TYPE::Vector& v) { northWest = v; }
    const DATA_TYPE::Vector& GetSouthEastVector() const { return southEast; }
    void SetSouthEastVector(const DATA_TYPE::Vector& v) { southEast = v; }

protected:
    Terrain_Page_PDU(KUINT8 type) : Header(type, DATA_TYPE::ENUMS::Synthetic_Environment) {}

    // Bytes 12 to 35.
    void EncodeIdsAndGrid(KDataStream& stream) const;
    void DecodeIdsAndGrid(KDataStream& stream);
    void EncodeCorners(KDataStream& stream) const;
    void DecodeCorners(KDataStream& stream);
    // Posts of the grid, as a full-width product.
    std::size_t GridPosts() const { return std::size_t(rows) * cols; }

    template <class T> static void EncodeList(KDataStream& stream, const std::vector<T>& list);
    template <class T> static void DecodeList(KDataStream& stream, std::vector<T>& list, const char* what);

private:
    DATA_TYPE::EntityIdentifier objectID;
    DATA_TYPE::SimulationIdentifier requestorID;
    DATA_TYPE::SimulationIdentifier receivingID;
    KUINT16 pduNumber = 0, pduTotal = 0, rows = 0, cols = 0, points = 0;
    DATA_TYPE::WorldCoordinates southWest;
    DATA_TYPE::Vector northWest, southEast;
};

} // namespace PDU
} // namespace KDIS
