// Shared set-up of the soil page tests: soil attributes on, height pages that are scene nodes (as the
// drawn height pages are), and hand-made soil columns.
#pragma once

#include "platform/dt/HeightMap.h"
#include "platform/dt/HeightMapFactory.h"
#include "platform/dt/SoilAttributeMap.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/OsgSoilAttributeMapManager.h"
#include "terrain/SoilAttributeMapImage.h"
#include "terrain/tests/TerrainFixture.h"

#include <osg/Geode>

#include <map>

namespace quorvis
{
namespace terrain
{
namespace test
{

/// A height page that carries a state set, like the drawn pages.
class NodeHeightPage : public osg::Geode, public dt::HeightMap
{
public:
    NodeHeightPage(const dt::DynamicTerrainPageIndex& index, float spacingX, float spacingY,
                   const utility::Grid2d<float>& heights)
        : dt::HeightMap(index, spacingX, spacingY, heights)
    {
    }
};

/// Makes NodeHeightPages and holds them while the height manager has them.
class NodeHeightPageFactory : public dt::HeightMapFactory
{
public:
    dt::HeightMap* createHeightMap(const dt::DynamicTerrainPageIndex& index, float spacingX, float spacingY,
                                   const utility::Grid2d<float>& heights) override
    {
        osg::ref_ptr<NodeHeightPage> page = new NodeHeightPage(index, spacingX, spacingY, heights);
        pages[page.get()] = page;
        return page.get();
    }
    void releaseHeightMap(dt::HeightMap* page) override { pages.erase(page); }

private:
    std::map<dt::HeightMap*, osg::ref_ptr<NodeHeightPage>> pages;
};

class SoilPageTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        soil = terrain->getSoilAttributeMapManager();
        heights = terrain->getHeightMapManager();
        soil->setAttributesEnabled(true);
        heights->setHeightMapFactory(&heightPages);
    }
    void TearDown() override
    {
        TerrainTest::TearDown();
        heights->setHeightMapFactory(heights->getHeightMapGroup().get());
        soil->setAttributesEnabled(false);
        soil->setSoilDrawMode(SoilDrawMode::Regular);
        soil->setSqrtNumPagesPerImage(32);
    }

    /// The height page at the index, made when missing.
    NodeHeightPage* heightPage(const dt::DynamicTerrainPageIndex& index)
    {
        return dynamic_cast<NodeHeightPage*>(heights->getOrCreateHeightMap(index));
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
    NodeHeightPageFactory heightPages;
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
