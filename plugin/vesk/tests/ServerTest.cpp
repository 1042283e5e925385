/*
 * Tests the message relays, the parsing of the listen settings and the server thread against real
 * sockets. Log output is captured by category, so a test can tell a queued message from a written
 * one. The thread tests pick a free loopback port, then check the kernel's socket table or occupy
 * the port to force a failure. They also check that the library's global handlers come back after
 * shutdown.
 */
#include "logging/testing/LogCapture.h"
#include "plugin/vesk/VeskXmlRpcServerThread.h"
#include "plugin/vesk/tests/LoopbackPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

using namespace quorvis;
using namespace quorvis::plugin::vesk;
using logging::testing::LogCapture;

namespace
{

TEST(VeskRelayTest, LogLevelTwoIsDebugAndTheRestInfo)
{
    LogCapture capture({"xmlrpc.vesk"});
    VeskXmlRpcLogHandler relay;
    for (int level = 1; level <= 5; ++level)
        relay.log(level, ("level " + std::to_string(level)).c_str());
    ASSERT_EQ(relay.getMessages().size(), 5u);
    // getMessages returns a copy, so looking at the queue does not empty it before the flush.
    EXPECT_EQ(relay.getMessages().front(), VeskXmlRpcMessageHandler::Message(1, "level 1"));
    EXPECT_TRUE(capture.all().empty()) << "written only by flush";
    relay.flush();
    EXPECT_FALSE(relay.hasMessage());
    const auto entries = capture.all();
    ASSERT_EQ(entries.size(), 5u);
    // Entry 0 must be level 1 and so on, which proves the order as well as the mapping of levels.
    for (int level = 1; level <= 5; ++level)
    {
        EXPECT_EQ(entries[level - 1].message, "level " + std::to_string(level));
        EXPECT_EQ(entries[level - 1].level, level == 2 ? logging::LEVEL_DEBUG : logging::LEVEL_INFO);
        EXPECT_EQ(entries[level - 1].category, "xmlrpc.vesk");
    }
}

TEST(VeskRelayTest, ErrorsAreErrorsAndDisabledLevelsAreDropped)
{
    // The capture starts at INFO, so "quiet", which the relay writes at DEBUG, never arrives and
    // two entries remain.
    LogCapture capture({"xmlrpc.vesk"}, logging::LEVEL_INFO);
    VeskXmlRpcLogHandler log;
    VeskXmlRpcErrorHandler errors;
    log.log(2, "quiet");
    log.log(3, "heard");
    errors.error("broken");
    // The error relay queues with level 0; the ERROR level appears only when it is flushed.
    EXPECT_EQ(errors.getMessages().front().first, 0);
    log.flush();
    errors.flush();
    const auto entries = capture.all();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "heard");
    EXPECT_EQ(entries[1].message, "broken");
    EXPECT_EQ(entries[1].level, logging::LEVEL_ERROR);

    errors.error("dropped");
    errors.clear();
    EXPECT_FALSE(errors.hasMessage());
}

// (listen text, parses, port when it does)
struct ListenCase
{
    const char* text;
    bool parses;
    int port;
};

TEST(VeskSettingsTest, ListenAddressIsAnIpv4AddressAndAPort)
{
    // The cases sit on the borders of the checks: 65535 is the highest port, while 65536 has five
    // digits and fails only the range check. The eleven-digit port is refused by its length before
    // conversion, and ":3003" fails on its empty address. A host name is refused as well, since
    // nothing is resolved.
    for (const ListenCase& c :
         {ListenCase{"127.0.0.1:3003", true, 3003}, ListenCase{"0.0.0.0:80", true, 80},
          ListenCase{"127.0.0.1:65535", true, 65535}, ListenCase{"localhost:3003", false, 0},
          ListenCase{"127.0.0.1", false, 0}, ListenCase{"127.0.0.1:", false, 0},
          ListenCase{"127.0.0.1:0", false, 0}, ListenCase{"127.0.0.1:65536", false, 0},
          ListenCase{"127.0.0.1:-1", false, 0}, ListenCase{"127.0.0.1:30a", false, 0},
          ListenCase{"127.0.0.1:99999999999", false, 0}, ListenCase{":3003", false, 0}})
    {
        VeskSettings settings;
        EXPECT_EQ(parseListenAddress(c.text, settings), c.parses) << c.text;
        // After a refusal the port must still be the default 3003, which shows that the settings
        // were not partly written.
        EXPECT_EQ(settings.port, c.parses ? c.port : 3003) << c.text;
    }
}

