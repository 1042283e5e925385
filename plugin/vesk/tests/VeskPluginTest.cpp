/*
 * Drives the loaded plug-in over XML-RPC on loopback and checks the effect in the core's input,
 * text and done state. A call only answers; its effect shows after the next frameUpdate, which the
 * tests call by hand because no main loop runs. The suite builds one core and one plug-in, and
 * state carries over from test to test: the warning test needs the very first frame, and the stop
 * test leaves the application done, so it comes last.
 */
#include "plugin/vesk/VeskPlugin.h"
#include "agent/Input.h"
#include "platform/application/FrameUpdatePlugin.h"
#include "plugin/vesk/tests/LoopbackPort.h"
#include "plugin/vesk/tests/VeskFixture.h"
#include "utils/CoreConfiguration.h"

#include <xmlrpcpp/XmlRpcClient.h>

#include <QPluginLoader>

#include <filesystem>
#include <fstream>

using namespace quorvis;
using namespace quorvis::plugin::vesk;
namespace fs = std::filesystem;

namespace
{

// The plug-in as the host loads it, on a free loopback port, in a root of its own whose scripts are the
// repository's. One plug-in object per process: the tests run in order and share it.
class VeskPluginTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        port = test::freeLoopbackPort();
        // Absolute, because the working directory changes to this root further down.
        const fs::path root = fs::absolute("vesk_plugin_root");
        // Clears an earlier run's root, since creating the symlink fails where one exists;
        // remove_all deletes the link itself, not the scripts it points to.
        fs::remove_all(root);
        fs::create_directories(root / "assets/visualizers/scripts");
        fs::create_directory_symlink(fs::path(std::getenv("QUORVIS_SOURCE_DIR")) /
                                         "assets/visualizers/scripts/vesk",
                                     root / "assets/visualizers/scripts/vesk");
        config = (root / "config.xml").string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its name is handed on.
        std::ofstream(config) << "<config><vesk listen=\"127.0.0.1:" << port << "\"/></config>";
        utility::CoreConfiguration::setConfigFileName(config);
        fs::current_path(root);
        application::Application::instance();
        loader =
            new QPluginLoader(QString(std::getenv("QUORVIS_BIN_DIR")) + "/plugins/libquorvis_vesk_plugin.so");
        // instance() loads the library and is null on failure; the cast passes null on, and the
        // first test reports it with the loader's error text.
        plugin = qobject_cast<application::plugin::FrameUpdatePlugin*>(loader->instance());
    }
    // The plug-in goes first, while the text manager and the core it works with still exist.
    static void TearDownTestSuite()
    {
        // Unloading deletes the plug-in object, which stops its server.
        loader->unload();
        delete loader;
        TextMessageManager::kill();
        application::Application::kill();
    }

    // Calls the method with the parameters; answers the result, faults included.
    static XmlRpc::XmlRpcValue call(const char* method, const XmlRpc::XmlRpcValue& params,
                                    bool* fault = nullptr)
    {
        XmlRpc::XmlRpcClient client("127.0.0.1", port);
        XmlRpc::XmlRpcValue result;
        // execute is also true when the server answers with a fault, so a fault has to be asked
        // for separately, before the client goes out of scope.
        EXPECT_TRUE(client.execute(method, params, result)) << method;
        if (fault)
            *fault = client.isFault();
        return result;
    }
    static XmlRpc::XmlRpcValue call(const char* method) { return call(method, XmlRpc::XmlRpcValue()); }
    static std::string shown()
    {
        return TextMessageManager::instance()->getText()->getText().createUTF8EncodedString();
    }

    static inline int port = 0;
    static inline std::string config;
    static inline QPluginLoader* loader = nullptr;
    static inline application::plugin::FrameUpdatePlugin* plugin = nullptr;
};

