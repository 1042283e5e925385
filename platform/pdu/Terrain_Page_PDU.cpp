/*
 * Writes and reads the parts that terrain pages share: ids and grid, corner data, and counted
 * lists. The stream carries no field tags, so each Decode function must read in exactly the order
 * its Encode partner writes; change the two together. The list templates are defined here, so an
 * element type other than KUINT8 or KUINT16 needs its own instantiation below.
 */
#include "platform/pdu/Terrain_Page_PDU.h"

#include "platform/pdu/DecodeChecks.h"

namespace KDIS
{
namespace PDU
{

void Terrain_Page_PDU::EncodeIdsAndGrid(KDataStream& stream) const
{
    objectID.Encode(stream);
    requestorID.Encode(stream);
    receivingID.Encode(stream);
    stream << pduNumber << pduTotal << rows << cols << points;
}

void Terrain_Page_PDU::DecodeIdsAndGrid(KDataStream& stream)
{
    objectID.Decode(stream);
    requestorID.Decode(stream);
    receivingID.Decode(stream);
    stream >> pduNumber >> pduTotal >> rows >> cols >> points;
}

void Terrain_Page_PDU::EncodeCorners(KDataStream& stream) const
{
    southWest.Encode(stream);
    northWest.Encode(stream);
    southEast.Encode(stream);
}

void Terrain_Page_PDU::DecodeCorners(KDataStream& stream)
{
    southWest.Decode(stream);
    northWest.Decode(stream);
    southEast.Decode(stream);
}

// Count (u32), items, then padding to a multiple of 4 bytes.
template <class T> void Terrain_Page_PDU::EncodeList(KDataStream& stream, const std::vector<T>& list)
{
    if (list.size() > 0xFFFFFFFFu)
        throw KException("terrain page list too long");
    stream << KUINT32(list.size());
    stream.WriteArray(list.data(), list.size());
    // The outer % 4 turns a pad of 4 into 0. 289 KUINT16 items are 578 bytes, remainder 2, so 2
    // bytes follow.
    stream.WritePadding((4 - list.size() * sizeof(T) % 4) % 4);
}

template <class T>
void Terrain_Page_PDU::DecodeList(KDataStream& stream, std::vector<T>& list, const char* what)
{
    KUINT32 count;
    stream >> count;
    // Must come before the resize, or a corrupt count could demand gigabytes of memory.
    checkCountFits(count, sizeof(T), stream, what);
    list.resize(count);
    stream.ReadArray(list.data(), list.size());
    stream.SkipBytes((4 - std::size_t(count) * sizeof(T) % 4) % 4);
}

template void Terrain_Page_PDU::EncodeList(KDataStream&, const std::vector<KUINT8>&);
template void Terrain_Page_PDU::EncodeList(KDataStream&, const std::vector<KUINT16>&);
template void Terrain_Page_PDU::DecodeList(KDataStream&, std::vector<KUINT8>&, const char*);
template void Terrain_Page_PDU::DecodeList(KDataStream&, std::vector<KUINT16>&, const char*);

} // namespace PDU
} // namespace KDIS
