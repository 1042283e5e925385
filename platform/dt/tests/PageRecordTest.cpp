// Page records: written by one station's pages, applied by another's, refused when they do not add up.
#include "platform/dt/tests/TerrainFixture.h"

#include "platform/dt/HeightMapUpdate.h"
#include "platform/dt/SoilAttributeMap.h"
#include "platform/dt/SoilAttributeMapUpdate.h"
#include "platform/gmtl/VecOps.h"

namespace quorvis
{
namespace dt
{
namespace test
{
namespace
{

/// Applies a terrain-local soil record as a received page.
void receiveSoil(SoilAttributeMapManager& manager, const SoilAttributeMapPduData& d)
{
    // Uses the terrain-local entry point because createPduData leaves the corners terrain-local.
    // Geocentric corners would have to go through the other one, as receive does for heights.
    manager.onSoilAttributeMapUpdateTerrainLocal(d.numColumns, d.numRows, d.southWestCorner,
                                                 d.northWestVector, d.southEastVector, d.numAttributes,
                                                 d.maxSegmentMass, d.maxSegmentLength, d.numSegments,
                                                 d.segmentLengths, d.attributeValues, d.attributeTypes);
}

float hills(double x, double y)
{
    // Heights run from 9 to 15 and differ along x and y, so swapped axes or a shifted page would
    // show up. At (0, 0) the sine is zero and the height is exactly 12.
    return float(12.0 + 3.0 * std::sin(0.7 * x) * std::cos(0.4 * y));
}

class PageRecordTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        // The origin lives in the shared manager instance, and both the encoding and the decoding
        // of geocentric corners depend on it, so it is set afresh for each test.
        DynamicTerrainManager::instance()->setGeodeticOrigin(47.37, 8.54, 408.0, TerrainProjection::FLAT);
        useGround(hills);
    }

    /// A dug page of the "sending" station, encoded with the geocentric corners a PDU carries.
    HeightMapPduData sendDugPage(const DynamicTerrainPageIndex& index)
    {
        // The middle of a 4 m page: index (3, -2) starts at (12, -8), so its centre is (14, -6).
        const gmtl::Vec3d centre = heights->toTerrainLocal(index) + gmtl::Vec3d(2.0, 2.0, 0.0);
        heights->pushDownTerrain(
            makeBox(centre + gmtl::Vec3d(0, 0, hills(centre[0], centre[1])), 1.0, 1.0, 0.5));
        heights->commit();
        // A copy of the dug heights, kept for comparison after the ground has been replaced.
        sent = heights->getHeightMap(index)->getHeights().getValues();
        HeightMapPduData data;
        const auto dims = DynamicTerrainManager::instance()->getMaxGridDim();
        // The last argument false asks for the export, which uses up the page's pending change;
        // true asks for the state file and leaves that change pending.
        EXPECT_TRUE(heights->getHeightMap(index)->createPduData(dims[0], dims[1], data, false));
        DynamicTerrainManager* terrain = DynamicTerrainManager::instance();
        const gmtl::Vec3d corner = terrain->convertTerrainLocalToGcc(data.southWestCorner);
        // A vector cannot be converted by itself, since the conversion takes positions: both end
        // points are converted and subtracted. The corner is overwritten only after both vectors
        // are done, because each still needs its terrain-local value.
        data.northWestVector =
            terrain->convertTerrainLocalToGcc(data.southWestCorner + data.northWestVector) - corner;
        data.southEastVector =
            terrain->convertTerrainLocalToGcc(data.southWestCorner + data.southEastVector) - corner;
        data.southWestCorner = corner;
        return data;
    }

    void receive(const HeightMapPduData& d)
    {
        heights->onHeightMapUpdate(d.numColumns, d.numRows, d.scale, d.southWestCorner, d.northWestVector,
                                   d.southEastVector, d.heights);
    }

