// Plug-in roles, the order of one frame, drops from many threads and stopping from another thread.
#include "agent/AgentNode.h"
#include "agent/tests/RecordingComponent.h"
#include "logging/testing/LogCapture.h"
#include "platform/application/DropFileHandler.h"
#include "platform/application/MouseHandlerPlugin.h"
#include "platform/application/PluginRoles.h"
#include "platform/application/tests/CoreFixture.h"

#include <QCoreApplication>

#include <algorithm>
#include <thread>

using namespace quorvis;
using namespace quorvis::application;
using namespace quorvis::application::test;
using agent::AgentEvent;
using logging::LEVEL_WARN;

namespace
{

// Runs the core frame by frame with real plug-in libraries and checks which are loaded, what one
// frame calls and in which order, and how drops and stop requests from other threads arrive. The
// plug-ins and the recording component write to one shared journal, which the tests compare with
// the expected sequence. Drops go to a separate list behind a mutex, because they may come from
// several threads at once.
class FrameDriverTest : public CoreTest
{
protected:
    int loadTestPlugins()
    {
        PluginRoles roles(*app);
        // Of these four paths only scene and mouse count: foreign declares another interface id
        // and the third file does not exist, so load returns 2.
        return roles.load(
            {pluginFile("foreign"), pluginFile("scene"), "/nonexistent/libplugin.so", pluginFile("mouse")});
    }
};

TEST_F(FrameDriverTest, ForeignInterfaceIsSkippedBeforeLoadingAndEachRoleIsTaken)
{
    logging::testing::LogCapture log({"application"}, LEVEL_WARN);
    EXPECT_EQ(loadTestPlugins(), 2);

    const std::vector<std::string>& calls = journal();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "foreign:constructed"), 0) << "never instantiated";
    EXPECT_TRUE(log.contains(LEVEL_WARN, "Skipping plugin " + pluginFile("foreign")));
    EXPECT_TRUE(log.contains(LEVEL_WARN, "Cannot read plugin /nonexistent/libplugin.so"));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "scene:setScene SceneRoot"), 1);

    ASSERT_EQ(app->getFrameUpdatePlugins().size(), 2u) << "both declared ids are frame-update plug-ins too";
    EXPECT_EQ(app->getMouseHandlerPlugins().size(), 1u);
    // The handler interface is cast across to QObject, which works because the plug-in class
    // derives from both.
    EXPECT_EQ(dynamic_cast<QObject*>(app->getMouseHandlerPlugins().front())->metaObject()->className(),
              std::string("MouseTestPlugin"));

    // No frame runs before the check, so the handler has to be told by the time dropFile returns.
    app->dropFile("once.osgb", 3, 4);
    EXPECT_EQ(drops(), std::vector<std::string>{"scene:once.osgb"})
        << "registered by the role loader and by the plug-in itself, told once";
}

TEST_F(FrameDriverTest, EveryFrameRunsHooksRootEventsAndTraversalInOrder)
{
    ASSERT_EQ(loadTestPlugins(), 2);
    app->getAgentNode()->addComponent(
        new agent::test::RecordingComponent("root", journal(),
                                            {AgentEvent::PRE_PHYSICS_UPDATE, AgentEvent::POST_PHYSICS_UPDATE,
                                             AgentEvent::UPDATE, AgentEvent::POST_UPDATE}));
    // Drops the entries written while loading, such as the constructors and setScene, so that only
    // the two frames remain.
    journal().clear();
    frames(2);

    // Hooks run in load order, scene before mouse, both before and after the root's events. The
    // time grows by 0.5 a frame, hence t=0.5 and then t=1.
    const std::vector<std::string> oneFrame[2] = {
        {"scene:frameUpdate t=0.5", "mouse:frameUpdate", "root:prePhysicsUpdate", "root:postPhysicsUpdate",
         "root:update", "root:postUpdate", "scene:postFrameUpdate", "mouse:postFrameUpdate"},
        {"scene:frameUpdate t=1", "mouse:frameUpdate", "root:prePhysicsUpdate", "root:postPhysicsUpdate",
         "root:update", "root:postUpdate", "scene:postFrameUpdate", "mouse:postFrameUpdate"}};
    std::vector<std::string> expected = oneFrame[0];
    expected.insert(expected.end(), oneFrame[1].begin(), oneFrame[1].end());
    EXPECT_EQ(journal(), expected);
    EXPECT_FLOAT_EQ(timer::Timer::instance()->getDeltaTime(), 0.5f);
}

TEST_F(FrameDriverTest, DropsFromFourThreadsReachEveryHandlerOnce)
{
    ASSERT_EQ(loadTestPlugins(), 2);
    struct LocalHandler : DropFileHandler
    {
        // Runs on whichever thread called dropFile; recordDrop takes the lock, so the handler
        // needs none of its own.
        void queueDroppedFile(const std::string& path, int, int) override { recordDrop("local", path); }
    } local;
    app->addDropFileHandler(&local);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [this, t]
            {
                for (int i = 0; i < 100; ++i)
                    app->dropFile("t" + std::to_string(t) + "_" + std::to_string(i), i, t);
            });
    frames(3); // the main thread keeps drawing meanwhile
    for (std::thread& thread : threads)
        thread.join();

    // The threads interleave differently on each run, so both lists are sorted. Comparing all 2 *
    // 4 * 100 = 800 entries shows a lost drop as well as a doubled one.
    std::vector<std::string> got = drops();
    std::sort(got.begin(), got.end());
    std::vector<std::string> expected;
    for (const char* handler : {"local", "scene"})
        for (int t = 0; t < 4; ++t)
            for (int i = 0; i < 100; ++i)
                expected.push_back(std::string(handler) + ":t" + std::to_string(t) + "_" + std::to_string(i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
}

TEST_F(FrameDriverTest, StopFromAnotherThreadEndsTheRunAndQuitEndsItAtOnce)
{
    EXPECT_FALSE(app->isDone());
    std::thread stopper(
        [this]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            app->stop();
        });
    int count = 0;
    // The bound ends the loop even if the stop is never seen; the count check below then fails
    // instead of the test hanging.
    while (!app->isDone() && count < 1000000)
    {
        app->runHeadlessFrame();
        ++count;
    }
    // Joined before the core is killed, since the thread calls stop through app.
    stopper.join();
    EXPECT_TRUE(app->isDone());
    EXPECT_LT(count, 1000000);
    // stop ends the run without asking to quit, while quit further down sets both flags.
    EXPECT_FALSE(app->isQuitRequested());

    Application::kill();
    // The old pointer belongs to the killed core, so app has to be fetched again, for the
    // fixture's use too.
    app = Application::instance();
    EXPECT_FALSE(app->isDone()) << "a new core starts afresh";
    app->quit();
    EXPECT_TRUE(app->isQuitRequested());
    EXPECT_TRUE(app->isDone());
}

} // namespace
