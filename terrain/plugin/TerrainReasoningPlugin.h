// Interface of the terrain-reasoning plug-ins: outside code that can answer ground heights.
#pragma once

#include "platform/gmtl/Vec.h"

#include <QtPlugin>

#include <array>
#include <string>
#include <vector>

namespace quorvis
{
namespace terrain
{
namespace plugin
{

/// Plug-in objects belong to Qt's plug-in loader; the system never deletes them.
class TerrainReasoningPlugin
{
public:
    virtual ~TerrainReasoningPlugin() = default;
    /// True, with height the ground height (terrain-local metres) under the point, when the plug-in knows
    /// it; terrainOnly asks for the ground without objects standing on it.
    virtual bool getTerrainHeight(const gmtl::Vec3d& point, double& height, bool terrainOnly) = 0;
    /// Not called by the system.
    virtual void reset() = 0;
    /// A changed height page: its terrain-local south-west, north-west and south-east corners, its posts
    /// (columns, rows) and its heights, row-major.
    virtual void onHeightMapUpdated(const gmtl::Vec3d& southWest, const gmtl::Vec3d& northWest,
                                    const gmtl::Vec3d& southEast, const std::array<uint32_t, 2>& dimensions,
                                    const std::vector<float>& heights) = 0;
    /// Called once after loading with "plugins/" + name + ".xml"; false when the plug-in cannot work.
    virtual bool init(const std::string& configFile) = 0;
    virtual std::string getName() = 0;
};

} // namespace plugin
} // namespace terrain
} // namespace quorvis

Q_DECLARE_INTERFACE(quorvis::terrain::plugin::TerrainReasoningPlugin,
                    "quorvis::terrain::plugin::TerrainReasoningPlugin")
