// Supplies the soil columns of a new soil page from the soil profiles.
#pragma once

#include "platform/dt/SoilAttributePost.h"
#include "platform/dt/Types.h"
#include "platform/gmtl/Vec.h"
#include "utils/Grid2d.h"

#include <string>

namespace quorvis
{
namespace dt
{

class SoilProfile;

/// Each post gets the layers of the profile its soil code selects: code 0 (and any unknown code) the
/// manager's current profile, code k the k-th profile in use (SoilProfile::all).
class SoilAttributeSampler
{
public:
    virtual ~SoilAttributeSampler() = default;
    void sampleSoilAttributes(const DynamicTerrainPageIndex& index,
                              utility::Grid2d<SoilAttributePost>& posts);
    void sampleSoilAttributes(const gmtl::Vec3d& origin, float spacingX, float spacingY,
                              utility::Grid2d<SoilAttributePost>& posts);
    /// The soil code of a terrain-local point; 0 here.
    virtual unsigned getSoilCode(const gmtl::Vec3d& point);

    void setPageBreadth(float x, float y)
    {
        breadthX = x;
        breadthY = y;
    }
    /// By name; "default" when no profile of that name is in use.
    void setCurrentProfile(const std::string& name) { currentProfile = name; }

private:
    float breadthX = 4.0f;
    float breadthY = 4.0f;
    std::string currentProfile = "default";
};

} // namespace dt
} // namespace quorvis
