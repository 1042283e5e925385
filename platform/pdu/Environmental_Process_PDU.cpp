/*
 * Writes and reads an environmental process PDU: a fixed part holding the record count, then that
 * many records of varying length, each of which EnvironmentRecord encodes or decodes by itself.
 */
#include "platform/pdu/Environmental_Process_PDU.h"

#include "platform/pdu/DecodeChecks.h"

namespace KDIS
{
namespace PDU
{
using namespace DATA_TYPE::ENUMS;

Environmental_Process_PDU::Environmental_Process_PDU()
    : Header(Environmental_Process_PDU_Type, Synthetic_Environment)
{
}

Environmental_Process_PDU::Environmental_Process_PDU(const DATA_TYPE::EntityIdentifier& processID,
                                                     const DATA_TYPE::EnvironmentType& type)
    : Environmental_Process_PDU()
{
    this->processID = processID;
    environmentType = type;
}

void Environmental_Process_PDU::EncodeBody(KDataStream& stream) const
{
    // The count field has 16 bits; a larger size would wrap, 65536 becoming 0.
    if (records.size() > 0xFFFF)
        throw KException("Environmental Process PDU with more than 65535 records");
    processID.Encode(stream);
    environmentType.Encode(stream);
    stream << modelType << status << KUINT16(records.size()) << sequence;
    for (const auto& r : records)
        r->Encode(stream);
}

void Environmental_Process_PDU::DecodeBody(KDataStream& stream, std::size_t bodyLength)
{
    if (bodyLength < FIXED_SIZE - HEADER_SIZE)
        throw KException("Environmental Process PDU shorter than its fixed part");
    KUINT16 count;
    processID.Decode(stream);
    environmentType.Decode(stream);
    stream >> modelType >> status >> count >> sequence;
    // Even an empty record takes 8 bytes, so with 64 bytes left a count of 9 is refused before any
    // record is built.
    checkCountFits(count, 8, stream, "environment record");
    // Decoding into a used PDU must replace its records, not append to them.
    records.clear();
    for (KUINT16 i = 0; i < count; ++i)
        records.push_back(DATA_TYPE::EnvironmentRecord::Decode(stream));
}

} // namespace PDU
} // namespace KDIS
