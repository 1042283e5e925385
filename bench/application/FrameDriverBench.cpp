// One frame of the application core (timer, joysticks, plug-in hooks, the root's four frame events and the
// update traversal) against the bare update traversal of the same scene, which visits only nodes with
// update callbacks.
#include "agent/AgentNode.h"
#include "agent/Component.h"
#include "bench/common/RatioReporter.h"
#include "platform/application/Application.h"
#include "platform/application/ApplicationViewer.h"
#include "platform/application/FrameUpdatePlugin.h"

#include <benchmark/benchmark.h>

#include <osg/Geode>
#include <osg/ShapeDrawable>

#include <memory>
#include <vector>

using namespace quorvis;

namespace
{

constexpr int pluginCount = 10;
constexpr int agentCount = 1000;

class CountingPlugin : public application::plugin::FrameUpdatePlugin
{
public:
    // Both hooks raise the same counter, so it gives the sum of the calls and not the number of
    // frames.
    void frameUpdate() override { ++calls; }
    void postFrameUpdate() override { ++calls; }
    long calls = 0;
};

class CountingComponent : public agent::Component
{
public:
    const char* getClassName() override { return "CountingComponent"; }
    bool getSupportedEvents(std::list<agent::AgentEvent>& events) override
    {
        events.push_back(agent::AgentEvent::UPDATE);
        return true;
    }
    void update() override { ++updates; }
    long updates = 0;
};

// The core with its plug-ins and agents, built once for both cases.
struct Scene
{
    Scene()
    {
        application::Application* app = application::Application::instance();
        app->getJoysticks().setSource(nullptr);
        for (int i = 0; i < pluginCount; ++i)
        {
            // The scene owns the plug-ins and the application gets only a raw pointer, so they
            // must stay alive for as long as the application may call them.
            plugins.push_back(std::make_unique<CountingPlugin>());
            app->addFrameUpdatePlugin(plugins.back().get());
        }
        // One box hangs under all 1,000 agent transforms, which OSG allows since a node may have
        // several parents. The agents' nodes differ, but their geometry is shared.
        osg::ref_ptr<osg::Geode> box = new osg::Geode;
        box->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 1.0f)));
        for (int i = 0; i < agentCount; ++i)
        {
            agent::AgentNode* agent = app->getAgentNode()->addChild("agent" + std::to_string(i));
            agent->getOsgTransform()->addChild(box.get());
            agent->addComponent(new CountingComponent);
        }
    }
    std::vector<std::unique_ptr<CountingPlugin>> plugins;
};

Scene& scene()
{
    static Scene built;
    return built;
}

void BM_Frame_Ours(benchmark::State& state)
{
    // Called for its side effect: the first call fills the application, and later ones find it
    // filled. Doing it before the loop keeps the setup out of the timing.
    scene();
    // The call goes through the virtual updateTraversal, so the application's own viewer class
    // decides what a frame does.
    osgViewer::Viewer* viewer = application::Application::instance()->getViewer();
    for (auto _ : state)
        viewer->updateTraversal();
    state.SetItemsProcessed(state.iterations());
}

void BM_Frame_Baseline(benchmark::State& state)
{
    scene();
    // The cast is unchecked and holds only while the application's viewer really is an
    // ApplicationViewer; it is needed to reach baseUpdateTraversal.
    auto* viewer =
        static_cast<application::ApplicationViewer*>(application::Application::instance()->getViewer());
    for (auto _ : state)
        viewer->baseUpdateTraversal();
    // One iteration is one frame, so the items per second are frames per second.
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Frame_Ours)->Name("frame_10_plugins_1000_agents/ours");
BENCHMARK(BM_Frame_Baseline)->Name("frame_10_plugins_1000_agents/baseline");

} // namespace

int main(int argc, char** argv)
{
    const int result = quorvis::bench::runWithRatios(argc, argv);
    // The application goes while the static scene still holds the plug-ins, since statics are
    // destroyed only after main returns. The result is kept first so that it can still be
    // returned.
    application::Application::kill();
    return result;
}
