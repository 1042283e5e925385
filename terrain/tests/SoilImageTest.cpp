// What the soil pages paint into their block images, by draw mode, and where.
#include "terrain/tests/SoilPageFixture.h"

#include "terrain/ImageUpdater.h"

#include <array>

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

const dt::DynamicTerrainPageIndex PAGE(2, 3);
constexpr int UNCHANGED = -1;
constexpr uint8_t UNTOUCHED = SoilAttributeMapImage::INITIAL_BYTE;

/// A layer whose wet mass over a post of `area` is `kilograms`.
dt::SoilAttributeSegment layerOfMass(float kilograms, float area)
{
    dt::SoilAttributeSegment soil = layer(0.2f, 0.3f, 0.5f, 1.0f, 0.5f, 0.5f);
    soil.setLength(kilograms / (soil.getBulkWetDensity() * area));
    soil.setPostArea(area);
    return soil;
}

class SoilImageTest : public SoilPageTest
{
protected:
    /// A fresh page in fresh images (every byte 179).
    dt::SoilAttributeMap& freshPage()
    {
        dt::DynamicTerrainManager::instance()->clear();
        return *soil->getOrCreateSoilAttributeMap(PAGE);
    }
    void repaint()
    {
        soil->updateAttributeImage(PAGE);
        soil->updateWaterImage(PAGE);
    }
    std::array<int, 4> attributeBytes(uint32_t c, uint32_t r)
    {
        return bytes(pixel(*soil->getAttributeImage(PAGE), PAGE, c, r));
    }
    std::array<int, 4> waterBytes(uint32_t c, uint32_t r)
    {
        return bytes(pixel(*soil->getWaterImage(PAGE), PAGE, c, r));
    }
    static std::array<int, 4> bytes(const uint8_t* p) { return {p[0], p[1], p[2], p[3]}; }
};

// Which image and which bytes each draw mode repaints, over one post of known soil: clay 0.2, silt 0.3,
// sand 0.5, half saturated, compaction 0.5, 0.4 frozen, 250 kg over the post.
TEST_F(SoilImageTest, EachDrawModeRepaintsItsImageAndBytes)
{
    auto u = [](int v) { return v == UNCHANGED ? int(UNTOUCHED) : v; };
    struct Row
    {
        SoilDrawMode::Mode mode;
        std::array<int, 4> attribute; // expected bytes, UNCHANGED for 179
        std::array<int, 2> water;     // expected R, G of the water image
    };
    const dt::SoilAttributeSegment probe = []
    {
        dt::SoilAttributeSegment s = layerOfMass(250.0f, 0.0625f);
        s.setFrozenPercentage(0.4f);
        return s;
    }();
    const int alpha = int(probe.getWaterVolumePercentage() * 255.0f);
    const int porosity = int(probe.getPorosity() * 255.0f);
    const int density = int(255.0f - 255.0f * std::min(1.0f, probe.getBulkWetDensity() * 0.0005f));
    const int cohesion = int(255.0f - 255.0f * std::min(1.0f, probe.getCohesion() * 0.0028f));
    const Row rows[] = {
        {SoilDrawMode::Regular, {51, 76, 127, alpha}, {102, 0}},
        {SoilDrawMode::RegularWithoutWater, {51, 76, 127, alpha}, {UNCHANGED, UNCHANGED}},
        {SoilDrawMode::Mass, {127, UNCHANGED, UNCHANGED, UNCHANGED}, {UNCHANGED, UNCHANGED}},
        {SoilDrawMode::BulkDensity, {density, UNCHANGED, UNCHANGED, UNCHANGED}, {UNCHANGED, UNCHANGED}},
        {SoilDrawMode::CompactOrLoose, {0, UNCHANGED, UNCHANGED, UNCHANGED}, {UNCHANGED, UNCHANGED}},
        {SoilDrawMode::DegreeOfCompaction, {127, UNCHANGED, UNCHANGED, UNCHANGED}, {UNCHANGED, UNCHANGED}},
        {SoilDrawMode::Porosity, {porosity, UNCHANGED, UNCHANGED, UNCHANGED}, {UNCHANGED, UNCHANGED}},
        {SoilDrawMode::Cohesion, {cohesion, UNCHANGED, UNCHANGED, UNCHANGED}, {UNCHANGED, UNCHANGED}},
        {SoilDrawMode::FrozenPercentage, {UNCHANGED, UNCHANGED, UNCHANGED, UNCHANGED}, {102, UNCHANGED}},
    };
    // The values are meant to be strictly inside the byte range, and the soil is compact.
    ASSERT_TRUE(probe.isCompact());
    ASSERT_GT(density, 0);
    ASSERT_LT(cohesion, 255);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "mode " << int(row.mode));
        dt::SoilAttributeMap& page = freshPage();
        setPost(page, 4, 7, {probe});
        soil->setSoilDrawMode(row.mode);
        repaint();
        EXPECT_EQ(attributeBytes(4, 7), (std::array<int, 4>{u(row.attribute[0]), u(row.attribute[1]),
                                                            u(row.attribute[2]), u(row.attribute[3])}));
        EXPECT_EQ(waterBytes(4, 7),
                  (std::array<int, 4>{u(row.water[0]), u(row.water[1]), UNTOUCHED, UNTOUCHED}));
        EXPECT_EQ(soil->getPendingAttributeBlocks().size(), 1u) << "the block is marked even when unchanged";
        EXPECT_FALSE(page.getAttributesChanged());
        EXPECT_FALSE(page.getWaterChanged());
    }
}

