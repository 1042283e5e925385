// Page export over loopback: the dig callback sends a changed page once, with geocentric corners, and the
// page-send threads address each queued page to its requester.
#include "agent/AgentNode.h" // sigc++ before the Qt headers that define its words as macros
#include "dis/tests/DisTestSupport.h"
#include "logging/testing/LogCapture.h"
#include "platform/dt/DynamicTerrainPagePduData.h"
#include "platform/pdu/Scaled_Height_Map_PDU.h"
#include "platform/pdu/tests/PeerTools.h"
#include "terrain/OsgHeightMap.h"
#include "terrain/SendDynamicTerrainPagesThread.h"
#include "terrain/tests/DigFixture.h"
#include "terrain/tests/ScratchFolder.h"
#include "utils/tests/ReferenceTool.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

using logging::testing::LogCapture;
using testsupport::Datagram;
using testsupport::UdpPeer;
using Index = dt::DynamicTerrainPageIndex;
namespace fs = std::filesystem;

class PageExportTest : public DigTest
{
protected:
    void SetUp() override
    {
        DigTest::SetUp();
        testsupport::configureLoopback(station.port(), UdpPeer::freePort());
    }
    void TearDown() override
    {
        dis::DISInterface::kill();
        DigTest::TearDown();
    }

    /// Digs a few posts of the page (and commits).
    void change(OsgHeightMap* p)
    {
        for (uint32_t k = 2; k < 6; ++k)
            p->changePostHeight(k, k + 1, -0.1f * float(k));
        manager->commit();
    }
    bool nothingArrives() const
    {
        Datagram d;
        return !station.receive(d, 200);
    }

    UdpPeer station;
};

TEST_F(PageExportTest, AChangedPageArrivesOnceWithGeocentricCornersAndRebuildsTheHeights)
{
    OsgHeightMap* p = page(0, 0);
    change(p);
    LogCapture log({"digupdate"});
    callback->exportData(static_cast<const dt::HeightMap*>(p));
    Datagram d;
    ASSERT_TRUE(station.receive(d, 1000));
    EXPECT_TRUE(log.contains(logging::LEVEL_INFO, "Height Map has changes"));
    auto pdu = distest::decodeAs<KDIS::PDU::Scaled_Height_Map_PDU>(d);
    ASSERT_TRUE(pdu);
    EXPECT_EQ(pdu->GetReceivingID(), KDIS::DATA_TYPE::SimulationIdentifier(65535, 65535));

    // Corners: the page origin and its two edges, geocentric, as CartConvert places them.
    const gmtl::Vec3d origin = manager->toTerrainLocal(Index(0, 0));
    const std::array<float, 2>& breadth = manager->getPageBreadth();
    std::vector<std::string> input;
    const gmtl::Vec3d corners[] = {origin, origin + gmtl::Vec3d(0, breadth[1], 0),
                                   origin + gmtl::Vec3d(breadth[0], 0, 0)};
    for (const gmtl::Vec3d& local : corners)
    {
        gmtl::Vec3d gdc;
        terrain->convertTerrainLocalToGdc(local, gdc);
        char line[128];
        std::snprintf(line, sizeof line, "%.12f %.12f %.6f", gdc[1], gdc[0], gdc[2]);
        input.push_back(line);
    }
    const std::vector<std::string> output = utility::test::runReferenceTool("CartConvert -p 6", input);
    ASSERT_EQ(output.size(), 3u);
    std::array<gmtl::Vec3d, 3> reference;
    for (int k = 0; k < 3; ++k)
    {
        const std::vector<std::string> xyz = utility::test::fields(output[k]);
        ASSERT_EQ(xyz.size(), 3u);
        reference[k] = gmtl::Vec3d(std::stod(xyz[0]), std::stod(xyz[1]), std::stod(xyz[2]));
    }
    const auto& sw = pdu->GetSouthWestCorner();
    EXPECT_NEAR(sw.GetX(), reference[0][0], 1e-3);
    EXPECT_NEAR(sw.GetY(), reference[0][1], 1e-3);
    EXPECT_NEAR(sw.GetZ(), reference[0][2], 1e-3);
    const auto& nw = pdu->GetNorthWestVector();
    EXPECT_NEAR(nw.GetX(), reference[1][0] - reference[0][0], 1e-2);
    EXPECT_NEAR(nw.GetY(), reference[1][1] - reference[0][1], 1e-2);
    EXPECT_NEAR(nw.GetZ(), reference[1][2] - reference[0][2], 1e-2);

    // Sent once: the second export finds nothing new; a state-file record in between clears nothing.
    callback->exportData(static_cast<const dt::HeightMap*>(p));
    EXPECT_TRUE(nothingArrives());
    p->changePostHeight(8, 8, 0.3f);
    manager->commit();
    {
        ScratchFolder root("export_state");
        root.write("scenario/dug/keep", "");
        utility::CoreConfiguration::setRootPath(root.path.string() + "/");
        terrain->serialize("dug");
        EXPECT_GT(fs::file_size(root / "scenario/dug/terrain.log"), 0u);
        utility::CoreConfiguration::setRootPath(QUORVIS_RUN_ROOT "/");
    }
    callback->exportData(static_cast<const dt::HeightMap*>(p));
    EXPECT_TRUE(station.receive(d, 1000)) << "the state file's record left the export mark alone";
    const auto changed = p->getHeights();

    // A fresh manager applying the record shows the same heights within half the scale.
    dt::DynamicTerrainManager::instance()->clear();
    pdu = distest::decodeAs<KDIS::PDU::Scaled_Height_Map_PDU>(d);
    ASSERT_TRUE(pdu);
    manager->onHeightMapUpdate(*pdu);
    const dt::HeightMap* received = manager->getHeightMap(Index(0, 0));
    ASSERT_NE(received, nullptr);
    for (uint32_t r = 0; r < changed.getNumRows(); ++r)
        for (uint32_t c = 0; c < changed.getNumColumns(); ++c)
            ASSERT_NEAR(received->getHeight(c, r), changed(c, r), pdu->GetScale() / 2.0 + 1e-6)
                << c << "," << r;

    // Neither a received page nor a new page on untouched ground goes out again.
    callback->exportData(received);
    callback->exportData(static_cast<const dt::HeightMap*>(page(3, 3)));
    EXPECT_TRUE(nothingArrives());
}