    std::vector<float> sent;
};

TEST_F(PageRecordTest, AFreshStationReproducesTheHeightsWithinHalfTheScale)
{
    const DynamicTerrainPageIndex index(3, -2);
    HeightMapPduData data = sendDugPage(index);
    EXPECT_EQ(data.heights.size(), 17u * 17u);
    EXPECT_FALSE(heights->getHeightMap(index)->createPduData(17, 17, data, false)) << "sent already";

    // The PDU's vectors are floats: narrow them as the wire does, which moves the corners off the grid.
    for (unsigned k = 0; k < 3; ++k)
    {
        data.northWestVector[k] = float(data.northWestVector[k]);
        data.southEastVector[k] = float(data.southEastVector[k]);
    }
    // The receiver's own ground is flat at zero, so heights between 9 and 15 can only have come
    // from the record.
    useGround([](double, double) { return 0.0f; });
    receive(data);
    const HeightMap* page = heights->getHeightMap(index);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(heights->getHeightMaps().size(), 1u) << "no neighbour is made for the shared border alone";
    // A height is rounded to the nearest code, so it can be off by at most half a scale step; the
    // small extra term allows for float arithmetic.
    for (std::size_t k = 0; k < sent.size(); ++k)
        ASSERT_NEAR(page->getHeights().getValues()[k], sent[k], 0.5 * data.scale + 1e-6) << k;
    EXPECT_FALSE(page->getDirty()) << "applied pages are committed";
    EXPECT_FALSE(page->createPduData(17, 17, data, false)) << "received heights are not sent on";
}

TEST_F(PageRecordTest, AReceivedRecordsCornersComeBackOnItsPage)
{
    // A negative index checks that positions below zero are assigned to the right page: this one
    // starts at (-4, 8).
    const DynamicTerrainPageIndex index(-1, 2);
    const HeightMapPduData data = sendDugPage(index);
    const HeightMapUpdate update(17, 17, data.southWestCorner, data.northWestVector, data.southEastVector,
                                 data.scale, data.heights);
    const auto corners = heights->getLocalCorners(update);
    const gmtl::Vec3d origin = heights->toTerrainLocal(index);
    // Corners are expected clockwise from the south-west: south-west, north-west, north-east,
    // south-east.
    const gmtl::Vec3d expected[4] = {origin, origin + gmtl::Vec3d(0, 4, 0), origin + gmtl::Vec3d(4, 4, 0),
                                     origin + gmtl::Vec3d(4, 0, 0)};
    for (unsigned k = 0; k < 4; ++k)
        EXPECT_NEAR(gmtl::length(corners[k] - expected[k]), 0.0, 1e-6) << k;
    // The corners lie on borders shared with neighbouring pages, yet only the covered page may be
    // named.
    EXPECT_EQ(heights->getIndices(corners), std::vector<DynamicTerrainPageIndex>{index});
}

TEST_F(PageRecordTest, ARecordOffTheGridIsResampledIntoEveryPageItCovers)
{
    // Two metres east and one north of the page corner: the record covers parts of four pages.
    const std::vector<uint16_t> codes(17 * 17, HeightMapUpdate::encodeHeight(5.0f, 0.01f));
    // The record spans x from 2 to 6 and y from 1 to 5, crossing the page borders at x = 4 and y =
    // 4. Its 17 posts over 4 m give the terrain's own spacing of 0.25 m.
    heights->onHeightMapUpdateTerrainLocal(17, 17, 0.01f, gmtl::Vec3d(2.0, 1.0, 0.0),
                                           gmtl::Vec3d(0.0, 4.0, 0.0), gmtl::Vec3d(4.0, 0.0, 0.0), codes);
    EXPECT_EQ(heights->getHeightMaps().size(), 4u);
    // Posts are numbered across the whole terrain, by position divided by 0.25: x = 2 is column 8
    // and y = 1 is row 4.
    EXPECT_FLOAT_EQ(heights->getPostHeight(8, 4), 5.0f);   // (2, 1): the record's corner
    EXPECT_FLOAT_EQ(heights->getPostHeight(24, 20), 5.0f); // (6, 5): its far corner
    // Post (20, 12) lies at (5, 3), inside the record but across the border in page (1, 0).
    EXPECT_FLOAT_EQ(heights->getPostHeight(20, 12), 5.0f);
    // Post 7 is one spacing west of the record and post 25 below one spacing east, so both must
    // keep the sampled ground.
    EXPECT_FLOAT_EQ(heights->getPostHeight(7, 4), hills(1.75, 1.0)) << "outside the record";
    EXPECT_FLOAT_EQ(heights->getPostHeight(25, 12), hills(6.25, 3.0));
}

TEST_F(PageRecordTest, NeighboursTakeAReceivedBorderWithoutSendingItBack)
{
    // This station holds two clean pages side by side; another one sends the western one, dug up to its
    // shared border.
    soil->setAttributesEnabled(true);
    const DynamicTerrainPageIndex west(0, 0), east(1, 0);
    HeightMap* eastPage = heights->getOrCreateHeightMap(east);
    heights->getOrCreateHeightMap(west);
    SoilAttributeMap* eastSoil = soil->getOrCreateSoilAttributeMap(east);
    soil->getOrCreateSoilAttributeMap(west);
    heights->commit();
    HeightMapPduData flush;
    SoilAttributeMapPduData soilFlush;
    // Uses up any export still pending and ignores the answers. Otherwise the checks further down
    // could not tell an echo of the received record from something left over from the set-up.
    for (const auto& [index, page] : heights->getHeightMaps())
        page->createPduData(17, 17, flush, false);
    for (const auto& [index, page] : soil->getSoilAttributeMaps())
        page->createPduData(17, 17, soilFlush, false);

    std::vector<uint16_t> codes(17 * 17, HeightMapUpdate::encodeHeight(2.5f, 0.001f));
    heights->onHeightMapUpdateTerrainLocal(17, 17, 0.001f, gmtl::Vec3d(0, 0, 0), gmtl::Vec3d(0, 4, 0),
                                           gmtl::Vec3d(4, 0, 0), codes);
    SoilAttributeMapPduData sent; // the same columns as here, as an echo would carry them
    // Marked by hand so that createPduData has something to encode, whatever the page went through
    // before.
    soil->getSoilAttributeMap(west)->setChanged(true);
    ASSERT_TRUE(soil->getSoilAttributeMap(west)->createPduData(17, 17, sent, true));
    receiveSoil(*soil, sent);

    // Column 0 of the eastern page is the border at x = 4. The ground there was about 12, so 2.5
    // can only have come from the western record.
    EXPECT_NEAR(eastPage->getHeight(0, 9), 2.5f, 0.001f) << "the shared border follows the record";
    for (const DynamicTerrainPageIndex& index : {west, east})
    {
        // The eastern page did change along its border, but sending that on would pass the same
        // posts back and forth between stations.
        EXPECT_FALSE(heights->getHeightMap(index)->createPduData(17, 17, flush, false))
            << index.x << ": another station's posts are not sent back";
        EXPECT_FALSE(soil->getSoilAttributeMap(index)->createPduData(17, 17, soilFlush, false)) << index.x;
    }
    // A neighbour's own pending change is still sent.
    heights->pour(gmtl::Vec3d(6.0, 2.0, 0.0), 0.5, 0.05f);
    // The same record comes in again after the pour. Taking over its border must not wipe the
    // eastern page's mark for its own change, in heights or in soil.
    heights->onHeightMapUpdateTerrainLocal(17, 17, 0.001f, gmtl::Vec3d(0, 0, 0), gmtl::Vec3d(0, 4, 0),
                                           gmtl::Vec3d(4, 0, 0), codes);
    EXPECT_TRUE(eastPage->createPduData(17, 17, flush, false));
    EXPECT_TRUE(eastSoil->createPduData(17, 17, soilFlush, false));
}

TEST_F(PageRecordTest, ANewPageOnUntouchedGroundSendsNothing)
{
    // This station digs in the middle of page (0, 0) and sends it; the other station applies it.
    soil->setAttributesEnabled(true);
    const DynamicTerrainPageIndex dug(0, 0);
    float amount = 0.0f;
    const float down[3] = {0.0f, 0.0f, -1.0f};
    // The cut is around (2, 2), the middle of a page reaching from 0 to 4, well away from the
    // borders that the new pages will share.
    heights->processGranularDisplacement(
        0.016f, makeBox(gmtl::Vec3d(2.0, 2.0, hills(2.0, 2.0)), 0.5, 0.5, 0.3), down, nullptr, &amount);
    heights->commit();
    HeightMapPduData heightRecord;
    SoilAttributeMapPduData soilRecord;
    ASSERT_TRUE(heights->getHeightMap(dug)->createPduData(17, 17, heightRecord, false));
    ASSERT_TRUE(soil->getSoilAttributeMap(dug)->createPduData(17, 17, soilRecord, false));
    // A second soil manager plays the other station. It holds nothing but what the record brings.
    SoilAttributeMapManager other(nullptr);
    other.setAttributesEnabled(true);
    receiveSoil(other, soilRecord);

    // Pages made beside it on untouched ground, on both stations, have nothing to send; no mark was cleared.
    for (const DynamicTerrainPageIndex& fresh :
         {DynamicTerrainPageIndex(1, 0), DynamicTerrainPageIndex(0, 1), DynamicTerrainPageIndex(1, 1)})
    {
        SCOPED_TRACE(std::to_string(fresh.x) + ", " + std::to_string(fresh.y));
        HeightMapPduData h;
        SoilAttributeMapPduData s;
        // A new page takes its border from the page beside it, and that copying must not count as
        // a change to send.
        EXPECT_FALSE(heights->getOrCreateHeightMap(fresh)->createPduData(17, 17, h, false));
        EXPECT_FALSE(soil->getOrCreateSoilAttributeMap(fresh)->createPduData(17, 17, s, false));
        EXPECT_FALSE(other.getOrCreateSoilAttributeMap(fresh)->createPduData(17, 17, s, false));
    }
    EXPECT_FALSE(soil->getSoilAttributeMap(dug)->createPduData(17, 17, soilRecord, false)) << "sent once";
}

TEST_F(PageRecordTest, RecordsThatDoNotAddUpAreRefusedWithAMessage)
{
    struct Bad
    {
        const char* name;
        uint32_t columns;
        uint32_t rows;
        std::size_t heights;
        float scale;
    };
    // A page of 17 x 17 posts needs 289 heights; the first two cases bring 272 and 306. The last
    // two bring the right number, so there the refusal must come from the single row and the zero
    // scale.
    const Bad cases[] = {
        {"fewer heights than posts", 17, 17, 17 * 16, 0.01f},
        {"more heights than posts", 17, 17, 17 * 18, 0.01f},
        {"counts that overflow the product", 65536, 65537, 65535, 0.01f},
        {"a single row", 17, 1, 17, 0.01f},
        {"no scale", 17, 17, 17 * 17, 0.0f},
    };
    for (const Bad& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that a message from the case before cannot satisfy the
        // check.
        logging::testing::LogCapture log({"dt"});
        heights->onHeightMapUpdateTerrainLocal(c.columns, c.rows, c.scale, gmtl::Vec3d(0, 0, 0),
                                               gmtl::Vec3d(0, 4, 0), gmtl::Vec3d(4, 0, 0),
                                               std::vector<uint16_t>(c.heights, 40000));
        EXPECT_TRUE(log.contains("Refusing height page record"));
        // The refusal has to come before any page is created, or a bad record would leave an empty
        // page behind.
        EXPECT_TRUE(heights->getHeightMaps().empty());
    }

    // Corners no real station sends: not a number, far off the earth, a record the size of a country.
    const std::vector<uint16_t> codes(17 * 17, 40000);
    const double nan = std::nan("");
    // Each set breaks a different rule. The last one covers 400 km each way, about 100,000 pages
    // along a side and ten billion in all, if it were accepted.
    const gmtl::Vec3d corners[][3] = {{gmtl::Vec3d(nan, 0, 0), gmtl::Vec3d(0, 4, 0), gmtl::Vec3d(4, 0, 0)},
                                      {gmtl::Vec3d(1e30, 0, 0), gmtl::Vec3d(0, 4, 0), gmtl::Vec3d(4, 0, 0)},
                                      {gmtl::Vec3d(0, 0, 0), gmtl::Vec3d(0, 4e5, 0), gmtl::Vec3d(4e5, 0, 0)}};
    for (const auto& c : corners)
    {
        logging::testing::LogCapture log({"dt"});
        heights->onHeightMapUpdateTerrainLocal(17, 17, 0.01f, c[0], c[1], c[2], codes);
        EXPECT_TRUE(log.contains("Refusing"));
        EXPECT_TRUE(heights->getHeightMaps().empty());
    }
    // The indices are limited to the range of a 32-bit integer. Casting a double beyond that range
    // is undefined in C++, so the limiting must come before the cast.
    EXPECT_EQ(heights->toDynamicTerrainPageIndex(gmtl::Vec3d(1e30, -1e30, 0)),
              DynamicTerrainPageIndex(INT32_MAX, INT32_MIN));

    // A page handed an update built with the wrong counts (as from a cache) refuses it as well.
    HeightMap* page = heights->getOrCreateHeightMap(DynamicTerrainPageIndex(0, 0));
    // The update can be built with 10 codes for 289 posts, so the page has to check the count
    // itself before it reads them.
    const HeightMapUpdate shortUpdate(17, 17, gmtl::Vec3d(0, 0, 0), gmtl::Vec3d(0, 4, 0),
                                      gmtl::Vec3d(4, 0, 0), 0.01f, std::vector<uint16_t>(10, 40000));
    logging::testing::LogCapture log({"dt"});
    EXPECT_FALSE(page->importPduData(shortUpdate, shortUpdate.getOrigin(), shortUpdate.getNorthWestVector(),
                                     shortUpdate.getSouthEastVector()));
    EXPECT_TRUE(log.contains("Refusing height update"));
    // The page keeps its loaded height, 12 at this corner: a refused update changes nothing.
    EXPECT_FLOAT_EQ(page->getHeight(0, 0), hills(0, 0));
}

TEST_F(PageRecordTest, PagesAreEncodedOnlyWhenTheyHaveSomethingToSay)
{
    HeightMap* page = heights->getOrCreateHeightMap(DynamicTerrainPageIndex(0, 0));
    HeightMapPduData data;
    EXPECT_FALSE(page->createPduData(17, 17, data, true)) << "as loaded: nothing for the state file";
    EXPECT_FALSE(page->createPduData(17, 17, data, false)) << "nothing to export";
    // The fourth argument marks the height as a change, and that gives the page something to write
    // and to export.
    page->setHeight(4, 4, 30.0f, true, false, 0.0001f);
    // The limit of 16 columns is one below the page's 17. The refusal must also leave the change
    // pending, as the calls below still expect a record.
    EXPECT_FALSE(page->createPduData(16, 17, data, true)) << "larger than the record allows";
    EXPECT_TRUE(page->createPduData(17, 17, data, true));
    EXPECT_TRUE(page->createPduData(17, 17, data, true)) << "the state file may ask again";
    EXPECT_TRUE(page->createPduData(17, 17, data, false));
    EXPECT_FALSE(page->createPduData(17, 17, data, false)) << "exported once";
    // The vectors reach from the first post to the last: 16 spacings of 0.25 m make 4 m. The
    // corners of a fresh record are terrain-local.
    EXPECT_EQ(data.northWestVector, gmtl::Vec3d(0, 4, 0));
    EXPECT_EQ(data.southEastVector, gmtl::Vec3d(4, 0, 0));
    // Rows are stored one after another, so post (4, 4) has index 4 * 17 + 4 = 72.
    EXPECT_NEAR(HeightMapUpdate::decodeHeight(data.heights[4 * 17 + 4], data.scale), 30.0f, data.scale / 2);
    // 578 bytes of heights: well inside one PDU.
    EXPECT_EQ(data.heights.size() * sizeof(uint16_t), 578u);
}

TEST_F(PageRecordTest, HeightCodesCoverTheRangeTheScaleIsChosenFor)
{
    const float samples[] = {0.0f, 1e-4f, -1e-4f, 408.25f, -12.5f, 8848.0f, -10994.0f};
    for (float maxAbs : {1.0f, 500.0f, 11000.0f})
    {
        const float scale = HeightMapUpdate::scaleFor(maxAbs);
        for (float h : samples)
        {
            // The scale only promises to cover heights up to maxAbs. For 1.0 just the first three
            // samples are tried, for 500 also 408.25 and -12.5, and for 11000 all seven.
            if (std::fabs(h) > maxAbs)
                continue;
            const float back = HeightMapUpdate::decodeHeight(HeightMapUpdate::encodeHeight(h, scale), scale);
            // Half a step of rounding, plus a share that grows with the height because floats are
            // coarser for large values: about 0.009 at 8848.
            EXPECT_NEAR(back, h, 0.5 * scale + 1e-6 * std::fabs(h)) << h << " at scale " << scale;
        }
    }
}

TEST_F(PageRecordTest, SoilPagesTravelAndRefuseRecordsThatDoNotAddUp)
{
    soil->setAttributesEnabled(true);
    soil->setCurrentSoilProfile("clay");
    // The pour creates the soil page as well, which is why the page can be fetched below without
    // being asked for.
    heights->pour(gmtl::Vec3d(2.0, 2.0, 0.0), 1.0, 0.3f);
    SoilAttributeMap* page = soil->getSoilAttributeMap(DynamicTerrainPageIndex(0, 0));
    ASSERT_NE(page, nullptr);
    SoilAttributeMapPduData data;
    ASSERT_TRUE(page->createPduData(17, 17, data, true));
    EXPECT_EQ(data.numAttributes, 3u);
    // Adds up the record's arrays in bytes, with two for each segment length, and keeps the sum at
    // least 200 bytes below the 8192 limit.
    EXPECT_LT(data.numSegments.size() + 2 * data.segmentLengths.size() + data.attributeValues.size() +
                  data.attributeTypes.size(),
              8192u - 200u);

    SoilAttributeMapManager other(nullptr);
    other.setAttributesEnabled(true);
    receiveSoil(other, data);
    const SoilAttributeMap* copy = other.getSoilAttributeMap(DynamicTerrainPageIndex(0, 0));
    ASSERT_NE(copy, nullptr);
    for (uint32_t r = 0; r < 17; ++r)
        for (uint32_t c = 0; c < 17; ++c)
        {
            const SoilAttributePost& a = page->getPost(c, r);
            const SoilAttributePost& b = copy->getPost(c, r);
            // The layer counts must agree before the layers are compared one by one, or getSegment
            // could be asked for a layer the copy does not have.
            ASSERT_EQ(a.getNumSegments(), b.getNumSegments());
            for (unsigned s = 0; s < a.getNumSegments(); ++s)
            {
                // Lengths travel in whole millimetres, so rounding costs at most half of one.
                EXPECT_NEAR(a.getSegment(s).getLength(), b.getSegment(s).getLength(), 0.0005);
                EXPECT_NEAR(a.getSegment(s).getClayPercentage(), b.getSegment(s).getClayPercentage(),
                            1.0 / 30);
                // Saturation travels in steps of 1/255, so half a step is the most that rounding
                // can cost.
                EXPECT_NEAR(a.getSegment(s).getDegreeOfSaturation(), b.getSegment(s).getDegreeOfSaturation(),
                            0.5 / 255 + 1e-6);
                EXPECT_NEAR(a.getSegment(s).getDegreeOfCompaction(), b.getSegment(s).getDegreeOfCompaction(),
                            1.0 / 30);
            }
        }

    // A station that keeps six layers a post: the columns arrive merged to this page's four, all soil kept.
    SoilAttributeMapPduData deep = data;
    deep.numSegments.assign(17 * 17, 6);
    // Six layers of 250 mm make a column of 1.5 m, the total that must survive the merging.
    deep.segmentLengths.assign(17 * 17 * 6, 250);
    deep.attributeValues.clear();
    // Each layer takes three attribute values. Even layers copy the first layer of the real record
    // and odd ones the second, so neighbouring layers are filled from different places in it.
    for (std::size_t k = 0; k < std::size_t(17 * 17 * 6); ++k)
        deep.attributeValues.insert(deep.attributeValues.end(), data.attributeValues.begin() + 3 * (k % 2),
                                    data.attributeValues.begin() + 3 * (k % 2) + 3);
    SoilAttributeMapManager fourLayers(nullptr);
    fourLayers.setAttributesEnabled(true);
    receiveSoil(fourLayers, deep);
    const SoilAttributeMap* merged = fourLayers.getSoilAttributeMap(DynamicTerrainPageIndex(0, 0));
    ASSERT_NE(merged, nullptr);
    EXPECT_LE(merged->getPost(5, 5).getNumSegments(), 4u);
    // Merging down to four layers may blend the attributes but must not lose any length.
    EXPECT_NEAR(merged->getPost(5, 5).getTotalLength(), 1.5f, 1e-4);

    // One attribute value short of what the segment counts promise.
    SoilAttributeMapPduData shortRecord = data;
    shortRecord.attributeValues.pop_back();
    // Opened only now, so that the message can only come from the short record and not from the
    // two accepted ones.
    logging::testing::LogCapture log({"dt"});
    SoilAttributeMapManager third(nullptr);
    receiveSoil(third, shortRecord);
    EXPECT_TRUE(log.contains("Refusing soil page record"));
    EXPECT_TRUE(third.getSoilAttributeMaps().empty());
}

} // namespace
} // namespace test
} // namespace dt
} // namespace quorvis
