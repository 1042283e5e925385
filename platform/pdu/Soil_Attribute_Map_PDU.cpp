/*
 * Writes and reads a soil page as fixed fields followed by four counted lists whose sizes depend
 * on each other. Decoding reads all four lists first and then checks them in a chain: the grid
 * gives the number of segment counts, their sum gives the number of segment lengths, and that sum
 * times the number of attributes gives the number of values.
 */
#include "platform/pdu/Soil_Attribute_Map_PDU.h"

#include <numeric>

namespace KDIS
{
namespace PDU
{

Soil_Attribute_Map_PDU::Soil_Attribute_Map_PDU()
    : Terrain_Page_PDU(DATA_TYPE::ENUMS::Soil_Attribute_Map_PDU_Type)
{
}

void Soil_Attribute_Map_PDU::EncodeBody(KDataStream& stream) const
{
    EncodeIdsAndGrid(stream);
    // The zero byte and zero 16-bit value are the three pad bytes that bring maxSegmentMass to
    // offset 40.
    stream << numAttributes << KUINT8(0) << KUINT16(0) << maxSegmentMass << maxSegmentLength;
    EncodeCorners(stream);
    EncodeList(stream, numSegments);
    EncodeList(stream, segmentLengths);
    EncodeList(stream, attributeValues);
    EncodeList(stream, attributeTypes);
}

void Soil_Attribute_Map_PDU::DecodeBody(KDataStream& stream, std::size_t bodyLength)
{
    // The 112 bytes end with the four u32 counts from offset 96, so a page with empty lists still
    // has a body of 100 bytes.
    if (bodyLength < FIXED_SIZE - HEADER_SIZE)
        throw KException("soil page PDU shorter than its fixed part");
    KUINT8 pad8;
    KUINT16 pad16;
    DecodeIdsAndGrid(stream);
    stream >> numAttributes >> pad8 >> pad16 >> maxSegmentMass >> maxSegmentLength;
    DecodeCorners(stream);
    DecodeList(stream, numSegments, "segment count");
    DecodeList(stream, segmentLengths, "segment length");
    DecodeList(stream, attributeValues, "attribute value");
    DecodeList(stream, attributeTypes, "attribute type");
    if (numSegments.size() != GridPosts())
        throw KException("soil page of " + std::to_string(GetNumberOfRows()) + " x " +
                         std::to_string(GetNumberOfCols()) + " posts carries " +
                         std::to_string(numSegments.size()) + " segment counts");
    // The std::size_t start value sets the type of the sum. Added up in KUINT8, counts of 200 and
    // 100 would give 44 instead of 300.
    const std::size_t segments = std::accumulate(numSegments.begin(), numSegments.end(), std::size_t(0));
    if (segmentLengths.size() != segments)
        throw KException("soil page announces " + std::to_string(segments) + " segments but carries " +
                         std::to_string(segmentLengths.size()) + " segment lengths");
    // Two posts with 2 and 1 segments make 3 segments; with 4 attributes the page must carry 12
    // values and 4 types.
    if (attributeTypes.size() != numAttributes || attributeValues.size() != segments * numAttributes)
        throw KException("soil page of " + std::to_string(segments) + " segments and " +
                         std::to_string(unsigned(numAttributes)) + " attributes carries " +
                         std::to_string(attributeValues.size()) + " values of " +
                         std::to_string(attributeTypes.size()) + " types");
}

} // namespace PDU
} // namespace KDIS
