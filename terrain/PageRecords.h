// Soil pages as soil-attribute-map PDUs and back, with geocentric corners.
#pragma once

namespace KDIS
{
namespace PDU
{
class Soil_Attribute_Map_PDU;
} // namespace PDU
} // namespace KDIS

namespace quorvis
{
namespace dt
{
class SoilAttributeMap;
class SoilAttributeMapManager;
} // namespace dt

namespace terrain
{

/// The page's record where it differs from the loaded terrain; false when there is nothing to store.
bool makeSoilPagePdu(const dt::SoilAttributeMap& page, KDIS::PDU::Soil_Attribute_Map_PDU& pdu);

/// Applies a record as a received page (creating the pages it covers).
void applySoilPagePdu(dt::SoilAttributeMapManager& manager, const KDIS::PDU::Soil_Attribute_Map_PDU& pdu);

} // namespace terrain
} // namespace quorvis
