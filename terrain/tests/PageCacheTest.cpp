// The caches of received pages: eviction, ties, requested marks and the ownership of the PDUs.
#include "terrain/tests/TerrainFixture.h"

#include "terrain/OsgSoilAttributeMapManager.h"
#include "terrain/PageCaches.h"

#include <vector>

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

/// A height PDU that counts its living instances, placed over page `index` as a sender would place it.
class CountedPdu : public KDIS::PDU::Scaled_Height_Map_PDU
{
public:
    explicit CountedPdu(const dt::DynamicTerrainPageIndex& index, double offset = 0.0)
    {
        ++alive;
        gmtl::Vec3d se, nw, sw;
        TerrainManager::instance()->toGcc(index, se, nw, sw);
        // A corner that, made terrain-local, lies a hair south-west of the page corner.
        gmtl::Vec3d local, shifted;
        TerrainManager::instance()->convertGccToTerrainLocal(sw, local);
        local[0] -= offset;
        local[1] -= offset;
        TerrainManager::instance()->convertTerrainLocalToGcc(local, shifted);
        SetSouthWestCorner(KDIS::DATA_TYPE::WorldCoordinates(shifted[0], shifted[1], shifted[2]));
        SetNorthWestVector(KDIS::DATA_TYPE::Vector(float(nw[0]), float(nw[1]), float(nw[2])));
        SetSouthEastVector(KDIS::DATA_TYPE::Vector(float(se[0]), float(se[1]), float(se[2])));
    }
    ~CountedPdu() override { --alive; }
    static inline int alive = 0;
};

using Index = dt::DynamicTerrainPageIndex;

class PageCacheTest : public TerrainTest
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(CountedPdu::alive, 0) << "every PDU the caches took is deleted once";
        TerrainTest::TearDown();
    }
};

TEST_F(PageCacheTest, CacheRulesAsOneTable)
{
    enum class Step
    {
        Add,      // add (index, new PDU)
        AddPdu,   // addPdu (new PDU placed over index)
        Tie,      // setEntry (index, (new PDU, stamp 7))
        Get,      // get leaves the stamp
        Capacity, // setCapacity (index.x)
        Mark,     // markRequested (index)
    };
    using Steps = std::vector<std::pair<Step, Index>>;
    Steps seventeen;
    for (int k = 0; k < 17; ++k)
        seventeen.push_back({Step::Add, Index(k, 0)});
    const struct
    {
        const char* name;
        unsigned capacity;
        Steps steps;
        std::vector<Index> kept, gone;
        unsigned size;
    } cases[] = {
        {"17 keys into 16 evict and free the first",
         16,
         seventeen,
         {Index(1, 0), Index(16, 0)},
         {Index(0, 0)},
         16},
        {"addPdu of a cached page takes the newer PDU and refreshes the entry",
         2,
         {{Step::Add, Index(0, 0)},
          {Step::Add, Index(1, 0)},
          {Step::AddPdu, Index(0, 0)},
          {Step::Add, Index(2, 0)}},
         {Index(0, 0), Index(2, 0)},
         {Index(1, 0)},
         2},
        {"ties go to the smallest key",
         2,
         {{Step::Tie, Index(5, 5)}, {Step::Tie, Index(-3, 9)}, {Step::Add, Index(7, 0)}},
         {Index(5, 5), Index(7, 0)},
         {Index(-3, 9)},
         2},
        {"get does not refresh",
         2,
         {{Step::Add, Index(0, 0)},
          {Step::Add, Index(0, 1)},
          {Step::Get, Index(0, 0)},
          {Step::Add, Index(0, 2)}},
         {Index(0, 1), Index(0, 2)},
         {Index(0, 0)},
         2},
        {"a smaller capacity evicts one entry per new key",
         3,
         {{Step::Add, Index(0, 0)},
          {Step::Add, Index(0, 1)},
          {Step::Add, Index(0, 2)},
          {Step::Capacity, Index(1, 0)},
          {Step::Add, Index(0, 3)}},
         {Index(0, 1), Index(0, 2), Index(0, 3)},
         {Index(0, 0)},
         3},
        {"adding clears the requested mark",
         4,
         {{Step::Mark, Index(4, 4)}, {Step::Add, Index(4, 4)}},
         {Index(4, 4)},
         {},
         1},
        {"capacity 0 stores nothing and frees the PDU",
         0,
         {{Step::AddPdu, Index(0, 0)}, {Step::Add, Index(1, 1)}},
         {},
         {Index(0, 0), Index(1, 1)},
         0},
    };
    for (const auto& c : cases)
    {
        {
            HeightMapCache cache;
            cache.setCapacity(c.capacity);
            for (const auto& [step, index] : c.steps)
                switch (step)
                {
                case Step::Add:
                {
                    auto* pdu = new CountedPdu(index);
                    cache.add(index, pdu);
                    // A known key keeps its PDU and nothing is stored at capacity 0: the offered one stays
                    // ours.
                    if (!cache.contains(index) || cache.get(index) != pdu)
                        delete pdu;
                    break;
                }
                case Step::AddPdu:
                    cache.addPdu(new CountedPdu(index));
                    break;
                case Step::Tie:
                    cache.setEntry(index, {new CountedPdu(index), 7u});
                    break;
                case Step::Get:
                    cache.get(index);
                    break;
                case Step::Capacity:
                    cache.setCapacity(unsigned(index.x));
                    break;
                case Step::Mark:
                    cache.markRequested(index);
                    break;
                }
            EXPECT_EQ(cache.size(), c.size) << c.name;
            EXPECT_EQ(CountedPdu::alive, int(c.size)) << c.name << ": evicted PDUs are freed";
            for (const Index& index : c.kept)
            {
                EXPECT_TRUE(cache.contains(index)) << c.name << " keeps " << index.x << "," << index.y;
                EXPECT_FALSE(cache.isRequested(index)) << c.name;
            }
            for (const Index& index : c.gone)
                EXPECT_FALSE(cache.contains(index)) << c.name << " drops " << index.x << "," << index.y;
        }
        EXPECT_EQ(CountedPdu::alive, 0) << c.name << ": the cache frees what it holds";
    }
}

