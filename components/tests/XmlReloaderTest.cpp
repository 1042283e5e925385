// The agent-file reloader: once per press of "/", fields set in place, nothing added; an unreadable file is
// reported.
#include "components/XmlReloader.h"

#include "agent/AgentNode.h"
#include "agent/Input.h"
#include "components/HingeController.h"
#include "components/testing/TestInputs.h"
#include "logging/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace quorvis::components::test
{
namespace
{

// Each test gets its own vehicle holding exactly two components, the hinge controller and the
// reloader, so a count other than 2 means a reload added something. The key state lives in the
// process-wide Input instance instead, so the destructor has to reset it.
class ReloaderTest : public ::testing::Test
{
protected:
    // The process id in the folder name keeps test programs running at the same time out of each
    // other's files.
    ReloaderTest()
        : folder(std::filesystem::temp_directory_path() / ("quorvis-reload-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(folder);
        hinge = new HingeController;
        // This must equal the component name in writeAgentFile(), because the tests rely on the
        // file's entry finding this controller.
        hinge->setName("arm1JointController");
        vehicle.addComponent(hinge);
        reloader = new XmlReloader;
        reloader->setValue("modelDirectory", folder.string().c_str());
        vehicle.addComponent(reloader);
    }
    ~ReloaderTest() override
    {
        // One test ends with "/" still held; without this the next test would not see a fresh
        // press.
        testing::releaseAll();
        std::filesystem::remove_all(folder);
    }

    void writeAgentFile(const std::string& maxMotorForce)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the next frame reads a complete file.
        std::ofstream(folder / "agent.xml") << "<AgentNode name=\"VehicleAgent\"><Component "
                                               "class=\"HingeController\" name=\"arm1JointController\">"
                                               "<field name=\"maxMotorForce\" value=\""
                                            << maxMotorForce << "\"/></Component></AgentNode>";
    }
    // One frame as the host runs it: UPDATE, then the input's frame ends.
    void frame()
    {
        // Components must see the key press before the input's frame ends, so this order matters.
        vehicle.sendEvent(agent::AgentEvent::UPDATE);
        agent::Input::instance()->update();
    }
    int componentCount()
    {
        int count = 0;
        vehicle.visitComponents([&count](agent::Component*) { ++count; });
        return count;
    }

    std::filesystem::path folder;
    agent::AgentNode vehicle{"VehicleAgent"};
    HingeController* hinge;
    XmlReloader* reloader;
};

TEST_F(ReloaderTest, HoldingTheKeyReloadsOnceAndSetsFieldsInPlace)
{
    writeAgentFile("0.25");
    testing::holdButton("/", true);
    frame();
    EXPECT_EQ(hinge->getAsString("maxMotorForce"), "0.25");
    // The file changes while the key stays down; a reload on every frame would turn the value into
    // 0.5 and fail the check below.
    writeAgentFile("0.5");
    frame();
    frame();
    EXPECT_EQ(hinge->getAsString("maxMotorForce"), "0.25") << "held, not pressed again";
    EXPECT_EQ(componentCount(), 2) << "the named component was set, not added";

    // The release gets a frame of its own, so that the next hold counts as a new press.
    testing::holdButton("/", false);
    frame();
    testing::holdButton("/", true);
    frame();
    EXPECT_EQ(hinge->getAsString("maxMotorForce"), "0.5");
    EXPECT_EQ(componentCount(), 2);
}

TEST_F(ReloaderTest, NothingHappensWithoutTheKey)
{
    writeAgentFile("0.25");
    for (int i = 0; i < 3; ++i)
        frame();
    // The controller still has the value it had before any file was read, not the 0.25 in the
    // file.
    EXPECT_EQ(hinge->getAsString("maxMotorForce"), "1");
}

TEST_F(ReloaderTest, AnUnreadableFileIsReportedWithItsPath)
{
    // No agent.xml is written in this test, so the folder is empty when the key is pressed.
    logging::testing::LogCapture log({"components"});
    testing::holdButton("/", true);
    frame();
    const std::vector<std::string> warnings = log.messages("components", logging::LEVEL_WARN);
    // A fatal assertion, since the next check indexes warnings[0].
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find((folder / "agent.xml").string()), std::string::npos) << warnings[0];
    EXPECT_EQ(componentCount(), 2);
}

} // namespace
} // namespace quorvis::components::test
