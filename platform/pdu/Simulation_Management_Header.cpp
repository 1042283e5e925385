/*
 * Encodes and decodes the pieces that simulation-management bodies are built from: the pair of
 * entity ids and the two datum lists, whose counts both stand ahead of the first datum.
 */
#include "platform/pdu/Simulation_Management_Header.h"

#include "platform/pdu/DecodeChecks.h"

namespace KDIS
{
namespace PDU
{

void DatumRecords::Encode(KDataStream& stream) const
{
    stream << KUINT32(fixed.size()) << KUINT32(variable.size());
    for (const auto& d : fixed)
        d.Encode(stream);
    for (const auto& d : variable)
        d.Encode(stream);
}

void DatumRecords::Decode(KDataStream& stream)
{
    KUINT32 fixedCount, variableCount;
    stream >> fixedCount >> variableCount;
    // Checked before assign, which would otherwise size the list from whatever 32-bit count was
    // received.
    checkCountFits(fixedCount, 8, stream, "fixed datum");
    fixed.assign(fixedCount, DATA_TYPE::FixedDatum());
    for (auto& d : fixed)
        d.Decode(stream);
    // Waits until the fixed datums are consumed, so that the count is held against the bytes that
    // follow them.
    checkCountFits(variableCount, 8, stream, "variable datum");
    variable.assign(variableCount, DATA_TYPE::VariableDatum());
    for (auto& d : variable)
        d.Decode(stream);
}

void Simulation_Management_Header::EncodeIDs(KDataStream& stream) const
{
    originatingID.Encode(stream);
    receivingID.Encode(stream);
}

void Simulation_Management_Header::DecodeIDs(KDataStream& stream)
{
    originatingID.Decode(stream);
    receivingID.Decode(stream);
}

} // namespace PDU
} // namespace KDIS
