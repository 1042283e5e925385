// Height pages: change marks, commits, height deltas, elevation images, decal images and page records.
#include "dynamics/testing/FakeHeightFieldBody.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/pdu/DIS_Logger_Playback.h"
#include "platform/pdu/DIS_Logger_Record.h"
#include "platform/pdu/PDU_Factory.h"
#include "platform/pdu/Scaled_Height_Map_PDU.h"
#include "terrain/HeightMapGroup.h"
#include "terrain/tests/HeightFixture.h"

#include <osg/Texture2D>
#include <osgUtil/UpdateVisitor>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

using Buffer = TextureUpdater::Buffer;

// Each test takes fresh pages from the fixture, changes posts through setHeight or directly in the
// height grid, and then checks one stage of what follows. That may be the texture buffers at once,
// the drawn field and physics range after commitGrid, the OSG textures after an update traversal,
// or an image or record read back from disk. A page here is 17 by 17 posts, numbered 0 to 16 as
// column, then row, and the ground the tests start from has height 0.
class HeightPageTest : public HeightTest
{
};

// One value to look up in a page's texture buffers after a case has made its change; column comes
// before row, as in setHeight.
struct Expected
{
    Buffer buffer;
    uint32_t column, row;
    float value;
};

// Table-driven: a case applies its change to a page of its own and then compares single buffer
// values. A changed post gets mark 1.0 and its eight neighbours 0.5, while a post two steps away
// stays 0. Depth is half the lowering in these cases (2 m gives 1.0, 1 m gives 0.5), and a raised
// post puts its gain of 0.3 into loose soil instead.
TEST_F(HeightPageTest, SetHeightMarksThePostItsNeighboursDepthAndLooseSoil)
{
    // Tolerance passed to setHeight. The case that sets 0.00005 stays below it, so that call
    // counts as no change.
    const float t = 0.0001f;
    const struct
    {
        const char* name;
        std::function<void(OsgHeightMap&)> change;
        std::vector<Expected> expected;
    } cases[] = {
        {"lowered by 2",
         [&](OsgHeightMap& p) { p.setHeight(8, 8, -2.0f, true, false, t); },
         {{TextureUpdater::MARKS, 8, 8, 1.0f},
          {TextureUpdater::MARKS, 7, 7, 0.5f},
          {TextureUpdater::MARKS, 9, 8, 0.5f},
          {TextureUpdater::MARKS, 8, 9, 0.5f},
          {TextureUpdater::MARKS, 10, 8, 0.0f},
          {TextureUpdater::DEPTH, 8, 8, 1.0f},
          {TextureUpdater::DEPTH, 7, 7, 0.0f}}},
        {"raised above the loaded height",
         [&](OsgHeightMap& p) { p.setHeight(8, 8, 0.3f, true, false, t); },
         {{TextureUpdater::MARKS, 8, 8, 1.0f},
          {TextureUpdater::DEPTH, 8, 8, 0.0f},
          {TextureUpdater::LOOSE_SOIL, 8, 8, 0.3f}}},
        {"changed twice",
         [&](OsgHeightMap& p)
         {
             // Two steps on one post: a depth taken from the last step alone would be 0.25. The
             // expected 0.5 shows that depth follows the whole drop of 1 m from the loaded height.
             p.setHeight(8, 8, -0.5f, true, false, t);
             p.setHeight(8, 8, -1.0f, true, false, t);
         },
         {{TextureUpdater::MARKS, 8, 8, 1.0f}, {TextureUpdater::DEPTH, 8, 8, 0.5f}}},
        {"a neighbour already at 1.0 stays",
         [&](OsgHeightMap& p)
         {
             // The second call makes (8, 8) a neighbour and (9, 8) a changed post. A neighbour's
             // 0.5 must not lower the 1.0 already at (8, 8), while the 0.5 that (9, 8) got from
             // the first call must rise to 1.0.
             p.setHeight(8, 8, -0.5f, true, false, t);
             p.setHeight(9, 8, -0.5f, true, false, t);
         },
         {{TextureUpdater::MARKS, 8, 8, 1.0f},
          {TextureUpdater::MARKS, 9, 8, 1.0f},
          {TextureUpdater::MARKS, 10, 8, 0.5f}}},
        {"a corner post marks only neighbours inside the page",
         [&](OsgHeightMap& p) { p.setHeight(0, 0, -0.5f, true, false, t); },
         {{TextureUpdater::MARKS, 0, 0, 1.0f},
          {TextureUpdater::MARKS, 1, 0, 0.5f},
          {TextureUpdater::MARKS, 0, 1, 0.5f},
          {TextureUpdater::MARKS, 1, 1, 0.5f}}},
        {"within the tolerance nothing is marked",
         [&](OsgHeightMap& p) { p.setHeight(8, 8, 0.00005f, true, false, t); },
         {{TextureUpdater::MARKS, 8, 8, 0.0f}, {TextureUpdater::MARKS, 7, 8, 0.0f}}},
        {"the update flag marks an unchanged post",
         [&](OsgHeightMap& p) { p.setHeight(8, 8, 0.0f, true, true, t); },
         {{TextureUpdater::MARKS, 8, 8, 1.0f}, {TextureUpdater::MARKS, 8, 7, 0.5f}}},
    };
    // Moves on one page per case, from (0, 0) to (6, 0), so marks left by one case cannot satisfy
    // or spoil the next.
    int x = 0;
    for (const auto& c : cases)
    {
        OsgHeightMap* p = page(x++, 0);
        ASSERT_NE(p, nullptr);
        c.change(*p);
        for (const Expected& e : c.expected)
            EXPECT_FLOAT_EQ(p->getTextureUpdater()->get(e.buffer, e.column, e.row), e.value)
                << c.name << ": buffer " << e.buffer << " at " << e.column << ", " << e.row;
        // The changed flag has to agree with the mark buffer in both directions: the corner and
        // tolerance cases leave post (8, 8) at mark 0, so there getChanged must be false.
        EXPECT_EQ(p->getChanged(8, 8), marks(*p, 8, 8) > 0.0f) << c.name;
    }
}