TEST_F(SoilImageTest, ValuesOfMassBareGroundAndWaterOverSoil)
{
    dt::SoilAttributeMap& page = freshPage();
    const float area = page.getSpacingX() * page.getSpacingY();
    setPost(page, 0, 0, {layerOfMass(600.0f, area)});
    setPost(page, 1, 0, {layerOfMass(250.0f, area)});
    setPost(page, 2, 0, {});
    setPost(page, 3, 0, {dt::SoilAttributeSegment::water(0.3f), layer(0.6f, 0.3f, 0.1f, 1.0f)});
    setPost(page, 4, 0, {dt::SoilAttributeSegment::water(5.0f)});

    soil->setSoilDrawMode(SoilDrawMode::Mass);
    soil->updateAttributeImage(PAGE);
    EXPECT_EQ(attributeBytes(0, 0)[0], 0) << "600 kg clamps to 0";
    EXPECT_EQ(attributeBytes(1, 0)[0], 127) << "255 - 127.5, truncated";
    EXPECT_EQ(attributeBytes(2, 0)[0], 0) << "a post without layers";

    soil->setSoilDrawMode(SoilDrawMode::Regular);
    repaint();
    EXPECT_EQ(attributeBytes(2, 0), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(waterBytes(2, 0), (std::array<int, 4>{0, 0, UNTOUCHED, UNTOUCHED}));
    // The soil under the water, with the water's share as alpha; the water depth of 0.3 m on the water
    // image's green byte.
    EXPECT_EQ(attributeBytes(3, 0), (std::array<int, 4>{153, 76, 25, 255}));
    EXPECT_EQ(waterBytes(3, 0)[1], 38);
    // Water alone shows itself; 5 m of water clamps to 255 rather than wrapping.
    EXPECT_EQ(attributeBytes(4, 0)[3], 255);
    EXPECT_EQ(waterBytes(4, 0)[1], 255);
}

TEST_F(SoilImageTest, PagePaintsOnlyItsOwnRectangle)
{
    freshPage();
    repaint();
    SoilAttributeMapImage& image = *soil->getAttributeImage(PAGE);
    uint32_t x0 = 0, y0 = 0;
    soil->getImageOffset(PAGE, x0, y0);
    const uint32_t columns = soil->getNumColumns(), rows = soil->getNumRows();
    EXPECT_EQ(x0, 2 * columns);
    EXPECT_EQ(y0, 3 * rows);
    std::size_t inside = 0, outsideChanged = 0, insideUntouched = 0;
    for (uint32_t y = 0; y < image.getImageHeight(); ++y)
        for (uint32_t x = 0; x < image.getImageWidth(); ++x)
        {
            const uint8_t* p = image.getImageData() + (std::size_t(y) * image.getImageWidth() + x) * 4;
            const bool untouched =
                p[0] == UNTOUCHED && p[1] == UNTOUCHED && p[2] == UNTOUCHED && p[3] == UNTOUCHED;
            if (x >= x0 && x < x0 + columns && y >= y0 && y < y0 + rows)
            {
                ++inside;
                insideUntouched += untouched;
            }
            else
                outsideChanged += !untouched;
        }
    EXPECT_EQ(inside, std::size_t(columns) * rows);
    EXPECT_EQ(insideUntouched, 0u);
    EXPECT_EQ(outsideChanged, 0u);
}

// The water image shows the water depth that ground clamping takes off when asked to.
TEST_F(SoilImageTest, WaterImageAndGroundClampShareTheWaterDepth)
{
    dt::SoilAttributeMap& page = freshPage();
    heightPage(PAGE);
    setPost(page, 8, 8, {dt::SoilAttributeSegment::water(0.6f), layer(0.3f, 0.3f, 0.4f, 2.0f)});
    soil->updateWaterImage(PAGE);
    EXPECT_EQ(waterBytes(8, 8)[1], int(255.0f * 0.6f * 0.5f));

    const gmtl::Vec3d post = page.gridCoordToTerrainLocal(8, 8, 100.0);
    gmtl::Vec3d dry = post, wet = post;
    ASSERT_TRUE(terrain->groundClamp(dry, true, nullptr, true, false));
    ASSERT_TRUE(terrain->groundClamp(wet, true, nullptr, true, true));
    EXPECT_NEAR(dry[2] - wet[2], page.getWaterHeightDelta(8, 8), 1e-6);
    EXPECT_NEAR(dry[2] - wet[2], 0.6, 1e-6);
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
