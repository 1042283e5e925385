/*
 * Peeks at the header bytes to pick a class, creates an empty object of it and lets that object
 * decode itself from the same read position. The length field must equal the bytes available,
 * which is tested before decoding on big-endian streams and after it on both kinds. A refusal
 * throws, and the unique_ptr then frees the partly filled object.
 */
#include "platform/pdu/PDU_Factory.h"

#include "platform/pdu/Action_Request_PDU.h"
#include "platform/pdu/Action_Request_R_PDU.h"
#include "platform/pdu/Action_Response_PDU.h"
#include "platform/pdu/Comment_PDU.h"
#include "platform/pdu/Detonation_PDU.h"
#include "platform/pdu/Entity_State_PDU.h"
#include "platform/pdu/Environmental_Process_PDU.h"
#include "platform/pdu/Event_Report_R_PDU.h"
#include "platform/pdu/Generic_PDU.h"
#include "platform/pdu/Scaled_Height_Map_PDU.h"
#include "platform/pdu/Soil_Attribute_Map_PDU.h"
#include "platform/pdu/Start_Resume_PDU.h"
#include "platform/pdu/Stop_Freeze_PDU.h"

namespace KDIS
{
namespace UTILS
{
using namespace DATA_TYPE::ENUMS;

namespace
{
// The family is passed on only to Generic_PDU; the other classes are default-constructed.
std::unique_ptr<PDU::Header> create(KUINT8 type, KUINT8 family)
{
    switch (type)
    {
    case Entity_State_PDU_Type:
        return std::make_unique<PDU::Entity_State_PDU>();
    case Detonation_PDU_Type:
        return std::make_unique<PDU::Detonation_PDU>();
    case Start_Resume_PDU_Type:
        return std::make_unique<PDU::Start_Resume_PDU>();
    case Stop_Freeze_PDU_Type:
        return std::make_unique<PDU::Stop_Freeze_PDU>();
    case Action_Request_PDU_Type:
        return std::make_unique<PDU::Action_Request_PDU>();
    case Action_Response_PDU_Type:
        return std::make_unique<PDU::Action_Response_PDU>();
    case Comment_PDU_Type:
        return std::make_unique<PDU::Comment_PDU>();
    case Environmental_Process_PDU_Type:
        return std::make_unique<PDU::Environmental_Process_PDU>();
    case Action_Request_R_PDU_Type:
        return std::make_unique<PDU::Action_Request_R_PDU>();
    case Event_Report_R_PDU_Type:
        return std::make_unique<PDU::Event_Report_R_PDU>();
    case Scaled_Height_Map_PDU_Type:
        return std::make_unique<PDU::Scaled_Height_Map_PDU>();
    case Soil_Attribute_Map_PDU_Type:
        return std::make_unique<PDU::Soil_Attribute_Map_PDU>();
    default:
        break;
    }
    // Reached only by types without a case above: 2 or 67 becomes a Generic_PDU, while 0, 73 to
    // 209 and anything from 212 up is refused.
    if (type >= 1 && type <= Last_Standard_PDU_Type)
        return std::make_unique<PDU::Generic_PDU>(type, family);
    throw KException("unknown PDU type " + std::to_string(type));
}
} // namespace

std::unique_ptr<PDU::Header> PDU_Factory::Decode(KDataStream& stream) const
{
    const std::size_t available = stream.GetBytesRemaining();
    // Must come before the direct indexing of bytes below, which bypasses the stream's own bounds
    // checks.
    if (available < PDU::Header::HEADER_SIZE)
        throw KException("datagram of " + std::to_string(available) + " bytes is shorter than a PDU header");
    // Looking through the buffer leaves the read position at the start of the header, where
    // pdu->Decode has to begin.
    const KUINT8* bytes = stream.GetBuffer().data() + stream.GetCurrentReadPosition();
    // Put together high byte first whatever the host's order: 0x00 0x2C gives 44, the size of a
    // Start/Resume PDU.
    const KUINT16 length = KUINT16((bytes[8] << 8) | bytes[9]);
    // The value above is right only for big-endian data. A little-endian stream stores 44 as 2C
    // 00, which would come out as 11264, so its length is left to the test after decoding.
    if (stream.GetNetWorkEndian() == Big_Endian && length != available)
        throw KException("PDU length field " + std::to_string(length) + " differs from the " +
                         std::to_string(available) + " bytes received");
    std::unique_ptr<PDU::Header> pdu = create(bytes[2], bytes[3]);
    pdu->Decode(stream);
    // This length was read in the stream's own order. The comparison uses the count taken before
    // Decode moved the read position.
    if (pdu->GetPDULength() != available)
        throw KException("PDU length field " + std::to_string(pdu->GetPDULength()) + " differs from the " +
                         std::to_string(available) + " bytes received");
    return pdu;
}

std::unique_ptr<PDU::Header> PDU_Factory::Decode(const KOCTET* data, std::size_t length) const
{
    // The stream takes its own copy of the data and treats it as network order.
    KDataStream stream(data, length, Big_Endian);
    return Decode(stream);
}

} // namespace UTILS
} // namespace KDIS
