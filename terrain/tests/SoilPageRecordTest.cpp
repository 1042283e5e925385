// Soil pages in terrain state records: what serialize writes, as the PDU library and tshark read it back.
#include "terrain/tests/SoilPageFixture.h"

#include "PeerTools.h"
#include "logging/testing/LogCapture.h"
#include "platform/pdu/DIS_Logger_Playback.h"
#include "platform/pdu/DIS_Logger_Record.h"
#include "platform/pdu/PDU_Factory.h"
#include "platform/pdu/Soil_Attribute_Map_PDU.h"
#include "terrain/OsgSoilAttributeMap.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

using Index = dt::DynamicTerrainPageIndex;
using KDIS::PDU::Soil_Attribute_Map_PDU;

/// Every record of a recording, decoded by the PDU library.
std::vector<std::unique_ptr<KDIS::PDU::Header>> readBack(const std::string& file,
                                                         std::vector<std::size_t>* sizes = nullptr)
{
    std::vector<std::unique_ptr<KDIS::PDU::Header>> pdus;
    // The loop makes a new stream for each record, and an empty recording ends it at once, so the
    // caller gets an empty list.
    KDIS::UTILS::DIS_Logger_Playback playback(file, 3000);
    while (!playback.EndOfLogReached())
    {
        KDIS::KUINT64 time = 0;
        KDIS::KDataStream stream;
        playback.GetNextPDU(time, stream);
        // The size is taken before decoding, so it is the byte count of the record as it came from
        // the file.
        if (sizes)
            sizes->push_back(stream.GetBufferSize());
        pdus.push_back(KDIS::UTILS::PDU_Factory().Decode(stream));
    }
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // The pages read so far still go back to the caller.
    EXPECT_EQ(playback.GetDamage(), "");
    return pdus;
}

class SoilPageRecordTest : public SoilPageTest
{
protected:
    OsgSoilAttributeMap& page(const Index& index)
    {
        // The cast to a reference throws if the manager made another page type, so a test stops
        // here instead of running on with a null pointer.
        return dynamic_cast<OsgSoilAttributeMap&>(*soil->getOrCreateSoilAttributeMap(index));
    }
    /// Writes the page's record (if any) into a fresh recording.
    void serialize(const OsgSoilAttributeMap& page, const std::string& file)
    {
        KDIS::UTILS::DIS_Logger_Record record(file, false);
        page.serialize(record);
        // Saving comes last, and the recording object is gone when this returns, so the file can
        // then be read back. If the page wrote no record, the save still happens.
        record.Save();
    }
};

