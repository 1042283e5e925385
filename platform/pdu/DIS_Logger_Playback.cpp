#include "platform/pdu/DIS_Logger_Playback.h"

#include "platform/pdu/PcapFormat.h"

#include <cstring>

namespace KDIS
{
namespace UTILS
{

DIS_Logger_Playback::DIS_Logger_Playback(const std::string& fileName, KUINT16 port)
    : file(fileName, std::ios::binary), port(port)
{
    if (!file)
        throw KException("cannot open the recording " + fileName);
    KUINT8 header[pcap::FILE_HEADER_SIZE];
    if (!file.read(reinterpret_cast<char*>(header), sizeof header))
        throw KException("the recording " + fileName + " has no file header");
    KUINT32 magic;
    std::memcpy(&magic, header, 4);
    if (magic == pcap::MAGIC_SWAPPED)
        swapped = true;
    else if (magic != pcap::MAGIC)
        throw KException(fileName + " is not a recording");
    if (read32(header + 20) != pcap::LINKTYPE_RAW)
        throw KException("the recording " + fileName + " does not hold raw IPv4 datagrams");
}

KUINT32 DIS_Logger_Playback::read32(const KUINT8* p) const
{
    KUINT32 v;
    std::memcpy(&v, p, 4);
    return swapped ? __builtin_bswap32(v) : v;
}

bool DIS_Logger_Playback::EndOfLogReached()
{
    return !readAhead();
}

void DIS_Logger_Playback::GetNextPDU(KUINT32& timeStampMs, KDataStream& stream)
{
    if (!readAhead())
        throw KException("end of the recording reached");
    timeStampMs = nextTime;
    stream.CopyFromBuffer(reinterpret_cast<const KOCTET*>(nextPayload.data()), nextPayload.size());
    haveNext = false;
}

bool DIS_Logger_Playback::readAhead()
{
    while (!haveNext && !ended)
    {
        KUINT8 header[pcap::RECORD_HEADER_SIZE];
        file.read(reinterpret_cast<char*>(header), sizeof header);
        if (file.gcount() == 0)
        {
            ended = true;
            break;
        }
        if (std::size_t(file.gcount()) < sizeof header)
        {
            damage = "the recording stops inside a record header";
            ended = true;
            break;
        }
        const KUINT32 seconds = read32(header), micros = read32(header + 4), captured = read32(header + 8);
        if (captured > pcap::SNAPLEN)
        {
            damage = "a record claims " + std::to_string(captured) + " bytes, more than a datagram holds";
            ended = true;
            break;
        }
        std::vector<KUINT8> data(captured);
        file.read(reinterpret_cast<char*>(data.data()), captured);
        if (std::size_t(file.gcount()) < captured)
        {
            damage = "the last record runs past the end of the recording";
            ended = true;
            break;
        }
        if (captured < pcap::IP_HEADER_SIZE || (data[0] >> 4) != 4)
            continue;
        const std::size_t ipLength = std::size_t(data[0] & 0x0F) * 4;
        if (ipLength < pcap::IP_HEADER_SIZE || data[9] != 17 || captured < ipLength + pcap::UDP_HEADER_SIZE)
            continue;
        const KUINT8* udp = data.data() + ipLength;
        const KUINT16 destination = KUINT16(udp[2] << 8 | udp[3]);
        if (port != 0 && destination != port)
            continue;
        nextPayload.assign(data.begin() + std::ptrdiff_t(ipLength + pcap::UDP_HEADER_SIZE), data.end());
        nextTime = seconds * 1000u + micros / 1000u;
        haveNext = true;
    }
    return haveNext;
}

} // namespace UTILS
} // namespace KDIS
