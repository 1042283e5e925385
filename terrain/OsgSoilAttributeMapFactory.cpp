/*
 * Makes soil pages and keeps each in a map keyed by its own address, so the pointer handed out is
 * also the handle that releases it.
 */
#include "terrain/OsgSoilAttributeMapFactory.h"

#include "terrain/OsgSoilAttributeMap.h"

namespace quorvis
{
namespace terrain
{

OsgSoilAttributeMapFactory::~OsgSoilAttributeMapFactory() = default;

dt::SoilAttributeMap*
OsgSoilAttributeMapFactory::createSoilAttributeMap(const dt::DynamicTerrainPageIndex& index, float spacingX,
                                                   float spacingY,
                                                   const utility::Grid2d<dt::SoilAttributePost>& posts)
{
    std::unique_ptr<OsgSoilAttributeMap> page(
        new OsgSoilAttributeMap(index, spacingX, spacingY, getNumAttributes(), createAttributeTypeEnums(),
                                float(getMaxSegments()), posts));
    // Take the address before the move, which leaves page empty.
    dt::SoilAttributeMap* raw = page.get();
    pages.emplace(raw, std::move(page));
    return raw;
}

void OsgSoilAttributeMapFactory::releaseSoilAttributeMap(dt::SoilAttributeMap* page)
{
    // erase returns how many entries it removed, so 0 marks a page made elsewhere.
    if (!pages.erase(page))
        dt::SoilAttributeMapFactory::releaseSoilAttributeMap(page);
}

} // namespace terrain
} // namespace quorvis