TEST_F(VeskPluginTest, WarnsOnceOnTheFirstFrameWithoutJoystick)
{
    ASSERT_NE(plugin, nullptr) << loader->errorString().toStdString();
    ASSERT_EQ(application::Application::instance()->getNumJoysticks(), 0);
    plugin->frameUpdate();
    EXPECT_EQ(shown(), VeskPlugin::warningText);
    // Emptied so that a second warning in the next five frames would be visible.
    TextMessageManager::instance()->clearText();
    for (int frame = 0; frame < 5; ++frame)
        plugin->frameUpdate();
    EXPECT_EQ(shown(), "");
}

TEST_F(VeskPluginTest, PauseAndResumeTakeEffectInTheNextFrame)
{
    agent::Input* input = agent::Input::instance();
    // The button stays pressed for the whole test, so each change of the reading below comes from
    // pausing or resuming.
    input->pressButton("k");
    EXPECT_EQ(std::string(call("pause")), "success");
    EXPECT_TRUE(input->isButtonCodePressed("k")) << "nothing changes between frames";
    plugin->frameUpdate();
    EXPECT_FALSE(input->isButtonCodePressed("k"));

    EXPECT_EQ(std::string(call("pause")), "success");
    plugin->frameUpdate();
    EXPECT_FALSE(input->isButtonCodePressed("k"));

    // Each round starts and ends paused, so "load" is tested from the same state as "resume".
    for (const char* resume : {"resume", "load"})
    {
        EXPECT_EQ(std::string(call(resume)), "success");
        plugin->frameUpdate();
        EXPECT_TRUE(input->isButtonCodePressed("k")) << resume;
        EXPECT_EQ(std::string(call(resume)), "success") << "resuming when running changes nothing";
        plugin->frameUpdate();
        EXPECT_TRUE(input->isButtonCodePressed("k")) << resume;
        call("pause");
        plugin->frameUpdate();
        EXPECT_FALSE(input->isButtonCodePressed("k")) << resume;
    }
    // Leaves the shared input running and "k" released for the tests that follow.
    call("resume");
    plugin->frameUpdate();
    input->releaseButton("k");
}

TEST_F(VeskPluginTest, DisplayedTextIsShownLiterallyAndNeverRun)
{
    const fs::path marker = fs::absolute("vesk_plugin_test_marker");
    fs::remove(marker);
    // The third text would close a Lua long bracket and the fourth a quoted string; if either ran,
    // it would create the marker file, while os.exit(1) would end the test process.
    const std::string texts[] = {"HELLO", "os.exit(1)",
                                 "]] os.execute(\"touch " + marker.string() + "\") --[[",
                                 "\"); os.execute(\"touch " + marker.string() + "\") --"};
    for (const std::string& text : texts)
    {
        XmlRpc::XmlRpcValue params;
        params[0] = text;
        EXPECT_EQ(std::string(call("displayMessage", params)), "success");
        plugin->frameUpdate();
        EXPECT_EQ(shown(), text);
    }
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(VeskPluginTest, DisplayMessageWithoutTextOrWithANumber)
{
    XmlRpc::XmlRpcValue none;
    // No result is set: the library answers an untyped empty value, which XML-RPC reads as "".
    XmlRpc::XmlRpcValue answer = call("displayMessage", none);
    EXPECT_EQ(answer.toXml(), "<value></value>");
    EXPECT_EQ(std::string(answer), "");
    XmlRpc::XmlRpcValue number;
    // An integer where a text belongs must come back as a fault, not be converted.
    number[0] = 42;
    bool fault = false;
    call("displayMessage", number, &fault);
    EXPECT_TRUE(fault);
}

TEST_F(VeskPluginTest, StopEndsTheApplicationAtTheNextFrame)
{
    EXPECT_EQ(std::string(call("stop")), "success");
    EXPECT_FALSE(application::Application::instance()->isDone());
    plugin->frameUpdate();
    EXPECT_TRUE(application::Application::instance()->isDone());
}

} // namespace