TEST(VeskSettingsTest, ReadsTheConfigurationSection)
{
    const auto read = [](const std::string& body)
    {
        const std::string path = "vesk_settings_test.xml";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is read.
        std::ofstream(path) << "<config>" << body << "</config>";
        return readVeskSettings(path);
    };
    EXPECT_EQ(read("<vesk listen=\"127.0.0.2:4567\"/>").listen(), "127.0.0.2:4567");
    // A file without the section and a file that does not exist both give the defaults.
    EXPECT_EQ(read("<host/>").listen(), "127.0.0.1:3003");
    EXPECT_EQ(readVeskSettings("no_such_file.xml").listen(), "127.0.0.1:3003");
    // Created only now, so the single entry expected below must come from the bad address.
    LogCapture capture({"xmlrpc.vesk"});
    const VeskSettings bad = read("<vesk listen=\"every interface\"/>");
    EXPECT_FALSE(bad.valid);
    ASSERT_EQ(capture.all().size(), 1u);
    EXPECT_EQ(capture.all()[0].level, logging::LEVEL_ERROR);
}

// The local addresses listening on the port, as /proc/net/tcp shows them ("0100007F" is 127.0.0.1).
std::vector<std::string> listenersOn(int port)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    // Skips the line of column headings.
    std::getline(table, line);
    std::vector<std::string> found;
    char hexPort[8];
    // The table shows ports as four upper-case hex digits, so 3003 is looked up as "0BBB".
    std::snprintf(hexPort, sizeof(hexPort), "%04X", port);
    while (std::getline(table, line))
    {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // State 0A is LISTEN; connected or closing sockets on the same port are not counted.
        if (state == "0A" && local.substr(local.find(':') + 1) == hexPort)
            found.push_back(local.substr(0, local.find(':')));
    }
    return found;
}

TEST(VeskServerThreadTest, ListensOnLoopbackOnlyAndRestoresTheLibraryHandlers)
{
    // Read before the thread object exists, to compare with what shutdown puts back.
    XmlRpc::XmlRpcLogHandler* libraryLog = XmlRpc::XmlRpcLogHandler::getLogHandler();
    XmlRpc::XmlRpcErrorHandler* libraryErrors = XmlRpc::XmlRpcErrorHandler::getErrorHandler();
    VeskSettings settings;
    settings.port = test::freeLoopbackPort();
    // Declared outside the inner block because the queue must outlive the thread that refers to
    // it.
    VeskCommandQueue commands;
    {
        VeskXmlRpcServerThread thread(settings, commands);
        EXPECT_TRUE(thread.isListening());
        EXPECT_EQ(XmlRpc::XmlRpcLogHandler::getLogHandler(), &thread.getLogRelay());
        EXPECT_EQ(XmlRpc::getVerbosity(), 5);
        thread.start();
        // Comparing the whole list also rules out a second listener on another address, such as
        // "00000000" for all interfaces.
        EXPECT_EQ(listenersOn(settings.port), std::vector<std::string>{"0100007F"});
        // The destructor calls shutdown again at the end of the block, where it returns at once.
        thread.shutdown();
        EXPECT_FALSE(thread.isRunning());
        EXPECT_EQ(XmlRpc::XmlRpcLogHandler::getLogHandler(), libraryLog);
        EXPECT_EQ(XmlRpc::XmlRpcErrorHandler::getErrorHandler(), libraryErrors);
        EXPECT_TRUE(listenersOn(settings.port).empty());
    }
}

TEST(VeskServerThreadTest, BusyPortIsAnErrorAtTheNextFlushAndTheThreadLivesOn)
{
    VeskSettings settings;
    settings.port = test::freeLoopbackPort();
    // This socket occupies the port for the rest of the test, so the bind in the thread's
    // constructor fails.
    const int blocker = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(settings.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(blocker, 1), 0);

    LogCapture capture({"xmlrpc.vesk"});
    VeskCommandQueue commands;
    VeskXmlRpcServerThread thread(settings, commands);
    EXPECT_FALSE(thread.isListening());
    // The constructor only queues its error; nothing is written until the running thread flushes.
    EXPECT_TRUE(capture.all().empty()) << "the failure waits for the thread's flush";
    thread.start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls every 10 ms for up to 5 seconds, so the test does not depend on how soon the thread is
    // scheduled.
    while (capture.all().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto entries = capture.all();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].level, logging::LEVEL_ERROR);
    EXPECT_NE(entries[0].message.find("could not bind to 127.0.0.1:" + std::to_string(settings.port)),
              std::string::npos)
        << entries[0].message;
    // Long enough for several 1/60 s slices, to show that the loop goes on after reporting the
    // error.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(thread.isRunning());
    thread.shutdown();
    ::close(blocker);
}

} // namespace
