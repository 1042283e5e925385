/*
 * Writes and reads a height page as the common ids and grid, the scale, the corners and then the
 * counted heights. Fields carry no tags, so both directions must keep the same order.
 */
#include "platform/pdu/Scaled_Height_Map_PDU.h"

namespace KDIS
{
namespace PDU
{

Scaled_Height_Map_PDU::Scaled_Height_Map_PDU()
    : Terrain_Page_PDU(DATA_TYPE::ENUMS::Scaled_Height_Map_PDU_Type)
{
}

void Scaled_Height_Map_PDU::EncodeBody(KDataStream& stream) const
{
    EncodeIdsAndGrid(stream);
    stream << scale;
    EncodeCorners(stream);
    EncodeList(stream, heights);
}

void Scaled_Height_Map_PDU::DecodeBody(KDataStream& stream, std::size_t bodyLength)
{
    // The fixed part of the body is 92 - 12 = 80 bytes, which includes the count of an empty list.
    if (bodyLength < FIXED_SIZE - HEADER_SIZE)
        throw KException("height page PDU shorter than its fixed part");
    DecodeIdsAndGrid(stream);
    stream >> scale;
    DecodeCorners(stream);
    DecodeList(stream, heights, "height");
    // The list brings its own count, so it is held against the grid decoded earlier: 3 x 4 posts
    // need 12 heights.
    if (heights.size() != GridPosts())
        throw KException("height page of " + std::to_string(GetNumberOfRows()) + " x " +
                         std::to_string(GetNumberOfCols()) + " posts carries " +
                         std::to_string(heights.size()) + " heights");
}

} // namespace PDU
} // namespace KDIS
