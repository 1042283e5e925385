// A soil page (type 211). After the common part (see Terrain_Page_PDU):
//   36 number of attributes u8, 3 pad bytes   40 maximum segment mass u32   44 maximum segment length u32
//   48 south-west corner f64 x 3   72 north-west vector f32 x 3   84 south-east vector f32 x 3
//   96 four lists, each a u32 count and its items padded to a multiple of 4 bytes: segment counts (u8, one
//      per post, row-major), segment lengths (u16, one per segment, top first), attribute values (u8, the
//      number of attributes per segment) and attribute types (u8, one per attribute).
// Decoding refuses a page whose lists do not have those sizes.
#pragma once

#include "platform/pdu/Terrain_Page_PDU.h"

#include <vector>

namespace KDIS
{
namespace PDU
{

class Soil_Attribute_Map_PDU : public Terrain_Page_PDU
{
public:
    Soil_Attribute_Map_PDU();

    KUINT8 GetNumAttributes() const { return numAttributes; }
    void SetNumAttributes(KUINT8 n) { numAttributes = n; }
    KUINT32 GetMaxSegmentMass() const { return maxSegmentMass; }
    void SetMaxSegmentMass(KUINT32 m) { maxSegmentMass = m; }
    KUINT32 GetMaxSegmentLength() const { return maxSegmentLength; }
    void SetMaxSegmentLength(KUINT32 l) { maxSegmentLength = l; }

    const std::vector<KUINT8>& GetNumSegments() const { return numSegments; }
    void SetNumSegments(const std::vector<KUINT8>& v) { numSegments = v; }
    const std::vector<KUINT16>& GetSegmentLengths() const { return segmentLengths; }
    void SetSegmentLengths(const std::vector<KUINT16>& v) { segmentLengths = v; }
    const std::vector<KUINT8>& GetAttributeValues() const { return attributeValues; }
    void SetAttributeValues(const std::vector<KUINT8>& v) { attributeValues = v; }
    const std::vector<KUINT8>& GetAttributeTypes() const { return attributeTypes; }
    void SetAttributeTypes(const std::vector<KUINT8>& v) { attributeTypes = v; }

    static constexpr KUINT16 FIXED_SIZE = 112;

protected:
    void EncodeBody(KDataStream& stream) const override;
    void DecodeBody(KDataStream& stream, std::size_t bodyLength) override;

private:
    KUINT8 numAttributes = 0;
    KUINT32 maxSegmentMass = 0;
    KUINT32 maxSegmentLength = 0;
    std::vector<KUINT8> numSegments;
    std::vector<KUINT16> segmentLengths;
    std::vector<KUINT8> attributeValues;
    std::vector<KUINT8> attributeTypes;
};

} // namespace PDU
} // namespace KDIS
