// Terrain pages as terrain-page PDUs and back, with geocentric corners: what the state file stores.
#pragma once

namespace KDIS
{
namespace PDU
{
class Scaled_Height_Map_PDU;
class Soil_Attribute_Map_PDU;
} // namespace PDU
} // namespace KDIS

namespace quorvis
{
namespace dt
{
class HeightMap;
class HeightMapManager;
class SoilAttributeMap;
class SoilAttributeMapManager;
} // namespace dt

namespace terrain
{

/// The page's record where it differs from the loaded terrain; false when there is nothing to store.
bool makeHeightPagePdu(const dt::HeightMap& page, KDIS::PDU::Scaled_Height_Map_PDU& pdu);
bool makeSoilPagePdu(const dt::SoilAttributeMap& page, KDIS::PDU::Soil_Attribute_Map_PDU& pdu);

/// Applies a record as a received page (creating the pages it covers).
void applyHeightPagePdu(dt::HeightMapManager& manager, const KDIS::PDU::Scaled_Height_Map_PDU& pdu);
void applySoilPagePdu(dt::SoilAttributeMapManager& manager, const KDIS::PDU::Soil_Attribute_Map_PDU& pdu);

} // namespace terrain
} // namespace quorvis
