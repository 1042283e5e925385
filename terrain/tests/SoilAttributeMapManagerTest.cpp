// Soil pages in their blocks, their binding to height pages, their life, and pages made from cached
// records.
#include "terrain/tests/SoilPageFixture.h"

#include "logging/testing/LogCapture.h"
#include "platform/dt/SoilProfile.h"
#include "sceneutils/SimpleGeometryGenerator.h"
#include "terrain/OsgSoilAttributeMap.h"
#include "terrain/OsgSoilAttributeMapFactory.h"
#include "terrain/TextureUpdater.h"

#include <osg/MatrixTransform>
#include <osg/Texture2D>
#include <osg/Uniform>
#include <osg/ValueObject>

#include <cstdlib>

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

using Index = dt::DynamicTerrainPageIndex;

// Needs a texture that still holds an image. After the manager is cleared the texture's image is
// null, so this must not be called then.
unsigned modifiedCount(SoilAttributeMapImage& image)
{
    return image.getTexture()->getImage()->getModifiedCount();
}

class SoilAttributeMapManagerTest : public SoilPageTest
{
};

TEST_F(SoilAttributeMapManagerTest, BlocksOfTheDefaultGrid)
{
    ASSERT_EQ(soil->getNumColumns(), 17u);
    ASSERT_EQ(soil->getSqrtNumPagesPerImage(), 32u);
    // A page, another page that must share its image, and the pixel offset at which the page's own
    // posts start within that image.
    struct Row
    {
        Index page;
        Index firstOfBlock; // a page of the same block whose image is the same
        uint32_t x, y;
    };
    // A block has 32 pages a side and a page 17 posts, so an image is 32 * 17 = 544 pixels wide.
    // Page (33, 5) is at column 33 mod 32 = 1 and row 5 of its block, hence offset (17, 85). Page
    // -1 is the last of its block, at position 31, hence 31 * 17 = 527.
    const Row rows[] = {
        {{0, 0}, {31, 31}, 0, 0},
        {{33, 5}, {32, 0}, 17, 85},
        {{-1, 0}, {-32, 0}, 31 * 17, 0},
        {{-1, -1}, {-32, -32}, 527, 527},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "page " << row.page.x << ", " << row.page.y);
        SoilAttributeMapImage* image = soil->getAttributeImage(row.page);
        EXPECT_EQ(image->getImageWidth(), 544u);
        EXPECT_EQ(image->getImageHeight(), 544u);
        EXPECT_EQ(soil->getAttributeImage(row.firstOfBlock), image);
        EXPECT_NE(soil->getWaterImage(row.page), image);
        uint32_t x = 0, y = 0;
        soil->getImageOffset(row.page, x, y);
        EXPECT_EQ(x, row.x);
        EXPECT_EQ(y, row.y);
    }
    // Pages -1 and 0 are neighbours but belong to different blocks. A division that rounds towards
    // zero would put both into block 0 and let them share an image.
    EXPECT_NE(soil->getAttributeImage({-1, 0}), soil->getAttributeImage({0, 0}));
}

