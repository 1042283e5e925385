// What the soil attribute image of the terrain shows.
#pragma once

namespace quorvis
{
namespace terrain
{

struct SoilDrawMode
{
    /// The attribute image (unit 8) and the water image (unit 9) each mode repaints; a mode that does not
    /// name an image leaves it as it is.
    enum Mode
    {
        Regular = 0,             ///< texture and water share; water image: frozen share and standing water
        RegularWithoutWater = 1, ///< texture and water share; water image unchanged
        Mass = 2,                ///< one byte: wet mass of the top layer
        BulkDensity = 3,         ///< one byte: bulk wet density of the top layer
        CompactOrLoose = 4,      ///< one byte: 0 compact, 255 loose
        DegreeOfCompaction = 5,  ///< one byte: degree of compaction of the top layer
        Porosity = 6,            ///< one byte: porosity of the top layer
        Cohesion = 7,            ///< one byte: cohesion of the top layer
        FrozenPercentage = 8     ///< attribute image unchanged; water image: one byte, frozen share
    };
};

} // namespace terrain
} // namespace quorvis
