/*
 * Fills a grid of posts with fresh soil columns, choosing a profile for each post by its soil
 * code. The page overload turns a page index and the breadths into an origin and spacings, then
 * hands over to the point overload, which asks the virtual getSoilCode at each post.
 */
#include "platform/dt/SoilAttributeSampler.h"

#include "platform/dt/SoilProfile.h"

#include <algorithm>

namespace quorvis
{
namespace dt
{

void SoilAttributeSampler::sampleSoilAttributes(const DynamicTerrainPageIndex& index,
                                                utility::Grid2d<SoilAttributePost>& posts)
{
    // Posts span the page edge to edge, so 5 columns over 4 m lie 1 m apart; the minimum of 2
    // keeps the divisors from being 0.
    const uint32_t columns = std::max<uint32_t>(posts.getNumColumns(), 2);
    const uint32_t rows = std::max<uint32_t>(posts.getNumRows(), 2);
    const gmtl::Vec3d origin(double(index.x) * breadthX, double(index.y) * breadthY, 0.0);
    sampleSoilAttributes(origin, breadthX / float(columns - 1), breadthY / float(rows - 1), posts);
}

void SoilAttributeSampler::sampleSoilAttributes(const gmtl::Vec3d& origin, float spacingX, float spacingY,
                                                utility::Grid2d<SoilAttributePost>& posts)
{
    const std::vector<SoilProfile>& profiles = SoilProfile::all();
    const SoilProfile* current = SoilProfile::find(currentProfile);
    const SoilProfile* fallback = current ? current : &profiles.front();
    for (uint32_t r = 0; r < posts.getNumRows(); ++r)
        for (uint32_t c = 0; c < posts.getNumColumns(); ++c)
        {
            const unsigned code =
                getSoilCode(origin + gmtl::Vec3d(c * double(spacingX), r * double(spacingY), 0.0));
            // Codes count from 1, so code 1 takes profiles[0]; 0 or a code past the end takes the
            // fallback.
            const SoilProfile* profile =
                code >= 1 && code <= profiles.size() ? &profiles[code - 1] : fallback;
            posts(c, r) = profile->makePost();
        }
}

unsigned SoilAttributeSampler::getSoilCode(const gmtl::Vec3d&)
{
    return 0;
}

} // namespace dt
} // namespace quorvis