TEST_F(SoilAttributeMapManagerTest, OneUploadPerBlockPerUpdate)
{
    // Page x = -1 lies in block 134217727 (the unsigned division), uploaded through page -32.
    const Index pages[] = {{-1, 0}, {-2, 0}, {33, 5}, {40, 9}};
    // The four pages fall into two blocks, two pages in each. As an unsigned number -1 is
    // 4294967295, and divided by 32 that gives 134217727; multiplied back by 32 it wraps to page
    // -32, the first of that block.
    for (const Index& index : pages)
        soil->getOrCreateSoilAttributeMap(index);
    SoilAttributeMapImage& negative = *soil->getAttributeImage({-32, 0});
    SoilAttributeMapImage& positive = *soil->getAttributeImage({32, 0});
    SoilAttributeMapImage& water = *soil->getWaterImage({32, 0});
    // What one upload does to an image's modified count, which tells the texture to copy it again.
    const unsigned start = modifiedCount(positive);
    // One trial upload measures how far the count moves, so the checks below do not assume a step
    // of one.
    positive.upload(8);
    const unsigned step = modifiedCount(positive) - start;
    ASSERT_GT(step, 0u);
    // Read after the pages are made and after the trial upload, so that neither is counted as part
    // of the update under test.
    const unsigned negativeBefore = modifiedCount(negative), positiveBefore = modifiedCount(positive),
                   waterBefore = modifiedCount(water);
    for (const Index& index : pages)
    {
        // Marking a page records its block in a set. Four marked pages therefore leave two pending
        // blocks, and updateMaps() uploads each image once.
        soil->updateAttributeImage(index);
        soil->updateWaterImage(index);
    }
    EXPECT_EQ(soil->getPendingAttributeBlocks(), (std::set<Index>{{1, 0}, {134217727, 0}}));
    soil->updateMaps();
    EXPECT_EQ(modifiedCount(negative), negativeBefore + step);
    EXPECT_EQ(modifiedCount(positive), positiveBefore + step);
    EXPECT_EQ(modifiedCount(water), waterBefore + step);
    EXPECT_TRUE(soil->getPendingAttributeBlocks().empty());
    EXPECT_TRUE(soil->getPendingWaterBlocks().empty());
    const osg::Image& uploaded = *negative.getTexture()->getImage();
    EXPECT_EQ(uploaded.s(), 544);
    EXPECT_EQ(uploaded.getInternalTextureFormat(), 4);
    EXPECT_EQ(uploaded.getPixelFormat(), GLenum(GL_RGBA));
    // The texture's image points at the block's own pixels and holds no copy, so painting needs no
    // transfer, but the pixels have to live as long as the texture refers to them.
    EXPECT_EQ(uploaded.data(), negative.getImageData()) << "read in place";

    soil->updateMaps();
    EXPECT_EQ(modifiedCount(positive), positiveBefore + step) << "nothing painted, nothing uploaded";
}

TEST_F(SoilAttributeMapManagerTest, BlockSideOfZeroIsRefused)
{
    logging::testing::LogCapture log({"terrain.osgattributemap"});
    // A valid side other than the default of 32 is set first, so that the value kept after the
    // refusal is seen to be the last accepted one and not the default. Zero cannot be accepted
    // because pages are divided by this side to find their block.
    soil->setSqrtNumPagesPerImage(4);
    soil->setSqrtNumPagesPerImage(0);
    EXPECT_EQ(soil->getSqrtNumPagesPerImage(), 4u);
    EXPECT_EQ(log.messages("terrain.osgattributemap", logging::LEVEL_WARN).size(), 1u);
    uint32_t x = 0, y = 0;
    // With four pages a side, page (5, 6) is at column 5 mod 4 = 1 and row 6 mod 4 = 2 of its
    // block: 1 * 17 = 17 and 2 * 17 = 34.
    soil->getImageOffset({5, 6}, x, y);
    EXPECT_EQ(x, 17u);
    EXPECT_EQ(y, 34u);
}

