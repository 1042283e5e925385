// Painters of one soil post into the pixel of a block image: one per thing the soil images can show.
#pragma once

#include "terrain/SoilDrawMode.h"

#include <cstddef>
#include <cstdint>

namespace quorvis
{
namespace dt
{
class SoilAttributeMap;
}

namespace terrain
{

/// Writes the bytes it owns of the post's pixel at `offset` in `image`, from the post's top layer; a post
/// without layers gets 0 in each of them. Every value is clamped to 0..255 before it is truncated to a
/// byte. Values are read in the data model's units: fractions 0..1, masses in kg over the post, densities
/// in kg/m^3, cohesion in kPa, water depth in metres.
class ImageUpdater
{
public:
    virtual ~ImageUpdater() = default;
    virtual void update(const dt::SoilAttributeMap& page, uint32_t column, uint32_t row, std::size_t offset,
                        uint8_t* image) const = 0;

    /// The painter of the attribute image in a draw mode, or null when the mode leaves it unchanged.
    static const ImageUpdater* forAttributeImage(SoilDrawMode::Mode mode);
    /// The painter of the water image in a draw mode, or null when the mode leaves it unchanged.
    static const ImageUpdater* forWaterImage(SoilDrawMode::Mode mode);
};

/// R, G, B: clay, silt and sand shares of the top layer (of the one below when the top is water); A: the
/// top layer's water share of its volume.
class RegularSoilAttributeImageUpdater : public ImageUpdater
{
public:
    void update(const dt::SoilAttributeMap& page, uint32_t column, uint32_t row, std::size_t offset,
                uint8_t* image) const override;
};

/// R: 255 - 255 x clamp(wet mass x 0.002, 0, 1), so 500 kg and more give 0.
class MassSoilAttributeImageUpdater : public ImageUpdater
{
public:
    void update(const dt::SoilAttributeMap& page, uint32_t column, uint32_t row, std::size_t offset,
                uint8_t* image) const override;
};

/// R: 255 - 255 x clamp(bulk wet density x 0.0005, 0, 1), so 2000 kg/m^3 and more give 0.
class BulkDensitySoilAttributeImageUpdater : public ImageUpdater
{
public:
    void update(const dt::SoilAttributeMap& page, uint32_t column, uint32_t row, std::size_t offset,
                uint8_t* image) const override;
};

/// R: 0 for compact soil, else 255.
class CompactOrLooseSoilAttributeImageUpdater : public ImageUpdater
{
public:
    void update(const dt::SoilAttributeMap& page, uint32_t column, uint32_t row, std::size_t offset,
                uint8_t* image) const override;
};

/// R: 255 - degree of compaction x 255.
class DegreeOfCompactionSoilAttributeImageUpdater : public ImageUpdater
{
public:
    void update(const dt::SoilAttributeMap& page, uint32_t column, uint32_t row, std::size_t offset,
                uint8_t* image) const override;
};

/// R: porosity x 255.
class PorositySoilAttributeImageUpdater : public ImageUpdater
{
public:
    void update(const dt::SoilAttributeMap& page, uint32_t column, uint32_t row, std::size_t offset,
                uint8_t* image) const override;
};

/// R: 255 - 255 x clamp(cohesion in kPa x 0.0028, 0, 1).
class CohesionSoilAttributeImageUpdater : public ImageUpdater
{
public:
    void update(const dt::SoilAttributeMap& page, uint32_t column, uint32_t row, std::size_t offset,
                uint8_t* image) const override;
};

/// R: frozen share x 255; G: 255 x clamp(depth of standing water in metres x 0.5, 0, 1), the depth that
/// ground clamping subtracts when asked to.
class WaterImageUpdater : public ImageUpdater
{
public:
    void update(const dt::SoilAttributeMap& page, uint32_t column, uint32_t row, std::size_t offset,
                uint8_t* image) const override;
};

/// R: frozen share x 255.
class FrozenPercentageImageUpdater : public ImageUpdater
{
public:
    void update(const dt::SoilAttributeMap& page, uint32_t column, uint32_t row, std::size_t offset,
                uint8_t* image) const override;
};

} // namespace terrain
} // namespace quorvis
