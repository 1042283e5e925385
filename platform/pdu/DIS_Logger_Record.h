// Writes a recording: one record per PDU with its time stamp in milliseconds since the recording began
// (the file format is described in PcapFormat.h).
#pragma once

#include "platform/pdu/KDataStream.h"

#include <fstream>
#include <string>
#include <vector>

namespace KDIS
{
namespace UTILS
{

class DIS_Logger_Record
{
public:
    // Creates (or empties) `fileName` and writes the file header. With `writeThrough` every record goes to
    // the file as it is recorded, so nothing is lost if the recorder is deleted unsaved; otherwise records
    // wait in memory until Save. `port` is the UDP port written into the records' synthetic headers.
    // Throws a KException when the file cannot be created.
    DIS_Logger_Record(const std::string& fileName, bool writeThrough, KUINT16 port = 3000);
    ~DIS_Logger_Record();

    DIS_Logger_Record(const DIS_Logger_Record&) = delete;
    DIS_Logger_Record& operator=(const DIS_Logger_Record&) = delete;

    // Adds one record holding the stream's bytes. Throws for more bytes than a datagram holds, or when
    // writing fails.
    void Record(KUINT32 timeStampMs, const KDataStream& stream);
    // Writes what is pending and flushes; throws when writing fails.
    void Save();

    const std::string& GetFileName() const { return fileName; }

private:
    void write(const std::vector<KUINT8>& bytes);

    std::string fileName;
    bool writeThrough;
    KUINT16 port;
    std::ofstream file;
    std::vector<KUINT8> pending;
};

} // namespace UTILS
} // namespace KDIS