TEST_F(SoilAttributeMapManagerTest, PageAddedBeforeItsHeightPageBindsAtItsNextUpdate)
{
    const Index index(33, 5);
    // The soil page is made while no height page exists at this index, so it has no state set to
    // put its textures on and stays unbound.
    auto* page = dynamic_cast<OsgSoilAttributeMap*>(soil->getOrCreateSoilAttributeMap(index));
    ASSERT_NE(page, nullptr) << "the factory makes the terrain's pages";
    EXPECT_FALSE(page->getTexturesAssociated());
    OsgHeightMap* height = heightPage(index);
    // Making the height page does not bind the waiting soil page; that is left to the soil page's
    // own update below.
    EXPECT_EQ(height->getOrCreateStateSet()->getTextureAttribute(8, osg::StateAttribute::TEXTURE), nullptr);

    page->update();
    ASSERT_TRUE(page->getTexturesAssociated());
    osg::StateSet* stateSet = height->getStateSet();
    ASSERT_NE(stateSet, nullptr);
    EXPECT_EQ(stateSet->getTextureAttribute(8, osg::StateAttribute::TEXTURE),
              soil->getAttributeImage(index)->getTexture().get());
    EXPECT_EQ(stateSet->getTextureAttribute(9, osg::StateAttribute::TEXTURE),
              soil->getWaterImage(index)->getTexture().get());
    EXPECT_EQ(stateSet->getTextureMode(8, GL_TEXTURE_2D), osg::StateAttribute::ON);
    const osg::Uniform* offset = stateSet->getUniform("SoilAttributeTextureOffset");
    ASSERT_NE(offset, nullptr);
    osg::Vec3 value;
    offset->get(value);
    // The page's position within its block, counted in pages and not pixels, followed by the side
    // of the block: 33 mod 32 = 1, 5 and 32.
    EXPECT_EQ(value, osg::Vec3(1.0f, 5.0f, 32.0f));
    EXPECT_EQ(soil->getPendingAttributeBlocks(), (std::set<Index>{{1, 0}})) << "painted once bound";
    EXPECT_EQ(soil->getPendingWaterBlocks(), (std::set<Index>{{1, 0}}));

    // Bound once: a later update adds nothing.
    soil->updateMaps();
    // The pending blocks were emptied just before, so a second binding or repaint would show up as
    // a new entry.
    page->update();
    EXPECT_TRUE(soil->getPendingAttributeBlocks().empty());
}

// Soil moved on a page raises its flags; the height page's texture callback has the page repainted, and
// the next update uploads the block once.
TEST_F(SoilAttributeMapManagerTest, ChangedSoilReachesItsImageThroughTheHeightPage)
{
    const Index index(0, 0);
    OsgHeightMap* height = heightPage(index);
    soil->getOrCreateSoilAttributeMap(index);
    // Uploads what making the page left pending, so that the upload at the end of the test comes
    // from the moved soil alone.
    soil->updateMaps();
    SoilAttributeMapImage& image = *soil->getAttributeImage(index);
    const uint8_t before = pixel(image, index, 3, 3)[3];

    // Changes the soil data and raises the page's two flags. The image keeps its old pixels until
    // the height page's texture callback runs, which the test calls by hand below.
    soil->putSoil(3, 3, dt::SoilAttributeSegment::water(0.5f));
    const dt::SoilAttributeMap& page = *soil->getSoilAttributeMap(index);
    ASSERT_TRUE(page.getAttributesChanged());
    ASSERT_TRUE(page.getWaterChanged());
    (*height->getTextureUpdater())(nullptr, nullptr);
    EXPECT_FALSE(page.getAttributesChanged());
    EXPECT_FALSE(page.getWaterChanged());
    EXPECT_EQ(pixel(image, index, 3, 3)[3], 255) << "water on top, was " << int(before);
    EXPECT_EQ(pixel(*soil->getWaterImage(index), index, 3, 3)[1], 63);
    // Read after the repaint and before updateMaps(), because painting and uploading are separate
    // steps and the growth checked below must come from the upload.
    const unsigned uploads = image.getTexture()->getImage()->getModifiedCount();
    soil->updateMaps();
    EXPECT_GT(image.getTexture()->getImage()->getModifiedCount(), uploads);
}

