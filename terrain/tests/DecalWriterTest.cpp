// The decal writer in a temporary folder: a folder per page with its location file and numbered images,
// pruning by image number, an unwritable location file, a missing or empty decal directory, and the Event
// Report afterwards.
#include "agent/AgentNode.h" // sigc++ before the Qt headers that define its words as macros
#include "dis/tests/DisTestSupport.h"
#include "logging/testing/LogCapture.h"
#include "platform/pdu/Event_Report_R_PDU.h"
#include "platform/pdu/tests/PeerTools.h"
#include "terrain/OsgHeightMap.h"
#include "terrain/WriteHeightMapDecalsThread.h"
#include "terrain/tests/DigFixture.h"
#include "terrain/tests/ScratchFolder.h"
#include "utils/CoreConfiguration.h"
#include "utils/tests/ReferenceTool.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

namespace fs = std::filesystem;
using logging::testing::LogCapture;
using testsupport::Datagram;
using testsupport::UdpPeer;
using Index = dt::DynamicTerrainPageIndex;

// Runs the decal thread over a set of pages and checks both of its results: the files under the
// decal folder and the Event Report sent over loopback to a UDP socket. SetUp directs the network
// to the socket's port and the decal path to a scratch folder; write() then runs one thread to its
// end, so the files can be read at once. A report stays queued on the socket until it is received,
// so each write() needs its own expectEventReport(), or the next one would take the older report.
class DecalWriterTest : public DigTest
{
protected:
    void SetUp() override
    {
        DigTest::SetUp();
        testsupport::configureLoopback(
            station.port(), UdpPeer::freePort(), "",
            "<soilServer heightMapDecalCacheLimit=\"5\" heightMapDecalColorScale=\"100\"/>");
        utility::CoreConfiguration::setDecalPath(scratch.path.string() + "/");
    }
    void TearDown() override
    {
        // The decal path and the DIS interface are process-wide, while the station and its port
        // belong to one test. Both are reset so that the next test does not write to this folder
        // or send to this port.
        utility::CoreConfiguration::setDecalPath("");
        dis::DISInterface::kill();
        DigTest::TearDown();
    }

    void write(std::set<Index> pages, uint32_t number)
    {
        WriteHeightMapDecalsThread thread;
        thread.copyDecalSet(std::move(pages), number);
        thread.start();
        // Joining makes the checks that follow free of races: the thread has finished its work
        // before write() returns.
        thread.join();
    }
    /// The next datagram is the Event Report to every station.
    void expectEventReport()
    {
        Datagram d;
        // A failed ASSERT leaves only this helper; the calling test carries on with its remaining
        // checks.
        ASSERT_TRUE(station.receive(d, 1000));
        auto report = distest::decodeAs<KDIS::PDU::Event_Report_R_PDU>(d);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->GetEventType(), 0u);
    }
    static std::vector<std::string> files(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order. The sort is by text, so expected lists must put
        // "10.png" before "7.png" and "-1_-2" before "0_0".
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchFolder scratch{"decals"};
    UdpPeer station;
};

TEST_F(DecalWriterTest, EachPageGetsItsFolderLocationAndNumberedImage)
{
    OsgHeightMap* dug = page(0, 0);
    dug->changePostHeight(8, 8, -0.25f);
    manager->commit();
    page(-1, -2);
    // Three kinds of page in one run: dug, loaded but undug, and never loaded. Each gets a folder,
    // but the last has no heights to draw and so gets only its location file.
    write({Index(0, 0), Index(-1, -2), Index(7, 7)}, 12);
    expectEventReport();

    EXPECT_EQ(files(scratch.path), (std::vector<std::string>{"-1_-2", "0_0", "7_7"}));
    EXPECT_EQ(files(scratch.path / "0_0"), (std::vector<std::string>{"12.png", "loc.txt"}));
    EXPECT_EQ(files(scratch.path / "7_7"), std::vector<std::string>{"loc.txt"}) << "not loaded: no image";

    // loc.txt: the page origin and the opposite corner, geocentric, 16 digits, one newline between.
    std::ifstream in(scratch / "0_0/loc.txt");
    // The extra parentheses round the first iterator keep the line from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    std::vector<std::string> input;
    // The origin of page (1, 1) is the corner of page (0, 0) diagonally opposite its own origin,
    // which gives the second line of the location file.
    for (const Index& corner : {Index(0, 0), Index(1, 1)})
    {
        gmtl::Vec3d gdc;
        terrain->convertTerrainLocalToGdc(manager->toTerrainLocal(corner), gdc);
        char line[128];
        std::snprintf(line, sizeof line, "%.12f %.12f %.6f", gdc[1], gdc[0], gdc[2]);
        input.push_back(line);
    }
    const std::vector<std::string> reference = utility::test::runReferenceTool("CartConvert -p 6", input);
    ASSERT_EQ(reference.size(), 2u);
    std::istringstream lines(text);
    for (const std::string& expected : reference)
    {
        std::string line;
        std::getline(lines, line);
        const std::vector<std::string> ours = peer::split(line, ':');
        const std::vector<std::string> theirs = utility::test::fields(expected);
        ASSERT_EQ(ours.size(), 3u) << line;
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(std::stod(ours[axis]), std::stod(theirs[axis]), 1e-3) << line;
            // The length includes the decimal point and any minus sign, so sixteen digits make at
            // least seventeen characters; the bound leaves room for one dropped trailing zero.
            EXPECT_GE(ours[axis].size(), 16u) << "16 significant digits: " << ours[axis];
        }
    }

    // The image as PIL reads it: one dug post, grey 127 - 0.25 x 100, the rest transparent.
    const std::string pixels = runCommand(
        "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + (scratch / "0_0/12.png") +
        "').convert('RGBA'); print(sorted(set(p for p in im.getdata() if p[3])))\"");
    // -0.25 m times the scale of 100 gives -25, and 127 - 25 = 102 in all three colour channels.
    // Changing heightMapDecalColorScale in SetUp changes this value.
    EXPECT_EQ(pixels, "[(102, 102, 102, 255)]\n");
}