TEST_F(SoilPageRecordTest, RecordReadsBackIntoAFreshManager)
{
    const Index index(1, -2);
    OsgSoilAttributeMap& source = page(index);
    heightPage(index);
    // Two posts with different layer counts, three and two. Post (16, 16) is the last of the 17 by
    // 17 grid, so a lost last post or a mixed-up order shows in the comparison.
    setPost(source, 2, 3,
            {dt::SoilAttributeSegment::water(0.2f), layer(0.5f, 0.3f, 0.2f, 0.4f),
             layer(0.1f, 0.2f, 0.7f, 3.0f)});
    setPost(source, 16, 16, {layer(0.2f, 0.6f, 0.2f, 0.05f, 0.9f, 0.0f), layer(0.3f, 0.3f, 0.4f, 2.0f)});
    // One changed post is enough for the record to carry the whole page: the second post is not
    // marked here, yet all 289 points are expected.
    source.updateChanged(2, 3, true);
    dt::SoilAttributeMapPduData expected;
    ASSERT_TRUE(source.createPduData(17, 17, expected, true));
    serialize(source, "soil_record.pcap");

    auto pdus = readBack("soil_record.pcap");
    ASSERT_EQ(pdus.size(), 1u);
    auto* pdu = dynamic_cast<Soil_Attribute_Map_PDU*>(pdus[0].get());
    ASSERT_NE(pdu, nullptr);
    EXPECT_EQ(pdu->GetPduNumber(), 0);
    EXPECT_EQ(pdu->GetPduTotal(), 1);
    EXPECT_EQ(pdu->GetNumberOfCols(), 17);
    EXPECT_EQ(pdu->GetNumberOfRows(), 17);
    EXPECT_EQ(pdu->GetNumberOfPoints(), 289);
    // The corner and vectors are geocentric: the page's own as the terrain manager gives them.
    gmtl::Vec3d se, nw, sw;
    // The order of the results matters: south-east vector, north-west vector, then the south-west
    // corner.
    terrain->toGcc(index, se, nw, sw);
    EXPECT_NEAR(pdu->GetSouthWestCorner().GetX(), sw[0], 1e-6);
    EXPECT_NEAR(pdu->GetSouthWestCorner().GetZ(), sw[2], 1e-6);
    EXPECT_NEAR(pdu->GetNorthWestVector().GetY(), nw[1], 1e-4);
    EXPECT_NEAR(pdu->GetSouthEastVector().GetX(), se[0], 1e-4);

    // Empties the manager so that the page can only come back from the record. From here on the
    // test uses the expected data and no longer the source page.
    dt::DynamicTerrainManager::instance()->clear();
    soil->onSoilAttributeMapUpdate(*pdu);
    const dt::SoilAttributeMap* received = soil->getSoilAttributeMap(index);
    ASSERT_NE(received, nullptr);
    dt::SoilAttributeMapPduData again;
    // Both sides are compared in encoded form, so exact equality holds without a tolerance for
    // what encoding rounds off.
    ASSERT_TRUE(received->createPduData(17, 17, again, true));
    EXPECT_EQ(again.numSegments, expected.numSegments);
    EXPECT_EQ(again.segmentLengths, expected.segmentLengths);
    EXPECT_EQ(again.attributeValues, expected.attributeValues);
    EXPECT_EQ(again.attributeTypes, expected.attributeTypes);
    EXPECT_TRUE(received->getPost(2, 3).getTopSegment().isWater());

    // The record file is a capture: tshark's DIS dissector sees the header with our soil page type.
    int code = 0;
    // The quotes keep the shell from taking the separator as a pipe. One packet gives one line,
    // with the fields in the order asked for: port, then PDU type.
    const auto rows = peer::lines(peer::run(
        "tshark -r soil_record.pcap -T fields -E separator='|' -e udp.dstport -e dis.pdu_type 2>/dev/null",
        &code));
    ASSERT_EQ(code, 0) << "tshark failed";
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], "3000|211");
}

TEST_F(SoilPageRecordTest, UnchangedPageWritesNothingAndFullPageFitsTheRecordLimit)
{
    serialize(page({0, 0}), "soil_unchanged.pcap");
    EXPECT_TRUE(readBack("soil_unchanged.pcap").empty());

    // Every post at the layer limit of 4.
    OsgSoilAttributeMap& full = page({1, 0});
    // The four layers below fill a post only while this limit is 4, so another limit must stop the
    // test.
    ASSERT_EQ(full.getMaxSegments(), 4u);
    for (uint32_t r = 0; r < full.getNumRows(); ++r)
        for (uint32_t c = 0; c < full.getNumColumns(); ++c)
        {
            setPost(full, c, r,
                    {layer(0.1f, 0.2f, 0.7f, 0.1f), layer(0.3f, 0.3f, 0.4f, 0.2f),
                     layer(0.5f, 0.3f, 0.2f, 0.3f), layer(0.2f, 0.2f, 0.6f, 3.0f)});
            full.updateChanged(c, r, true);
        }
    serialize(full, "soil_full.pcap");
    std::vector<std::size_t> sizes;
    const auto pdus = readBack("soil_full.pcap", &sizes);
    ASSERT_EQ(pdus.size(), 1u);
    EXPECT_LE(sizes[0], 8192u);
    // 289 posts with 4 layers each give 1156 lengths, so no layer was dropped to stay within the
    // size limit.
    EXPECT_EQ(dynamic_cast<Soil_Attribute_Map_PDU&>(*pdus[0]).GetSegmentLengths().size(), 289u * 4);
}

TEST_F(SoilPageRecordTest, FailedWriteIsLoggedAndSwallowed)
{
    OsgSoilAttributeMap& changed = page({0, 0});
    // Without a change the page would write nothing, and there would be no failure to log.
    changed.updateChanged(0, 0, true);
    logging::testing::LogCapture log({"terrain.osgattributemap"});
    // On Linux this device opens normally but refuses each write as if the disk were full.
    KDIS::UTILS::DIS_Logger_Record full("/dev/full", true);
    EXPECT_NO_THROW(changed.serialize(full));
    EXPECT_TRUE(log.contains(logging::LEVEL_CRIT, "Failed to serialize soil attribute map : "));
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