TEST_F(SoilAttributeMapManagerTest, RemoveAndClearDeleteThePagesAndClearDetachesTheTextures)
{
    const OsgSoilAttributeMapFactory& pages = soil->getSoilAttributeMapFactory();
    // The factory's count is taken first and compared by difference, so pages it may already hold
    // do not matter.
    const std::size_t before = pages.getNumPages();
    const Index bound(0, 0), unbound(1, 0), removed(2, 0);
    // Held by a counted reference because the test inspects its state set after the manager has
    // been cleared. The soil texture below is held for the same reason.
    osg::ref_ptr<OsgHeightMap> height = heightPage(bound);
    for (const Index& index : {bound, unbound, removed})
        soil->getOrCreateSoilAttributeMap(index);
    EXPECT_EQ(pages.getNumPages(), before + 3);
    osg::ref_ptr<osg::Texture2D> texture = soil->getAttributeImage(bound)->getTexture();
    soil->updateMaps();
    ASSERT_NE(texture->getImage()->data(), nullptr);

    // The page is deleted and not handed back, so null is the answer even though the page existed;
    // pointers to it are invalid from here on.
    EXPECT_EQ(soil->removePage(removed), nullptr);
    EXPECT_EQ(soil->getSoilAttributeMap(removed), nullptr);
    EXPECT_EQ(pages.getNumPages(), before + 2);

    // Leaves a block pending on purpose. The clear has to drop this entry too, or the updateMaps()
    // at the end would go looking for an image that is gone.
    soil->updateAttributeImage(unbound);
    dt::DynamicTerrainManager::instance()->clear();
    EXPECT_EQ(pages.getNumPages(), before);
    EXPECT_TRUE(soil->getSoilAttributeMaps().empty());
    EXPECT_TRUE(soil->getPendingAttributeBlocks().empty());
    // The height page outlives the clear: it keeps no soil texture, and the texture no pixels.
    osg::StateSet* stateSet = height->getStateSet();
    EXPECT_EQ(stateSet->getTextureAttribute(8, osg::StateAttribute::TEXTURE), nullptr);
    EXPECT_EQ(stateSet->getTextureAttribute(9, osg::StateAttribute::TEXTURE), nullptr);
    EXPECT_EQ(stateSet->getUniform("SoilAttributeTextureOffset"), nullptr);
    // The texture read the block's pixels in place, so it has to let go of its image when they are
    // freed; anyone still holding the texture would otherwise point at released memory.
    EXPECT_EQ(texture->getImage(), nullptr);
    soil->updateMaps();
    EXPECT_TRUE(soil->getPendingWaterBlocks().empty());
}