TEST_F(PageCacheTest, AddPduReplacesTheCachedPduOfItsPageAndClearsTheMark)
{
    HeightMapCache cache;
    const Index page(2, -3);
    cache.markRequested(page);
    auto* first = new CountedPdu(page);
    cache.addPdu(first);
    EXPECT_FALSE(cache.isRequested(page));
    ASSERT_TRUE(cache.contains(page));
    EXPECT_EQ(cache.get(page), first);

    // A newer record of the same page, its corner a hair off after the geocentric round trip.
    auto* second = new CountedPdu(page, 1e-6);
    cache.addPdu(second);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.get(page), second);
    EXPECT_EQ(CountedPdu::alive, 1);
    cache.addPdu(second);
    EXPECT_EQ(CountedPdu::alive, 1) << "the same PDU again is kept, not freed";

    cache.remove(page);
    EXPECT_FALSE(cache.contains(page));
    EXPECT_EQ(CountedPdu::alive, 0);

    cache.markRequested(Index(9, 9));
    cache.addAtLocation(gmtl::Vec3d(37.0, 39.5, 0.0), new CountedPdu(Index(9, 9)));
    EXPECT_TRUE(cache.contains(Index(9, 9)));
    EXPECT_FALSE(cache.isRequested(Index(9, 9)));
}

TEST_F(PageCacheTest, SoilCacheOwnsItsPdusToo)
{
    SoilAttributeMapCache& cache =
        terrain->getSoilAttributeMapManager()->getPrefetchedSoilAttributeMapCache();
    auto* pdu = new KDIS::PDU::Soil_Attribute_Map_PDU;
    gmtl::Vec3d se, nw, sw;
    terrain->toGcc(Index(-1, 4), se, nw, sw);
    pdu->SetSouthWestCorner(KDIS::DATA_TYPE::WorldCoordinates(sw[0], sw[1], sw[2]));
    pdu->SetNorthWestVector(KDIS::DATA_TYPE::Vector(float(nw[0]), float(nw[1]), float(nw[2])));
    pdu->SetSouthEastVector(KDIS::DATA_TYPE::Vector(float(se[0]), float(se[1]), float(se[2])));
    cache.addPdu(pdu);
    EXPECT_TRUE(cache.contains(Index(-1, 4)));
    cache.remove(Index(-1, 4));
    EXPECT_EQ(cache.size(), 0u);
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
