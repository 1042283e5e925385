// Environmental Process (type 41, family 9): 32 bytes plus its records.
#pragma once

#include "platform/pdu/EnvironmentRecords.h"
#include "platform/pdu/Header.h"

#include <vector>

namespace KDIS
{
namespace PDU
{

// Holds the process's identity, type and status, and a list of polymorphic records kept by shared
// pointer. Copying the PDU copies the pointers, so both copies refer to the same record objects.
class Environmental_Process_PDU : public Header
{
public:
    Environmental_Process_PDU();
    Environmental_Process_PDU(const DATA_TYPE::EntityIdentifier& processID,
                              const DATA_TYPE::EnvironmentType& type);

    const DATA_TYPE::EntityIdentifier& GetEnvironmentalProcessID() const { return processID; }
    void SetEnvironmentalProcessID(const DATA_TYPE::EntityIdentifier& id) { processID = id; }
    // Set through the two-argument constructor or by decoding; there is no setter.
    const DATA_TYPE::EnvironmentType& GetEnvironmentType() const { return environmentType; }
    KUINT8 GetModelType() const { return modelType; }
    void SetModelType(KUINT8 t) { modelType = t; }
    // Status bit 0: last PDU of the process; bit 1: the process is on.
    void SetEnvironmentStatus(bool last, bool on) { status = KUINT8((last ? 1 : 0) | (on ? 2 : 0)); }
    // DecodeBody stores the status byte as received, so bits other than these two may be set; they
    // are ignored here but sent again on encoding.
    bool IsLast() const { return status & 1; }
    bool IsOn() const { return status & 2; }
    KUINT16 GetSequenceNumber() const { return sequence; }
    void SetSequenceNumber(KUINT16 s) { sequence = s; }

    const std::vector<DATA_TYPE::EnvironmentRecordPtr>& GetEnvironmentRecords() const { return records; }
    // The pointer must not be null, because EncodeBody calls through every entry. Records go out
    // in the order added.
    void AddEnvironmentRecord(const DATA_TYPE::EnvironmentRecordPtr& r) { records.push_back(r); }

    // Header included, which leaves 20 bytes for the fixed part of the body.
    static constexpr KUINT16 FIXED_SIZE = 32;

protected:
    void EncodeBody(KDataStream& stream) const override;
    void DecodeBody(KDataStream& stream, std::size_t bodyLength) override;

private:
    DATA_TYPE::EntityIdentifier processID;
    DATA_TYPE::EnvironmentType environmentType;
    KUINT8 modelType = 0;
    KUINT8 status = 0;
    KUINT16 sequence = 0;
    std::vector<DATA_TYPE::EnvironmentRecordPtr> records;
};

} // namespace PDU
} // namespace KDIS
