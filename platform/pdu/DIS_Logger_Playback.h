// Reads a recording written by DIS_Logger_Record, or a capture written by a capture tool, record by record.
// Damage never reads past the file: the log ends at the last whole record and GetDamage says why.
#pragma once

#include "platform/pdu/KDataStream.h"

#include <fstream>
#include <string>
#include <vector>

namespace KDIS
{
namespace UTILS
{

// Plays classic pcap files (microsecond or nanosecond time stamps, either byte order) of link type raw
// IPv4 (101 or 228), Ethernet (1) or Linux cooked capture (113 or 276), which is what DIS_Logger_Record
// writes and what tshark, dumpcap and tcpdump write with "-F pcap" (tcpdump's default). Of their records
// it plays the whole, unfragmented IPv4 UDP datagrams and skips every other record. pcapng files (tshark's
// and dumpcap's default) and other link types are refused when the file is opened.
class DIS_Logger_Playback
{
public:
    // Opens `fileName`. `port` 0 plays every UDP record; another value only the records sent to that port.
    // Throws a KException, saying what the file is, when it cannot be opened or is not a capture of the
    // kinds above (an empty file included).
    DIS_Logger_Playback(const std::string& fileName, KUINT16 port);

    DIS_Logger_Playback(const DIS_Logger_Playback&) = delete;
    DIS_Logger_Playback& operator=(const DIS_Logger_Playback&) = delete;

    // True when no further whole record follows.
    bool EndOfLogReached();
    // Appends the next record's datagram to `stream` and gives its time stamp in milliseconds after the
    // file's first record (captures carry wall-clock times; a record stamped before the first gives 0).
    // Throws a KException at the end of the log.
    void GetNextPDU(KUINT64& timeStampMs, KDataStream& stream);
    // Empty when the log ended cleanly; otherwise what was wrong with the bytes after the last record.
    const std::string& GetDamage() const { return damage; }

private:
    // Reads ahead to the next playable record; false at the end of the log.
    bool readAhead();
    // The UDP payload of a captured frame, or false when the frame holds no whole IPv4 UDP datagram.
    bool udpPayload(const std::vector<KUINT8>& frame, std::size_t& begin, std::size_t& end) const;
    KUINT32 read32(const KUINT8* p) const;

    std::ifstream file;
    KUINT16 port;
    bool swapped = false;
    // Units of the record headers' second field per microsecond: 1 or 1000.
    KUINT32 fractionPerMicrosecond = 1;
    KUINT32 linkType = 0;
    bool haveFirst = false;
    KUINT64 firstMicroseconds = 0;
    bool haveNext = false;
    bool ended = false;
    KUINT64 nextTime = 0;
    std::vector<KUINT8> nextPayload;
    std::string damage;
};

} // namespace UTILS
} // namespace KDIS
