/*
 * Writes a pcap file whose records wrap each PDU in made-up IPv4 and UDP headers, so that it reads
 * like captured traffic. The constructor writes the file header, and Record builds each record
 * whole in memory. The record then goes straight to the file or into `pending`, which Save writes
 * out.
 */
#include "platform/pdu/DIS_Logger_Record.h"

#include "platform/pdu/PcapFormat.h"

namespace KDIS
{
namespace UTILS
{
namespace
{
// The file and record headers are in host order, as pcap writers do; readers detect it from the magic.
void putHost32(std::vector<KUINT8>& out, KUINT32 v)
{
    const auto* p = reinterpret_cast<const KUINT8*>(&v);
    out.insert(out.end(), p, p + 4);
}
void putHost16(std::vector<KUINT8>& out, KUINT16 v)
{
    const auto* p = reinterpret_cast<const KUINT8*>(&v);
    out.insert(out.end(), p, p + 2);
}
void putNet16(std::vector<KUINT8>& out, KUINT16 v)
{
    out.push_back(KUINT8(v >> 8));
    out.push_back(KUINT8(v));
}

KUINT16 ipChecksum(const KUINT8* header)
{
    KUINT32 sum = 0;
    for (std::size_t i = 0; i < pcap::IP_HEADER_SIZE; i += 2)
        sum += KUINT32(header[i] << 8 | header[i + 1]);
    // Folds the carries back into 16 bits. For a 100-byte payload the sum 0x1C393 folds to 0xC394,
    // and its complement is 0x3C6B.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return KUINT16(~sum);
}
} // namespace

DIS_Logger_Record::DIS_Logger_Record(const std::string& fileName, bool writeThrough, KUINT16 port)
    : fileName(fileName), writeThrough(writeThrough), port(port),
      file(fileName, std::ios::binary | std::ios::trunc)
{
    if (!file)
        throw KException("cannot create the recording " + fileName);
    std::vector<KUINT8> header;
    putHost32(header, pcap::MAGIC);
    putHost16(header, 2);
    putHost16(header, 4);
    putHost32(header, 0);
    putHost32(header, 0);
    putHost32(header, pcap::SNAPLEN);
    putHost32(header, pcap::LINKTYPE_RAW);
    write(header);
    // Puts the file header on disk at once, before any record is saved.
    file.flush();
}

// Does not call Save, so records still in `pending` are dropped.
DIS_Logger_Record::~DIS_Logger_Record() = default;

void DIS_Logger_Record::Record(KUINT32 timeStampMs, const KDataStream& stream)
{
    const std::size_t payload = stream.GetBufferSize();
    // Must come before the lengths are narrowed to 16 bits below.
    if (payload > pcap::MAX_PAYLOAD)
        throw KException("a record of " + std::to_string(payload) + " bytes does not fit in a datagram");
    const KUINT32 captured = KUINT32(pcap::IP_HEADER_SIZE + pcap::UDP_HEADER_SIZE + payload);

    std::vector<KUINT8> record;
    record.reserve(pcap::RECORD_HEADER_SIZE + captured);
    putHost32(record, timeStampMs / 1000);
    // The second field is in microseconds: 12345 ms becomes 12 s and 345000.
    putHost32(record, timeStampMs % 1000 * 1000);
    putHost32(record, captured);
    // Equal captured and original lengths mark the record as whole; playback skips one whose
    // captured length is smaller.
    putHost32(record, captured);

    const std::size_t ip = record.size();
    record.insert(record.end(), {0x45, 0x00});
    putNet16(record, KUINT16(captured));
    // The zeros before the loopback addresses hold the checksum's place; they must be zero while
    // ipChecksum sums the header.
    record.insert(record.end(), {0x00, 0x00, 0x40, 0x00, 64, 17, 0x00, 0x00, 127, 0, 0, 1, 127, 0, 0, 1});
    const KUINT16 checksum = ipChecksum(record.data() + ip);
    record[ip + 10] = KUINT8(checksum >> 8);
    record[ip + 11] = KUINT8(checksum);

    putNet16(record, port);
    putNet16(record, port);
    putNet16(record, KUINT16(pcap::UDP_HEADER_SIZE + payload));
    // Zero in IPv4 UDP means that no checksum was computed.
    putNet16(record, 0);
    record.insert(record.end(), stream.GetBuffer().begin(), stream.GetBuffer().end());

    if (writeThrough)
    {
        write(record);
        file.flush();
        // Tested after the flush, because a buffered write may fail only then.
        if (!file)
            throw KException("writing the recording " + fileName + " failed");
    }
    else
        pending.insert(pending.end(), record.begin(), record.end());
}

void DIS_Logger_Record::Save()
{
    // With writeThrough nothing is pending, so this only flushes.
    write(pending);
    pending.clear();
    file.flush();
    if (!file)
        throw KException("writing the recording " + fileName + " failed");
}

void DIS_Logger_Record::write(const std::vector<KUINT8>& bytes)
{
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace UTILS
} // namespace KDIS