// Pruning leaves at most limit - 1 numbered images, so the one written next brings the folder up
// to the limit. With limit 5 and seven images, three go. Order is by number, not text: 7 goes
// before 10. With limit 2, "a.png" and "loc.txt" are neither counted nor deleted, so only 3 goes.
// Limit 0 removes every numbered image.
TEST_F(DecalWriterTest, PruningDeletesTheLowestNumbersDownToOneBelowTheLimit)
{
    const struct
    {
        int limit;
        std::vector<std::string> before, after;
    } cases[] = {
        {5, {"10.png", "11.png", "7.png", "8.png", "9.png"}, {"10.png", "11.png", "8.png", "9.png"}},
        {5,
         {"1.png", "2.png", "3.png", "4.png", "5.png", "6.png", "7.png"},
         {"4.png", "5.png", "6.png", "7.png"}},
        {5, {"1.png", "2.png", "3.png"}, {"1.png", "2.png", "3.png"}},
        {2, {"3.png", "20.png", "a.png", "loc.txt"}, {"20.png", "a.png", "loc.txt"}},
        {0, {"1.png", "2.png", "loc.txt"}, {"loc.txt"}},
    };
    for (const auto& c : cases)
    {
        ScratchFolder folder("decal_prune");
        for (const std::string& name : c.before)
            folder.write(name, "x");
        WriteHeightMapDecalsThread::pruneImages(folder.path.string(), c.limit);
        EXPECT_EQ(files(folder.path), c.after) << "limit " << c.limit;
    }

    // A run over an existing folder prunes before it writes.
    page(2, 3);
    for (const char* name : {"7.png", "8.png", "9.png", "10.png", "11.png", "loc.txt"})
        scratch.write(std::string("2_3/") + name, "x");
    // Five images stand at the configured limit of 5: number 7 is pruned to leave four, then 12
    // makes five again.
    write({Index(2, 3)}, 12);
    expectEventReport();
    EXPECT_EQ(files(scratch.path / "2_3"),
              (std::vector<std::string>{"10.png", "11.png", "12.png", "8.png", "9.png", "loc.txt"}));
}

TEST_F(DecalWriterTest, AnUnwritableLocationOrAMissingOrEmptyDirectoryWarnsAndTheReportStillGoesOut)
{
    page(0, 0);
    LogCapture log({"terrain"}, logging::LEVEL_WARN);
    // Root may write anywhere, but no one may open a path longer than the system allows: in a decal folder
    // this deep, the page folder's "3.png" just fits and its "loc.txt" does not (the page folder adds
    // "/0_0"). The image still comes.
    const std::size_t pathMax = PATH_MAX - 1, folderLength = pathMax - std::string("/3.png").size();
    fs::path deep = scratch.path;
    // Adds folders of 200 characters, short enough for the usual limit on a single name, while
    // "/0_0" still fits behind them. The statement after the loop fills the exact remainder.
    while (deep.string().size() + 1 + 200 + 4 <= folderLength)
        deep /= std::string(200, 'd');
    deep /= std::string(folderLength - deep.string().size() - 1 - 4, 'd');
    fs::create_directories(deep);
    utility::CoreConfiguration::setDecalPath(deep.string() + "/");
    write({Index(0, 0)}, 3);
    expectEventReport();
    EXPECT_TRUE(log.contains("Unable to open file for height map decal location"));
    EXPECT_TRUE(fs::is_regular_file(deep / "0_0" / "3.png"));
    std::error_code tooLong;
    // The overload with an error code is needed: the path is too long to query, and the plain form
    // would throw instead of returning false.
    EXPECT_FALSE(fs::exists(deep / "0_0" / "loc.txt", tooLong));
    // The next case expects the same warning text, so the earlier message must go first or it
    // would satisfy that check.
    log.clear();

    utility::CoreConfiguration::setDecalPath(scratch.path.string() + "/missing/");
    write({Index(0, 0)}, 1);
    expectEventReport();
    EXPECT_TRUE(log.contains("Unable to open file for height map decal location"));

    utility::CoreConfiguration::setDecalPath("");
    write({Index(0, 0)}, 2);
    expectEventReport();
    EXPECT_TRUE(log.contains("No decal directory is set"));
    EXPECT_FALSE(fs::exists("0_0")) << "nothing written next to the working folder";
}

TEST_F(DecalWriterTest, AnEmptySetStillSendsTheEventReportAsTsharkSeesIt)
{
    const std::string capture = scratch / "report.pcap";
    {
        // The capture has to be running before the report is sent, and it ends after one packet.
        // The inner scope closes it before the file is read back.
        peer::LoopbackCapture tshark(station.port(), 1, capture);
        ASSERT_TRUE(tshark.started()) << tshark.messages();
        write({}, 3);
        ASSERT_TRUE(tshark.finish(10000)) << tshark.messages();
    }
    const std::string types =
        peer::run("tshark -r " + capture + " -d udp.port==" + std::to_string(station.port()) +
                  ",dis -T fields -e dis.pdu_type 2>/dev/null");
    EXPECT_EQ(peer::lines(types), std::vector<std::string>{"61"});
    // Capturing only copies the packet, so the datagram is still waiting on the station's socket.
    expectEventReport();
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
