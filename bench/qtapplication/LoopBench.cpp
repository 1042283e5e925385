// Turns of the shell's main loop on the demo terrain in a 1024 x 768 window, with the HUD off and on, each
// beside a bare OSG viewer drawing the same scene from the same view in a window of the same size.
#include "bench/common/RatioReporter.h"
#include "platform/application/Application.h"
#include "qtapplication/QtApplication.h"
#include "qtapplication/tests/RunRoot.h"

#include <benchmark/benchmark.h>

#include <QKeyEvent>

#include <osgViewer/Viewer>

#include <memory>

using namespace quorvis;

namespace
{

const std::string root = QUORVIS_RUN_ROOT "/";
constexpr int width = 1024;
constexpr int height = 768;

// The shell, so that the benchmark can run single turns of its loop.
class Shell : public qtapplication::QtApplication
{
public:
    using QtApplication::QtApplication;
    using QtApplication::turn;
};

Shell* shell = nullptr;

void setHud(bool on)
{
    static bool shown = false;
    if (shown == on)
        return;
    QKeyEvent u(QEvent::KeyPress, Qt::Key_U, Qt::NoModifier, "u");
    QCoreApplication::sendEvent(&shell->getView(), &u);
    shown = on;
}

void loopTurn(benchmark::State& state, bool hud)
{
    setHud(hud);
    for (int i = 0; i < 100; ++i) // shaders compiled, pages loaded, HUD laid out
        shell->turn();
    const long before = shell->getGraphicsScene().getFrameCount();
    for (auto _ : state)
        shell->turn();
    state.counters["frames/turn"] =
        double(shell->getGraphicsScene().getFrameCount() - before) / double(state.iterations());
    state.counters["turns/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// A plain OSG viewer in a window of its own, on the core's scene with the core's camera view.
void bareFrame(benchmark::State& state)
{
    osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits;
    traits->readDISPLAY();
    traits->x = 0;
    traits->y = 0;
    traits->width = width;
    traits->height = height;
    traits->windowDecoration = false;
    traits->doubleBuffer = true;
    traits->vsync = false;
    traits->stencil = 8;
    traits->depth = 24;
    osg::ref_ptr<osg::GraphicsContext> context = osg::GraphicsContext::createGraphicsContext(traits.get());
    if (!context)
    {
        state.SkipWithError("no OpenGL window");
        return;
    }
    osg::Camera* coreCamera = application::Application::instance()->getViewer()->getCamera();
    osg::ref_ptr<osgViewer::Viewer> viewer = new osgViewer::Viewer;
    viewer->setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    viewer->getCamera()->setGraphicsContext(context.get());
    viewer->getCamera()->setViewport(0, 0, width, height);
    viewer->getCamera()->setProjectionMatrix(coreCamera->getProjectionMatrix());
    viewer->getCamera()->setViewMatrix(coreCamera->getViewMatrix());
    viewer->getCamera()->setClearColor(coreCamera->getClearColor());
    viewer->getCamera()->setClearMask(coreCamera->getClearMask());
    viewer->setSceneData(application::Application::instance()->getSceneData());
    viewer->realize();
    for (int i = 0; i < 100; ++i)
        viewer->frame();
    for (auto _ : state)
        viewer->frame();
    state.counters["turns/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    context->close();
}

} // namespace

int main(int argc, char** argv)
{
    if (!qtapplication::test::enterHostRoot(root))
        return 1;
    auto theShell = std::make_unique<Shell>(argc, argv);
    shell = theShell.get();
    if (!qtapplication::test::loadDemo(root))
        return 1;
    if (!shell->initialize(argc, argv, width, height))
        return 1;
    // The shell's cases first: the bare viewer's window would cover the shell's on the screen.
    for (const auto& [name, hud] :
         {std::pair{"loop_turn_hud_off/ours", false}, {"loop_turn_hud_on/ours", true}})
        benchmark::RegisterBenchmark(name, loopTurn, hud)->Unit(benchmark::kMillisecond)->UseRealTime();
    for (const char* name : {"loop_turn_hud_off/baseline", "loop_turn_hud_on/baseline"})
        benchmark::RegisterBenchmark(name, bareFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
    const int result = bench::runWithRatios(argc, argv);
    theShell.reset();
    application::Application::kill();
    return result;
}
