// What the test plug-ins record of the calls the terrain manager makes, for the plug-in tests.
#pragma once

#include "terrain/plugin/TerrainReasoningPlugin.h"

#include <string>
#include <vector>

namespace quorvis
{
namespace terrain
{
namespace test
{

class ProbeTerrainPlugin : public plugin::TerrainReasoningPlugin
{
public:
    /// One onHeightMapUpdated call.
    struct PageUpdate
    {
        gmtl::Vec3d southWest, northWest, southEast;
        std::array<uint32_t, 2> dimensions;
        std::vector<float> heights;
    };
    /// One getTerrainHeight call.
    struct HeightQuery
    {
        gmtl::Vec3d point;
        bool terrainOnly;
    };

    /// getTerrainHeight answers `knows`, with `height` when it knows.
    virtual void setAnswer(bool knows, double height) = 0;
    virtual const std::vector<std::string>& getInits() const = 0;
    virtual const std::vector<HeightQuery>& getQueries() const = 0;
    virtual const std::vector<PageUpdate>& getUpdates() const = 0;
};

} // namespace test
} // namespace terrain
} // namespace quorvis
