/*
 * Reads a classic pcap file front to back and hands out the UDP payloads in it. The constructor
 * checks the file header and settles byte order, time unit and link type, which every later record
 * read depends on. readAhead then fills a one-record buffer, skipping what udpPayload rejects.
 * EndOfLogReached and GetNextPDU both go through that buffer, so asking for the end consumes no
 * record.
 */
#include "platform/pdu/DIS_Logger_Playback.h"

#include "platform/pdu/PcapFormat.h"

#include <cstring>

namespace KDIS
{
namespace UTILS
{

namespace
{
constexpr KUINT16 ETHERTYPE_IPV4 = 0x0800;

KUINT16 net16(const KUINT8* p)
{
    // Network headers are big-endian whatever the byte order of the file, so `swapped` plays no
    // part here.
    return KUINT16(p[0] << 8 | p[1]);
}

// Where the IPv4 packet starts in a frame of the link type, or 0 with `ipv4` false when the frame carries
// something else; false for a link type that is not played.
bool linkHeader(KUINT32 linkType, const std::vector<KUINT8>& frame, std::size_t& offset, bool& ipv4)
{
    ipv4 = true;
    switch (linkType)
    {
    case pcap::LINKTYPE_RAW:
    case pcap::LINKTYPE_IPV4:
        offset = 0;
        return true;
    case pcap::LINKTYPE_ETHERNET:
        offset = 14;
        // The size test comes first so that a frame shorter than its link header is never read.
        // The protocol number is the header's last two bytes, 12 and 13.
        ipv4 = frame.size() >= offset && net16(frame.data() + 12) == ETHERTYPE_IPV4;
        return true;
    case pcap::LINKTYPE_LINUX_SLL:
        offset = 16;
        ipv4 = frame.size() >= offset && net16(frame.data() + 14) == ETHERTYPE_IPV4;
        return true;
    case pcap::LINKTYPE_LINUX_SLL2:
        offset = 20;
        // This header starts with the protocol number, unlike the older cooked header, which ends
        // with it.
        ipv4 = frame.size() >= offset && net16(frame.data()) == ETHERTYPE_IPV4;
        return true;
    default:
        return false;
    }
}
} // namespace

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
    // The magic was written in the writer's byte order, so seeing it reversed means every header
    // field needs swapping.
    if (magic == pcap::MAGIC_SWAPPED || magic == pcap::MAGIC_NANO_SWAPPED)
        swapped = true;
    else if (magic == pcap::PCAPNG_MAGIC)
        throw KException(fileName + " is a pcapng capture; only classic pcap captures are played (capture "
                                    "tools write one with -F pcap)");
    else if (magic != pcap::MAGIC && magic != pcap::MAGIC_NANO)
        throw KException(fileName + " is not a recording");
    if (magic == pcap::MAGIC_NANO || magic == pcap::MAGIC_NANO_SWAPPED)
        fractionPerMicrosecond = 1000;
    // read32 relies on `swapped`, so this must follow the magic check.
    linkType = read32(header + 20);
    std::size_t offset = 0;
    bool ipv4 = false;
    // The empty frame fails every size test, so only the verdict on the link type counts here.
    if (!linkHeader(linkType, {}, offset, ipv4))
        throw KException("the capture " + fileName + " has link type " + std::to_string(linkType) +
                         "; only raw IPv4 (101, 228), Ethernet (1) and Linux cooked (113, 276) captures "
                         "are played");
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

void DIS_Logger_Playback::GetNextPDU(KUINT64& timeStampMs, KDataStream& stream)
{
    if (!readAhead())
        throw KException("end of the recording reached");
    timeStampMs = nextTime;
    stream.CopyFromBuffer(reinterpret_cast<const KOCTET*>(nextPayload.data()), nextPayload.size());
    // Frees the buffer, so the next call reads on from the file.
    haveNext = false;
}

bool DIS_Logger_Playback::udpPayload(const std::vector<KUINT8>& frame, std::size_t& begin,
                                     std::size_t& end) const
{
    std::size_t ip = 0;
    bool ipv4 = false;
    if (!linkHeader(linkType, frame, ip, ipv4) || !ipv4 || frame.size() < ip + pcap::IP_HEADER_SIZE)
        return false;
    const KUINT8* packet = frame.data() + ip;
    // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20 bytes.
    const std::size_t ipLength = std::size_t(packet[0] & 0x0F) * 4;
    const std::size_t totalLength = net16(packet + 2);
    // The mask leaves out the don't-fragment bit, 0x4000, which DIS_Logger_Record sets on its
    // packets.
    const bool fragment = (net16(packet + 6) & 0x3FFF) != 0; // more-fragments flag or an offset
    // Once these tests pass, the whole UDP header lies inside the frame, which the reads below
    // need.
    if ((packet[0] >> 4) != 4 || packet[9] != 17 || fragment || ipLength < pcap::IP_HEADER_SIZE ||
        totalLength < ipLength + pcap::UDP_HEADER_SIZE || frame.size() < ip + totalLength)
        return false;
    // The packet's own lengths bound the payload: a link layer may pad short frames.
    const std::size_t udpLength = net16(packet + ipLength + 4);
    if (udpLength < pcap::UDP_HEADER_SIZE || ipLength + udpLength > totalLength)
        return false;
    // Compares the destination port, the second field of the UDP header.
    if (port != 0 && net16(packet + ipLength + 2) != port)
        return false;
    // With Ethernet, a 20-byte IP header and a UDP length of 108, begin is 14 + 20 + 8 = 42 and
    // end is 142, giving 100 payload bytes.
    begin = ip + ipLength + pcap::UDP_HEADER_SIZE;
    end = ip + ipLength + udpLength;
    return true;
}

bool DIS_Logger_Playback::readAhead()
{
    // Returns at once while a record is buffered or the log has ended; otherwise loops past
    // unplayable records.
    while (!haveNext && !ended)
    {
        KUINT8 header[pcap::RECORD_HEADER_SIZE];
        file.read(reinterpret_cast<char*>(header), sizeof header);
        // No bytes at a record boundary is the regular end, so `damage` stays empty.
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
        const KUINT32 seconds = read32(header), fraction = read32(header + 4);
        const KUINT32 captured = read32(header + 8), original = read32(header + 12);
        // Tested before the buffer is allocated, since the length comes straight from the file.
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
        // Widened to 64 bits before multiplying, as the product overflows 32 bits after 4294
        // seconds.
        const KUINT64 microseconds = KUINT64(seconds) * 1000000u + fraction / fractionPerMicrosecond;
        // Done before the record is judged, so a skipped first record still sets time zero.
        if (!haveFirst)
        {
            firstMicroseconds = microseconds;
            haveFirst = true;
        }
        std::size_t begin = 0, end = 0;
        // A record cut short by the capture's snapshot length holds only part of its datagram.
        if (captured < original || !udpPayload(data, begin, end))
            continue;
        nextPayload.assign(data.begin() + std::ptrdiff_t(begin), data.begin() + std::ptrdiff_t(end));
        // The comparison keeps the unsigned subtraction from wrapping. A difference of 1500900
        // microseconds gives 1500 ms, the rest being dropped.
        nextTime = microseconds > firstMicroseconds ? (microseconds - firstMicroseconds) / 1000u : 0u;
        haveNext = true;
    }
    return haveNext;
}

} // namespace UTILS
} // namespace KDIS