TEST_F(PageExportTest, NothingGoesOutForANullPageOrWhileDisIsOff)
{
    OsgHeightMap* p = page(0, 0);
    change(p);
    LogCapture log({"digupdate"});
    callback->exportData(static_cast<const dt::HeightMap*>(nullptr));
    callback->exportData(static_cast<const dt::SoilAttributeMap*>(nullptr));
    EXPECT_TRUE(log.all().empty()) << "not even the DEBUG line";
    testsupport::configure("<config><dis enabled=\"false\" subnet=\"127.0.0.1\" send_port=\"" +
                           std::to_string(station.port()) + "\"/></config>");
    callback->exportData(static_cast<const dt::HeightMap*>(p));
    EXPECT_TRUE(nothingArrives());
    ASSERT_EQ(log.all().size(), 1u);
    EXPECT_EQ(log.all()[0].message, "Checking if DISInterface is on");
}

TEST_F(PageExportTest, TsharkSeesOurPduTypeInACaptureOfTheExport)
{
    const std::string capture = "page_export." + std::to_string(::getpid()) + ".pcap";
    OsgHeightMap* p = page(0, 0);
    change(p);
    {
        peer::LoopbackCapture tshark(station.port(), 1, capture);
        ASSERT_TRUE(tshark.started()) << tshark.messages();
        callback->exportData(static_cast<const dt::HeightMap*>(p));
        ASSERT_TRUE(tshark.finish(10000)) << tshark.messages();
    }
    const std::string types =
        peer::run("tshark -r " + capture + " -d udp.port==" + std::to_string(station.port()) +
                  ",dis -T fields -e dis.pdu_type 2>/dev/null");
    EXPECT_EQ(peer::lines(types), std::vector<std::string>{"210"});
    std::remove(capture.c_str());
}

/// A height record of one page with a marker in its first height.
dt::HeightMapPduData* record(uint16_t marker)
{
    auto* r = new dt::HeightMapPduData;
    r->numColumns = 3;
    r->numRows = 2;
    r->scale = 0.01f;
    r->southWestCorner = gmtl::Vec3d(4331000.0, 567000.0, 4633000.0);
    r->northWestVector = gmtl::Vec3d(0.0, 4.0, 0.0);
    r->southEastVector = gmtl::Vec3d(4.0, 0.0, 0.0);
    r->heights = {marker, 2, 3, 4, 5, 6};
    return r;
}

using SendPagesTest = PageExportTest;

TEST_F(SendPagesTest, QueuedPagesGoOutInOrderEachToItsRequesterWithThePauseAfterEach)
{
    for (const double pause : {0.0, 0.05})
    {
        SCOPED_TRACE(pause);
        testsupport::configureLoopback(station.port(), UdpPeer::freePort(), "",
                                       "<soilServer sendPagesTimeout=\"" + std::to_string(pause) + "\"/>");
        SendHeightMapPagesThread thread;
        for (uint16_t k = 1; k <= 3; ++k)
            thread.enqueue({KDIS::DATA_TYPE::EntityIdentifier(10 + k, 20 + k, 1), record(k)});
        const auto start = std::chrono::steady_clock::now();
        thread.start();
        const std::vector<Datagram> got = station.receiveAll(3, 2000);
        thread.join();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(thread.getFinished());
        ASSERT_EQ(got.size(), 3u);
        for (uint16_t k = 1; k <= 3; ++k)
        {
            auto pdu = distest::decodeAs<KDIS::PDU::Scaled_Height_Map_PDU>(got[k - 1]);
            ASSERT_TRUE(pdu);
            EXPECT_EQ(pdu->GetReceivingID(), KDIS::DATA_TYPE::SimulationIdentifier(10 + k, 20 + k));
            EXPECT_EQ(pdu->GetHeights()[0], k) << "in enqueue order";
            EXPECT_DOUBLE_EQ(pdu->GetSouthWestCorner().GetX(), 4331000.0) << "sent as given";
        }
        EXPECT_GE(seconds, 3 * pause) << "a pause after every page, the last one included";
    }
}

TEST_F(SendPagesTest, AnEmptyQueueFinishesAtOnceAndBadPausesAreNoPause)
{
    SendSoilAttributeMapPagesThread empty;
    empty.start();
    empty.join();
    EXPECT_TRUE(empty.getFinished());
    EXPECT_TRUE(nothingArrives());

    for (const char* bad : {"-2", "-0.001"}) // the reader refuses what is not a number
    {
        SCOPED_TRACE(bad);
        testsupport::configureLoopback(station.port(), UdpPeer::freePort(), "",
                                       std::string("<soilServer sendPagesTimeout=\"") + bad + "\"/>");
        LogCapture log({"terrain"}, logging::LEVEL_WARN);
        EXPECT_EQ(SendDynamicTerrainPagesThread::pagePause(), 0.0);
        EXPECT_EQ(log.all().size(), 1u);
    }
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
