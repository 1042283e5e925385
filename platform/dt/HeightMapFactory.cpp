/*
 * Makes plain height pages and holds each under its own address, so the raw pointer handed out is
 * enough to find and delete it.
 */
#include "platform/dt/HeightMapFactory.h"

#include "platform/dt/HeightMap.h"

namespace quorvis
{
namespace dt
{

HeightMap* HeightMapFactory::createHeightMap(const DynamicTerrainPageIndex& index, float spacingX,
                                             float spacingY, const utility::Grid2d<float>& heights)
{
    auto page = std::make_unique<HeightMap>(index, spacingX, spacingY, heights);
    HeightMap* raw = page.get();
    // The map's destruction deletes pages not yet released.
    owned.emplace(raw, std::move(page));
    return raw;
}

HeightMapFactory::~HeightMapFactory() = default;

void HeightMapFactory::releaseHeightMap(HeightMap* page)
{
    owned.erase(page);
}

} // namespace dt
} // namespace quorvis
