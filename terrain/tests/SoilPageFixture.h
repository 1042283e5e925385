// Shared set-up of the soil page tests: soil attributes on, the terrain's height pages, and hand-made soil
// columns.
#pragma once

#include "platform/dt/SoilAttributeMap.h"
#include "terrain/OsgHeightMap.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/OsgSoilAttributeMapManager.h"
#include "terrain/SoilAttributeMapImage.h"
#include "terrain/tests/TerrainFixture.h"

namespace quorvis
{
namespace terrain
{
namespace test
{

class SoilPageTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        soil = terrain->getSoilAttributeMapManager();
        heights = terrain->getHeightMapManager();
        soil->setAttributesEnabled(true);
    }
    void TearDown() override
    {
        TerrainTest::TearDown();
        soil->setAttributesEnabled(false);
        soil->setSoilDrawMode(SoilDrawMode::Regular);
        soil->setSqrtNumPagesPerImage(32);
    }

    /// The height page at the index, made when missing.
    OsgHeightMap* heightPage(const dt::DynamicTerrainPageIndex& index)
    {
        return dynamic_cast<OsgHeightMap*>(heights->getOrCreateHeightMap(index));
    }

    /// The four bytes of post (c, r) of a page in an image.
    const uint8_t* pixel(SoilAttributeMapImage& image, const dt::DynamicTerrainPageIndex& index, uint32_t c,
                         uint32_t r) const
    {
        uint32_t x = 0, y = 0;
        soil->getImageOffset(index, x, y);
        return image.getImageData() + (std::size_t(y + r) * image.getImageWidth() + x + c) * 4;
    }

    OsgSoilAttributeMapManager* soil = nullptr;
    OsgHeightMapManager* heights = nullptr;
};

/// A soil layer of `length` metres.
inline dt::SoilAttributeSegment layer(float clay, float silt, float sand, float length,
                                      float saturation = 0.5f, float compaction = 0.5f)
{
    return dt::SoilAttributeSegment(clay, silt, sand, saturation, compaction, length);
}

/// A post of the given layers, top first, over the page's post area.
inline void setPost(dt::SoilAttributeMap& page, uint32_t c, uint32_t r,
                    std::initializer_list<dt::SoilAttributeSegment> layers)
{
    dt::SoilAttributePost& post = page.getPost(c, r);
    post.clear();
    for (const dt::SoilAttributeSegment& segment : layers)
        post.addSegmentToBottom(segment);
    post.setPostArea(page.getSpacingX() * page.getSpacingY());
}

} // namespace test
} // namespace terrain
} // namespace quorvis
