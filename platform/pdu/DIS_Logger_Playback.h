// Reads a recording written by DIS_Logger_Record (or any raw-IPv4 pcap capture of UDP datagrams) record by
// record. Damage never reads past the file: the log ends at the last whole record and GetDamage says why.
#pragma once

#include "platform/pdu/KDataStream.h"

#include <fstream>
#include <string>
#include <vector>

namespace KDIS
{
namespace UTILS
{

class DIS_Logger_Playback
{
public:
    // Opens `fileName`. `port` 0 plays every UDP record; another value only the records sent to that port.
    // Throws a KException when the file cannot be opened or does not begin with a raw-IPv4 capture
    // header (an empty file included).
    DIS_Logger_Playback(const std::string& fileName, KUINT16 port);

    DIS_Logger_Playback(const DIS_Logger_Playback&) = delete;
    DIS_Logger_Playback& operator=(const DIS_Logger_Playback&) = delete;

    // True when no further whole record follows.
    bool EndOfLogReached();
    // Appends the next record's datagram to `stream` and gives its time stamp in milliseconds since the
    // recording began. Throws a KException at the end of the log.
    void GetNextPDU(KUINT32& timeStampMs, KDataStream& stream);
    // Empty when the log ended cleanly; otherwise what was wrong with the bytes after the last record.
    const std::string& GetDamage() const { return damage; }

private:
    // Reads ahead to the next playable record; false at the end of the log.
    bool readAhead();
    KUINT32 read32(const KUINT8* p) const;

    std::ifstream file;
    KUINT16 port;
    bool swapped = false;
    bool haveNext = false;
    bool ended = false;
    KUINT32 nextTime = 0;
    std::vector<KUINT8> nextPayload;
    std::string damage;
};

} // namespace UTILS
} // namespace KDIS