// A soil server never takes pages from the cache; a station does, once, unless the record does not fit
// its grid.
TEST_F(SoilAttributeMapManagerTest, PagesFromCachedRecords)
{
    // A record of a changed page, as another station sends it.
    const Index index(3, -2);
    // A reference to a live page, from which the records are built. It is invalid after the clear
    // below, so both records have to be made before that.
    dt::SoilAttributeMap& source = *soil->getOrCreateSoilAttributeMap(index);
    setPost(source, 5, 6, {dt::SoilAttributeSegment::water(0.25f), layer(0.7f, 0.2f, 0.1f, 1.5f)});
    source.updateChanged(5, 6, true);
    // Builds a record from the source page; the caller owns the result. The data is that of a 17
    // by 17 page, whatever column count is asked for, which is how a record that does not fit the
    // grid is made.
    auto record = [&](uint16_t columns)
    {
        auto* pdu = new KDIS::PDU::Soil_Attribute_Map_PDU;
        dt::SoilAttributeMapPduData data;
        EXPECT_TRUE(source.createPduData(17, 17, data, true));
        gmtl::Vec3d se, nw, sw;
        // The corners place the record in the world. No page index is set on it, yet the cache
        // later finds it under the index of this page.
        terrain->toGcc(index, se, nw, sw);
        pdu->SetSouthWestCorner(KDIS::DATA_TYPE::WorldCoordinates(sw[0], sw[1], sw[2]));
        pdu->SetNorthWestVector(KDIS::DATA_TYPE::Vector(float(nw[0]), float(nw[1]), float(nw[2])));
        pdu->SetSouthEastVector(KDIS::DATA_TYPE::Vector(float(se[0]), float(se[1]), float(se[2])));
        pdu->SetNumberOfCols(columns);
        pdu->SetNumberOfRows(17);
        pdu->SetNumAttributes(data.numAttributes);
        pdu->SetMaxSegmentMass(data.maxSegmentMass);
        pdu->SetMaxSegmentLength(data.maxSegmentLength);
        std::vector<uint8_t> counts = data.numSegments;
        // For 17 columns the size stays at 289 and nothing changes. For 9 columns the counts are
        // cut to 9 * 17 = 153, to agree with the stated grid, while lengths and values stay as
        // they were.
        counts.resize(std::size_t(columns) * 17, counts.back());
        pdu->SetNumSegments(counts);
        pdu->SetSegmentLengths(data.segmentLengths);
        pdu->SetAttributeValues(data.attributeValues);
        pdu->SetAttributeTypes(data.attributeTypes);
        return pdu;
    };
    std::unique_ptr<KDIS::PDU::Soil_Attribute_Map_PDU> good(record(17)), bad(record(9));
    // Removes the source page, so that the next request for this index has to make a new one.
    dt::DynamicTerrainManager::instance()->clear();
    SoilAttributeMapCache& cache = soil->getPrefetchedSoilAttributeMapCache();
    // Asks for the page, making it if it is missing, and returns its top layer. The source of the
    // page is decided when it is made, so the manager is cleared before each call that tests a new
    // case.
    auto freshTop = [&](uint32_t c, uint32_t r)
    { return soil->getOrCreateSoilAttributeMap(index)->getPost(c, r).getTopSegment(); };

    dt::DynamicTerrainManager::instance()->setSimManager(true);
    cache.addPdu(new KDIS::PDU::Soil_Attribute_Map_PDU(*good));
    EXPECT_FALSE(freshTop(5, 6).isWater()) << "the soil server samples";
    // The record stays in the cache when the soil server passes it over, and it outlives the clear
    // that follows. The station's request below is served from this same record.
    EXPECT_TRUE(cache.contains(index));
    dt::DynamicTerrainManager::instance()->setSimManager(false);
    dt::DynamicTerrainManager::instance()->clear();

    EXPECT_TRUE(freshTop(5, 6).isWater());
    // Segment 0 is the water on top, so the soil is segment 1. The tolerance is wide because the
    // record carries the fractions as single bytes.
    EXPECT_NEAR(soil->getSoilAttributeMap(index)->getPost(5, 6).getSegment(1).getClayPercentage(), 0.7, 0.05)
        << "as the record's codes carry it";
    EXPECT_FALSE(cache.contains(index));
    dt::DynamicTerrainManager::instance()->clear();

    logging::testing::LogCapture log({"terrain.osgattributemap"});
    cache.addPdu(new KDIS::PDU::Soil_Attribute_Map_PDU(*bad));
    EXPECT_FALSE(freshTop(5, 6).isWater()) << "sampled instead";
    EXPECT_FALSE(cache.contains(index)) << "the record is dropped";
    EXPECT_TRUE(log.contains(logging::LEVEL_WARN, "Dropping cached soil page record for page 3, -2"));
    EXPECT_TRUE(log.contains(logging::LEVEL_INFO, "Creating osg soil attribute map 3, -2"));
}