// Shows that commitGrid depends on the dirty flag: without it neither the drawn field nor the
// shape's range is touched, and with it the whole grid is copied and the range is taken anew.
TEST_F(HeightPageTest, CommitMovesHeightsIntoTheDrawnFieldAndThePhysicsRangeOnlyWhenDirty)
{
    OsgHeightMap* p = page(0, 0);
    dynamics::testing::FakeHeightFieldBody body(nullptr);
    p->setupDynamics(&body, nullptr);
    ASSERT_EQ(body.pages.size(), 1u);
    EXPECT_EQ(body.pages[0].heights, p->getHeights().getData()); // read in place
    auto* shape = body.pages[0].shape;
    // 42 matches no height used here, so a range still at 42 proves that a commit skipped the
    // shape.
    shape->minHeight = shape->maxHeight = 42.0f;
    p->commitGrid();
    p->getHeights()(3, 3) = -5.0f; // bypasses setHeight: not dirty
    p->commitGrid();
    EXPECT_FLOAT_EQ(p->getHeightField()->getHeight(3, 3), 0.0f);
    EXPECT_FLOAT_EQ(shape->minHeight, 42.0f);

    // setHeight raises the dirty flag. The next commit copies the full grid, so the -5.0 written
    // directly at (3, 3) now arrives together with the 1.5 at (4, 4), and the range becomes -5.0
    // to 1.5. The original field keeps the loaded 0.
    p->setHeight(4, 4, 1.5f, true, false, 0.0001f);
    EXPECT_TRUE(p->getDirty());
    p->commitGrid();
    EXPECT_FALSE(p->getDirty());
    EXPECT_FLOAT_EQ(p->getHeightField()->getHeight(3, 3), -5.0f);
    EXPECT_FLOAT_EQ(p->getHeightField()->getHeight(4, 4), 1.5f);
    EXPECT_FLOAT_EQ(p->getOriginalHeightField()->getHeight(4, 4), 0.0f);
    EXPECT_FLOAT_EQ(shape->minHeight, -5.0f);
    EXPECT_FLOAT_EQ(shape->maxHeight, 1.5f);

    // Released while the local body still exists: the call takes no argument, so the page has to
    // reach the body it was given in setupDynamics.
    p->releaseDynamics();
    EXPECT_TRUE(body.pages.empty());
    EXPECT_EQ(p->getDynamicsHeightFieldShape(), nullptr);
}

// The search for the minimum starts at 100000 and moves only to lower heights. With all posts at
// 200000 nothing is lower, so the start value itself comes back as the minimum, while the maximum
// is the real height.
TEST_F(HeightPageTest, MinMaxStartsFromTheSentinels)
{
    OsgHeightMap* p = page(0, 0);
    std::fill(p->getHeights().getValues().begin(), p->getHeights().getValues().end(), 200000.0f);
    float low = 0.0f, high = 0.0f;
    p->getMinMaxHeight(low, high);
    EXPECT_FLOAT_EQ(low, 100000.0f);
    EXPECT_FLOAT_EQ(high, 200000.0f);
}

