// Reading "/config/dis" into the endpoint.
#include "DisTestSupport.h"
#include "logging/testing/LogCapture.h"
#include "utils/CoreConfiguration.h"

#include <netdb.h>
#include <unistd.h>

namespace
{
using quorvis::dis::DISInterface;
using quorvis::utility::CoreConfiguration;
using testsupport::configure;

// Feeds small XML documents to the configuration reader and compares the endpoint's getters, the
// decal path and the log with what each document says. The cases cover a sparse section, a full
// one, a plug-in list and a document with no DIS section at all. The decal path is static state in
// CoreConfiguration, so it can carry over from one configuration to the next. The computed subnet
// is tested apart, against a separate host name lookup.
class DisConfiguration : public distest::EndpointTest
{
};

// No case here enables DIS without a loopback subnet: nothing may ever be sent to a computed subnet.
TEST_F(DisConfiguration, ValuesAndDefaults)
{
    // The old path is planted first so that the check below can tell a path that was cleared from
    // one that was merely never set.
    CoreConfiguration::setDecalPath("stale/");
    // The value "True" with a capital T does not enable DIS, while lowercase "true" in the next
    // document does switch the soil server on. With no recv_port, the receive port follows
    // send_port, here 3000 for both.
    auto* dis = configure("<config><dis enabled=\"True\" send_port=\"3000\"/></config>");
    EXPECT_FALSE(dis->isEnabled());
    EXPECT_EQ(dis->getSendPort(), 3000);
    EXPECT_EQ(dis->getReceivePort(), 3000);
    EXPECT_EQ(dis->getSubnet(), DISInterface::findSubnet());
    EXPECT_FALSE(dis->isSoilServerMode());
    EXPECT_FALSE(dis->isStandAloneSoilServer());
    EXPECT_EQ(dis->getSendPagesTimeout(), 0.0f);
    EXPECT_EQ(dis->getHeightMapDecalColorScale(), 15.0f);
    EXPECT_EQ(dis->getHeightMapDecalWriteTimeout(), 5);
    EXPECT_EQ(dis->getHeightMapDecalCacheLimit(), 5);
    EXPECT_EQ(CoreConfiguration::getDecalPath(), "");
    EXPECT_EQ(dis->getDISLogger(), nullptr);

    // Without an enabled attribute DIS stays off, however much else is set. The exercise ID of 300
    // must come back whole although it would not fit in one byte.
    dis = configure(
        "<config><dis version=\"6\" subnet=\"127.0.0.1\" send_port=\"3000\" recv_port=\"3001\" "
        "app_id=\"7\" site_id=\"3\" exercise_id=\"300\" grid_pdu_interval=\"2.5\" model_file=\"m.ive\">"
        "<soilServer enabled=\"true\" standAlone=\"true\" sendPagesTimeout=\"0.25\" "
        "heightMapDecalColorScale=\"7.5\" heightMapDecalWriteTimeout=\"9\" heightMapDecalCacheLimit=\"11\" "
        "heightMapDecalPath=\"decals/\"/></dis></config>");
    EXPECT_FALSE(dis->isEnabled());
    EXPECT_EQ(dis->getSubnet(), "127.0.0.1");
    EXPECT_EQ(dis->getReceivePort(), 3001);
    EXPECT_EQ(dis->getApplicationID(), 7);
    EXPECT_EQ(dis->getSiteID(), 3);
    EXPECT_EQ(dis->getExerciseID(), 300);
    EXPECT_EQ(dis->getGridExportInterval(), 2.5f);
    EXPECT_EQ(dis->getModelFile(), "m.ive");
    EXPECT_TRUE(dis->isSoilServerMode());
    EXPECT_TRUE(dis->isStandAloneSoilServer());
    EXPECT_EQ(dis->getSendPagesTimeout(), 0.25f);
    EXPECT_EQ(dis->getHeightMapDecalColorScale(), 7.5f);
    EXPECT_EQ(dis->getHeightMapDecalWriteTimeout(), 9);
    EXPECT_EQ(dis->getHeightMapDecalCacheLimit(), 11);
    EXPECT_EQ(CoreConfiguration::getDecalPath(), "decals/");
}

TEST_F(DisConfiguration, PluginNamesInDocumentOrderWithoutSurroundingWhitespace)
{
    // The capture has to exist before configure runs, because the plug-ins are loaded and the
    // settings logged during that call.
    quorvis::logging::testing::LogCapture log({"dis", "plugin"}, quorvis::logging::LEVEL_DEBUG);
    configure("<config><dis><plugins><pduHandlerPlugin>\n"
              "  <fileName>\n    first.so\n  </fileName>\n"
              "  <fileName>second.so</fileName>\n"
              "  <fileName> third.so </fileName>\n"
              "</pduHandlerPlugin></plugins></dis></config>");
    const auto& names =
        static_cast<quorvis::xml_parser::DIS_XMLHandler&>(DISInterface::instance()->getXMLHandler())
            .getPluginFileNames();
    EXPECT_EQ(names, (std::vector<std::string>{"first.so", "second.so", "third.so"}));
    // With DIS off the plug-ins are still loaded; these files do not exist.
    EXPECT_TRUE(log.contains(quorvis::logging::LEVEL_WARN, "Error trying to load first.so"));
    EXPECT_TRUE(log.contains(quorvis::logging::LEVEL_DEBUG, "disInterface->disMode = 0"));
    EXPECT_TRUE(log.contains(quorvis::logging::LEVEL_DEBUG, "disInterface->siteID = 0"));
}

// A missing section differs from a sparse one: the subnet stays empty instead of being computed,
// and not even a debug message is written.
TEST_F(DisConfiguration, AFileWithoutTheSectionLeavesTheEndpointAlone)
{
    quorvis::logging::testing::LogCapture log({"dis"}, quorvis::logging::LEVEL_DEBUG);
    auto* dis = configure("<config><terrain enabled=\"true\"/></config>");
    EXPECT_FALSE(dis->isEnabled());
    EXPECT_EQ(dis->getSubnet(), "");
    EXPECT_EQ(dis->getDISLogger(), nullptr);
    EXPECT_TRUE(log.all().empty());
}

TEST_F(DisConfiguration, FindSubnetIsTheLocalHostsSlash24Broadcast)
{
    // Passing one byte less than the zeroed buffer holds keeps the name terminated even when it
    // fills the space.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    std::string expected = "127.0.0.255";
    if (hostent* entry = gethostbyname(host); entry && entry->h_addr_list[0])
    {
        // The bytes must be read as unsigned, or a value such as 192 would print as a negative
        // number.
        const auto* a = reinterpret_cast<const unsigned char*>(entry->h_addr_list[0]);
        expected = std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + ".255";
    }
    EXPECT_EQ(DISInterface::findSubnet(), expected);
    unsigned char ip[4];
    DISInterface::getMyIP(ip);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test on
    // the first two numbers.
    EXPECT_EQ(expected.rfind(std::to_string(ip[0]) + "." + std::to_string(ip[1]) + ".", 0), 0u);
}

} // namespace