// Received records are checked by the data model before anything changes.
TEST_F(SoilAttributeMapManagerTest, ReceivedRecordWhoseCountsDoNotMatchChangesNothing)
{
    const Index index(0, 0);
    dt::SoilAttributeMap& page = *soil->getOrCreateSoilAttributeMap(index);
    // A copy and not a reference, so that it still shows the old layers if the page were changed.
    const dt::SoilAttributePost before = page.getPost(3, 3);
    KDIS::PDU::Soil_Attribute_Map_PDU pdu;
    gmtl::Vec3d se, nw, sw;
    terrain->toGcc(index, se, nw, sw);
    pdu.SetSouthWestCorner(KDIS::DATA_TYPE::WorldCoordinates(sw[0], sw[1], sw[2]));
    pdu.SetNorthWestVector(KDIS::DATA_TYPE::Vector(float(nw[0]), float(nw[1]), float(nw[2])));
    pdu.SetSouthEastVector(KDIS::DATA_TYPE::Vector(float(se[0]), float(se[1]), float(se[2])));
    pdu.SetNumberOfCols(17);
    pdu.SetNumberOfRows(17);
    pdu.SetNumAttributes(3);
    pdu.SetAttributeTypes({0, 1, 2});
    // One layer per post: 17 * 17 = 289 counts and as many lengths agree with the grid. With three
    // attributes each, 867 values are needed and 866 are given, so the values are the one thing
    // that does not match.
    pdu.SetNumSegments(std::vector<uint8_t>(17 * 17, 1));
    pdu.SetSegmentLengths(std::vector<uint16_t>(17 * 17, 100));
    pdu.SetAttributeValues(std::vector<uint8_t>(17 * 17 * 3 - 1, 9)); // one value short
    logging::testing::LogCapture log({"dt"});
    soil->onSoilAttributeMapUpdate(pdu);
    EXPECT_EQ(log.messages("dt", logging::LEVEL_ERROR).size(), 1u);
    EXPECT_TRUE(page.getPost(3, 3).sameLayers(before));
}

// One line per layer of every post, from its bottom to its top under the height page's surface.
TEST_F(SoilAttributeMapManagerTest, DebugGeometryDrawsEveryLayer)
{
    osg::ref_ptr<sceneutils::SimpleGeometryGenerator> generator = new sceneutils::SimpleGeometryGenerator;
    soil->setDebugGeometry(generator);
    const Index index(1, 1);
    dt::SoilAttributeMap& page = *soil->getOrCreateSoilAttributeMap(index);
    // The surface is set to 2.0, the sum of the two layers at this post, 0.5 of water and 1.5 of
    // soil. The lowest layer therefore starts at height 0.
    heightPage(index)->setHeight(0, 0, 2.0f, true, false, 0.0f);
    setPost(page, 0, 0, {dt::SoilAttributeSegment::water(0.5f), layer(0.2f, 0.3f, 0.5f, 1.5f)});
    // Counted after the post was replaced, since each layer adds one line, and so two vertices, to
    // the geometry.
    std::size_t layers = 0;
    for (const dt::SoilAttributePost& post : page.getPosts().getValues())
        layers += post.getNumSegments();
    soil->updateDebugGeometry();
    // Takes the generator away from the soil manager. The test's own reference keeps the drawn
    // geometry alive for the checks.
    soil->setDebugGeometry(nullptr);

    auto* geode = dynamic_cast<osg::Geode*>(generator->getChild(0));
    ASSERT_NE(geode, nullptr);
    const auto* geometry = geode->getDrawable(0)->asGeometry();
    const auto* vertices = dynamic_cast<const osg::Vec3Array*>(geometry->getVertexArray());
    const auto* colours = dynamic_cast<const osg::Vec4Array*>(geometry->getColorArray());
    ASSERT_EQ(vertices->size(), 2 * layers);
    // Post (0, 0) comes first: the water from 1.5 to 2, then the soil from 0 to 1.5, at the page corner.
    const osg::Vec3 corner(4.0f, 4.0f, 0.0f);
    EXPECT_EQ((*vertices)[0], corner + osg::Vec3(0, 0, 1.5f));
    EXPECT_EQ((*vertices)[1], corner + osg::Vec3(0, 0, 2.0f));
    EXPECT_EQ((*vertices)[2], corner);
    EXPECT_EQ((*colours)[0], osg::Vec4(0, 0, 1, 1)) << "water: no texture, all water";
    const dt::SoilAttributeSegment& soilLayer = page.getPost(0, 0).getSegment(1);
    // Entry 2 is the first vertex of the second line, as colours are stored per vertex. From the
    // layer's fractions 0.2, 0.3 and 0.5, the first two channels come to 0.2 + 0.5 = 0.7 and 0.3 +
    // 0.5 = 0.8; the third is the layer's share of water.
    EXPECT_EQ((*colours)[2], osg::Vec4(0.7f, 0.8f, soilLayer.getWaterVolumePercentage(), 1.0f));
}