// Deltas are the current height minus the loaded one, blended between the four surrounding posts.
// At (2.5, 1.5), row 2 gives the mean of -1 and -2, which is -1.5, and row 1 gives 0, so the
// result is -0.75. Coordinates beyond the page take the edge: (20, 20) reads post (16, 16).
TEST_F(HeightPageTest, HeightDeltasCompareWithTheLoadedHeights)
{
    OsgHeightMap* p = page(0, 0);
    p->setHeight(2, 2, -1.0f, true, false, 0.0001f);
    p->setHeight(3, 2, -2.0f, true, false, 0.0001f);
    p->setHeight(16, 16, 4.0f, true, false, 0.0001f);
    const struct
    {
        double x, y;
        float delta;
    } cases[] = {{2.0, 2.0, -1.0f},  {2.5, 2.0, -1.5f},  {2.5, 1.5, -0.75f},
                 {-3.0, -3.0, 0.0f}, {20.0, 20.0, 4.0f}, {16.0, 15.5, 2.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(p->getInterpolatedHeightDeltaGridCoord(c.x, c.y), c.delta, 1e-6) << c.x << ", " << c.y;
    EXPECT_FLOAT_EQ(p->getHeightDeltaGridCoord(3, 2), -2.0f);
    // Takes back the delta of -2.0, which returns the post to 0; its depth must follow, or the
    // post would still be drawn as dug.
    p->undoHeightChange(3, 2, -2.0f);
    EXPECT_FLOAT_EQ(p->getHeight(3, 2), 0.0f);
    EXPECT_FLOAT_EQ(p->getTextureUpdater()->get(TextureUpdater::DEPTH, 3, 2), 0.0f);
}

// The return value and the dirty flag tell whether a post changed, not whether the image holds
// anything but black. The image has one colour throughout, so how its 2 by 2 pixels are spread
// over the 17 by 17 posts does not matter.
TEST_F(HeightPageTest, ElevationImageCountsChangedPostsNotNonZeroHeights)
{
    OsgHeightMap* p = page(0, 0);
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(2, 2, 1, GL_RGB, GL_UNSIGNED_BYTE);
    // allocateImage does not clear the pixels, so black has to be written explicitly.
    std::fill(image->data(), image->data() + image->getTotalSizeInBytes(), 0);
    EXPECT_FALSE(p->loadHeightMapTexture(image.get())) << "black on flat ground at 0 changes nothing";
    // 51 / 255 is 0.2, and the three channels add up to the expected height of 0.6.
    std::fill(image->data(), image->data() + image->getTotalSizeInBytes(), 51); // 0.2 per channel
    EXPECT_TRUE(p->loadHeightMapTexture(image.get()));
    EXPECT_NEAR(p->getHeight(5, 5), 0.6f, 1e-5);
    EXPECT_TRUE(p->getDirty());
    // Clears the dirty flag, so that the check after the next load speaks for that load alone.
    p->commitGrid();
    EXPECT_FALSE(p->loadHeightMapTexture(image.get())) << "the same heights again are no change";
    EXPECT_FALSE(p->getDirty());
    EXPECT_FALSE(p->loadHeightMapTexture(nullptr));
}

// The update traversal passes the updater's buffers to the page's textures and clears its dirty
// flag. The textures are shared with the original page, and their images point into the updater's
// own memory, so a buffer must not be reallocated while its image is in use.
TEST_F(HeightPageTest, TextureCallbackHandsTheBuffersToTheTexturesOnce)
{
    OsgHeightMap* p = page(0, 0);
    p->setHeight(8, 8, -1.0f, true, false, 0.0001f);
    TextureUpdater* updater = p->getTextureUpdater();
    ASSERT_TRUE(updater->isDirty());
    // Stands in for the viewer's update phase: accepting this visitor on the group runs the
    // callback that the textures carry.
    osgUtil::UpdateVisitor update;
    manager->getHeightMapGroup()->accept(update);
    EXPECT_FALSE(updater->isDirty());
    const struct
    {
        int unit;
        Buffer buffer;
    } units[] = {{2, TextureUpdater::MARKS}, {4, TextureUpdater::LOOSE_SOIL}, {1, TextureUpdater::DEPTH}};
    for (const auto& u : units)
    {
        auto* texture = dynamic_cast<osg::Texture2D*>(
            p->getStateSet()->getTextureAttribute(unsigned(u.unit), osg::StateAttribute::TEXTURE));
        ASSERT_NE(texture, nullptr) << "unit " << u.unit;
        EXPECT_EQ(texture, p->getOriginal()->getStateSet()->getTextureAttribute(
                               unsigned(u.unit), osg::StateAttribute::TEXTURE));
        const osg::Image* image = texture->getImage();
        ASSERT_NE(image, nullptr) << "unit " << u.unit;
        EXPECT_EQ(image->s(), 17);
        EXPECT_EQ(image->t(), 17);
        EXPECT_EQ(image->getPixelFormat(), GLenum(GL_RED));
        EXPECT_EQ(image->getDataType(), GLenum(GL_FLOAT));
        EXPECT_EQ(reinterpret_cast<const float*>(image->data()), updater->getBuffer(u.buffer).data());
    }
    // Rows follow one another in memory, so post (8, 8) is at 8 * 17 + 8 = 144. Its 1.0 is the
    // mark of the change made above, read through the texture.
    EXPECT_EQ(
        reinterpret_cast<const float*>(dynamic_cast<osg::Texture2D*>(p->getStateSet()->getTextureAttribute(
                                                                         2, osg::StateAttribute::TEXTURE))
                                           ->getImage()
                                           ->data())[8 * 17 + 8],
        1.0f);
    EXPECT_EQ(
        dynamic_cast<osg::Texture2D*>(p->getStateSet()->getTextureAttribute(2, osg::StateAttribute::TEXTURE))
            ->getUpdateCallback(),
        updater);
}

// Writes an untouched and a changed page as PNG and reads both with a separate program, so the
// result does not depend on OSG's own reader. Unchanged posts are fully transparent, the lowered
// post is a darker grey and the raised one white.
TEST_F(HeightPageTest, DecalImageReadByPil)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quorvis_decal_test";
    std::filesystem::create_directories(folder);
    OsgHeightMap* unchanged = page(0, 0);
    OsgHeightMap* dug = page(5, 0);
    dug->setHeight(3, 4, -1.0f, true, false, 0.0001f);
    dug->setHeight(10, 12, 10.0f, true, false, 0.0001f);
    const std::string flat = (folder / "flat.png").string(), changed = (folder / "dug.png").string();
    ASSERT_TRUE(unchanged->writeImage(flat));
    ASSERT_TRUE(dug->writeImage(changed));
    // Every pixel that is not fully transparent, as "x y r g b a", rows counted from the image's top.
    const std::string script = "from PIL import Image; import sys\n"
                               "im = Image.open(sys.argv[1]).convert('RGBA')\n"
                               "print(im.size[0], im.size[1])\n"
                               "for y in range(im.size[1]):\n"
                               "    for x in range(im.size[0]):\n"
                               "        p = im.getpixel((x, y))\n"
                               "        if p != (0, 0, 0, 0): print(x, y, *p)\n";
    const std::string scriptPath = (folder / "pixels.py").string();
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before Python starts.
    std::ofstream(scriptPath) << script;
    // The size line alone: no pixel differs from full transparency.
    EXPECT_EQ(runCommand("/usr/bin/python3 " + scriptPath + " " + flat), "17 17\n");
    // OSG writes row 0 of an image last, so post row r is picture row 16 - r.
    EXPECT_EQ(runCommand("/usr/bin/python3 " + scriptPath + " " + changed),
              "17 17\n10 4 255 255 255 255\n3 12 112 112 112 255\n");
    std::filesystem::remove_all(folder);
}

// Sends pages through a record file and back: serialize, decode, empty the manager, then rebuild
// from the decoded PDU. An undug page contributes no PDU, and writing the record must not change
// the export marks.
TEST_F(HeightPageTest, PageRecordDecodesAndRebuildsThePageElsewhere)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "quorvis_page_record.pcap";
    OsgHeightMap* undug = page(0, 0);
    OsgHeightMap* dug = page(1, 0);
    // Lowers columns 2 to 8 of row 5 by 0.7 to 1.3 m, a different height per post, so swapped or
    // shifted points would show up in the comparison.
    for (uint32_t c = 2; c < 9; ++c)
        dug->setHeight(c, 5, -0.5f - 0.1f * c, true, false, 0.0001f);
    dug->setHeight(12, 12, 1.25f, true, false, 0.0001f);
    const bool exportPending = undug->getExportPending();
    {
        // The block ends the recorder's life before playback opens the same file.
        KDIS::UTILS::DIS_Logger_Record record(file.string(), true);
        undug->serialize(record);
        dug->serialize(record);
        record.Save();
    }
    EXPECT_EQ(undug->getExportPending(), exportPending) << "a state record leaves the export mark alone";
    EXPECT_TRUE(dug->getExportPending());

    std::vector<std::unique_ptr<KDIS::PDU::Header>> pdus;
    KDIS::UTILS::DIS_Logger_Playback playback(file.string(), 0);
    while (!playback.EndOfLogReached())
    {
        // Starts at 1 so that the 0 expected below must have come from the record.
        KDIS::KUINT64 stamp = 1;
        KDIS::KDataStream stream;
        playback.GetNextPDU(stamp, stream);
        EXPECT_EQ(stamp, 0u);
        pdus.push_back(KDIS::UTILS::PDU_Factory().Decode(stream));
    }
    ASSERT_EQ(pdus.size(), 1u) << "the undug page writes none";
    auto* pdu = dynamic_cast<KDIS::PDU::Scaled_Height_Map_PDU*>(pdus[0].get());
    ASSERT_NE(pdu, nullptr);
    EXPECT_EQ(pdu->GetNumberOfCols(), 17);
    EXPECT_EQ(pdu->GetNumberOfRows(), 17);
    EXPECT_EQ(pdu->GetNumberOfPoints(), 289);
    EXPECT_EQ(pdu->GetPduTotal(), 1);
    const gmtl::Vec3d corner =
        dt::DynamicTerrainManager::instance()->convertTerrainLocalToGcc(dug->getOrigin());
    EXPECT_NEAR(pdu->GetSouthWestCorner().GetX(), corner[0], 1e-6);
    EXPECT_NEAR(pdu->GetSouthWestCorner().GetZ(), corner[2], 1e-6);

    // A copy, taken before clear() drops the pages; the dug pointer must not be used after that.
    std::vector<float> expected = dug->getHeights().getValues();
    dt::DynamicTerrainManager::instance()->clear();
    ASSERT_EQ(manager->getHeightMap(dt::DynamicTerrainPageIndex(1, 0)), nullptr);
    manager->onHeightMapUpdate(*pdu);
    OsgHeightMap* rebuilt =
        dynamic_cast<OsgHeightMap*>(manager->getHeightMap(dt::DynamicTerrainPageIndex(1, 0)));
    ASSERT_NE(rebuilt, nullptr);
    // Heights travel as multiples of the PDU's scale, so rounding may move one by up to half a
    // step; the extra 1e-6 allows for float arithmetic.
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR(rebuilt->getHeights().getValues()[i], expected[i], pdu->GetScale() * 0.5 + 1e-6) << i;
    EXPECT_FLOAT_EQ(marks(*rebuilt, 2, 5), 1.0f);
    std::filesystem::remove(file);
}

