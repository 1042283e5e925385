/*
 * Makes soil pages from sampled posts and keeps each one alive in a map keyed by its own address
 * until it is released.
 */
#include "platform/dt/SoilAttributeMapFactory.h"

#include "platform/dt/SoilAttributeCodec.h"
#include "platform/dt/SoilAttributeMap.h"

namespace quorvis
{
namespace dt
{

// Defined here because destroying the owned pages needs the complete SoilAttributeMap type.
SoilAttributeMapFactory::~SoilAttributeMapFactory() = default;

SoilAttributeMap*
SoilAttributeMapFactory::createSoilAttributeMap(const DynamicTerrainPageIndex& index, float spacingX,
                                                float spacingY,
                                                const utility::Grid2d<SoilAttributePost>& posts)
{
    auto page = std::make_unique<SoilAttributeMap>(index, spacingX, spacingY, getNumAttributes(),
                                                   createAttributeTypeEnums(), float(maxSegments), posts);
    // The address is read first, since the move leaves `page` null.
    SoilAttributeMap* raw = page.get();
    owned.emplace(raw, std::move(page));
    return raw;
}

std::vector<uint8_t> SoilAttributeMapFactory::createAttributeTypeEnums()
{
    return SoilAttributeCodec::typesFor(getNumAttributes());
}

void SoilAttributeMapFactory::releaseSoilAttributeMap(SoilAttributeMap* page)
{
    // Erasing the entry deletes the page; an address the map does not hold is ignored.
    owned.erase(page);
}

} // namespace dt
} // namespace quorvis