TEST_F(SoilAttributeMapManagerTest, SamplerAnswersTheSoilCodeOfTheLoadedTerrain)
{
    osg::ref_ptr<osg::Geode> coded = makeFlat(50.0, 0.0);
    // User values in OSG keep their type, so the cast matters: a bare 7 would be stored as an int.
    coded->setUserValue("SMC", short(7));
    OsgSoilAttributeSampler sampler;
    load(coded);
    EXPECT_EQ(sampler.getSoilCode(gmtl::Vec3d(1.0, 2.0, 10.0)), 7u);
    // The coded ground has to go before the plain one is loaded. Both lie at height 0, and with
    // the two in place the sampler could still meet the code 7.
    terrain->getOverlayNode()->removeChild(coded.get());
    load(makeFlat(50.0, 0.0));
    EXPECT_EQ(sampler.getSoilCode(gmtl::Vec3d(1.0, 2.0, 10.0)), 0u);
    EXPECT_EQ(sampler.getSoilCode(gmtl::Vec3d(500.0, 2.0, 10.0)), 0u) << "no terrain there";
}

// Codes select the profiles of the profile file in their order: 2 is "clay", 3 "sand".
TEST_F(SoilAttributeMapManagerTest, SoilCodesSelectProfiles)
{
    // Replaces the profiles for the whole process. QUORVIS_SOURCE_DIR must be set in the
    // environment, since a std::string cannot be built from a null pointer.
    ASSERT_TRUE(dt::SoilProfile::load(std::string(std::getenv("QUORVIS_SOURCE_DIR")) +
                                      "/assets/data/soil/soilProfiles.xml"));
    osg::ref_ptr<osg::Geode> clay = makeSurface(2.0, 1, [](double, double) { return 0.0; });
    clay->setUserValue("SMC", short(2));
    osg::ref_ptr<osg::Geode> sand = makeSurface(2.0, 1, [](double, double) { return 0.0; });
    sand->setUserValue("SMC", short(3));
    // The two patches are moved so that clay covers x from 0 to 4, which is page (0, 0), and sand
    // x from 4 to 8, which is page (1, 0).
    osg::ref_ptr<osg::MatrixTransform> west = new osg::MatrixTransform(osg::Matrix::translate(2.0, 2.0, 0.0));
    west->addChild(clay.get());
    osg::ref_ptr<osg::MatrixTransform> east = new osg::MatrixTransform(osg::Matrix::translate(6.0, 2.0, 0.0));
    east->addChild(sand.get());
    // Both patches are loaded before any soil page is requested, because a page samples the
    // terrain's codes when it is made.
    load(west);
    load(east);
    // Post (8, 8) is the middle of a grid of 17 by 17, 2 metres from each edge of the page, so the
    // neighbouring patch cannot affect the sample.
    const dt::SoilAttributeSegment clayTop =
        soil->getOrCreateSoilAttributeMap({0, 0})->getPost(8, 8).getTopSegment();
    const dt::SoilAttributeSegment sandTop =
        soil->getOrCreateSoilAttributeMap({1, 0})->getPost(8, 8).getTopSegment();
    EXPECT_NEAR(clayTop.getClayPercentage(),
                dt::SoilProfile::find("clay")->getLayers()[0].getClayPercentage(), 1e-6);
    EXPECT_NEAR(sandTop.getSandPercentage(),
                dt::SoilProfile::find("sand")->getLayers()[0].getSandPercentage(), 1e-6);
    // Puts the built-in profiles back, so that tests run later in the same process do not sample
    // with those of the file.
    dt::SoilProfile::useBuiltIn();
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