// Columns and rows (3 and 5) and the two spacings (0.5 and 0.25) differ, so a swap of axes cannot
// go unnoticed. Textures are expected on units 1, 2 and 4 of the page's own state set, and none on
// 8 and 9.
TEST_F(HeightPageTest, FactoryMakesPagesOnTheGroupsUnits)
{
    osg::ref_ptr<HeightMapGroup> group = manager->getHeightMapGroup();
    utility::Grid2d<float> heights(3, 5);
    heights(2, 4) = 7.0f;
    dt::HeightMap* made = group->createHeightMap(dt::DynamicTerrainPageIndex(9, 9), 0.5f, 0.25f, heights);
    // Takes a reference to the raw pointer the factory returns, so the page lives until the end of
    // the test.
    osg::ref_ptr<OsgHeightMap> held = dynamic_cast<OsgHeightMap*>(made);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->getNumColumns(), 3u);
    EXPECT_EQ(held->getNumRows(), 5u);
    EXPECT_FLOAT_EQ(held->getHeightField()->getXInterval(), 0.5f);
    EXPECT_FLOAT_EQ(held->getHeightField()->getYInterval(), 0.25f);
    EXPECT_FLOAT_EQ(held->getOriginalHeightField()->getHeight(2, 4), 7.0f);
    for (unsigned unit : {1u, 2u, 4u})
        EXPECT_NE(held->getStateSet()->getTextureAttribute(unit, osg::StateAttribute::TEXTURE), nullptr)
            << unit;
    for (unsigned unit : {8u, 9u})
        EXPECT_EQ(held->getStateSet()->getTextureAttribute(unit, osg::StateAttribute::TEXTURE), nullptr)
            << unit;
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
