// The 8-bit attribute codes of soil layers in page records.
#pragma once

#include "platform/dt/SoilAttributeSegment.h"

#include <cstdint>
#include <vector>

namespace quorvis
{
namespace dt
{

/// Attribute types of a soil page record; a layer carries one value per type, in the order of the
/// page's type list. Types a reader does not know are skipped.
struct SoilAttributeType
{
    enum Enum : uint8_t
    {
        /// Clay share in the high nibble, silt share in the low nibble, each 0..15 for 0..1.
        TEXTURE = 0,
        /// Degree of saturation, 0..255 for 0..1.
        SATURATION = 1,
        /// Degree of compaction in bits 4-7 (0..15), frozen share in bits 1-3 (0..7), bit 0 set for water.
        STATE = 2,
        /// Clay share, 0..255 for 0..1 (finer than TEXTURE).
        CLAY = 3,
        /// Silt share, 0..255 for 0..1.
        SILT = 4,
    };
};

namespace SoilAttributeCodec
{
/// The type list of a page with `count` attributes: 3 or more start TEXTURE, SATURATION, STATE; two more
/// add CLAY and SILT; any further ones repeat SATURATION.
std::vector<uint8_t> typesFor(unsigned count);
uint8_t encode(const SoilAttributeSegment& segment, uint8_t type);
/// A layer of the given length from its codes (types and values side by side).
SoilAttributeSegment decode(const uint8_t* types, const uint8_t* values, unsigned count, float length);
} // namespace SoilAttributeCodec

} // namespace dt
} // namespace quorvis
