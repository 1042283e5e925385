// A height page (type 210). After the common part (see Terrain_Page_PDU):
//   36 scale f32   40 south-west corner f64 x 3   64 north-west vector f32 x 3   76 south-east vector f32 x 3
//   88 number of heights u32   92 heights u16 each, padded to a multiple of 4 bytes.
// Decoding refuses a page whose number of heights is not rows x columns.
#pragma once

#include "platform/pdu/Terrain_Page_PDU.h"

#include <vector>

namespace KDIS
{
namespace PDU
{

class Scaled_Height_Map_PDU : public Terrain_Page_PDU
{
public:
    Scaled_Height_Map_PDU();

    KFLOAT32 GetScale() const { return scale; }
    void SetScale(KFLOAT32 s) { scale = s; }
    // Row-major scaled heights.
    const std::vector<KUINT16>& GetHeights() const { return heights; }
    void SetHeights(const std::vector<KUINT16>& h) { heights = h; }

    static constexpr KUINT16 FIXED_SIZE = 92;

protected:
    void EncodeBody(KDataStream& stream) const override;
    void DecodeBody(KDataStream& stream, std::size_t bodyLength) override;

private:
    KFLOAT32 scale = 0;
    std::vector<KUINT16> heights;
};

} // namespace PDU
} // namespace KDIS
