// The compass plug-in's frame hook with an unchanged view, and with a read-out refresh (the pointer moved:
// one intersection under it), each beside an empty frame hook. Runs on Qt's offscreen platform.
#include "bench/common/RatioReporter.h"
#include "platform/application/Application.h"
#include "platform/application/FrameUpdatePlugin.h"
#include "platform/application/MouseHandlerPlugin.h"
#include "platform/widget/WidgetPlugin.h"
#include "platform/widget/WidgetPluginLoader.h"
#include "terrain/TerrainManager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QMouseEvent>

#include <osg/Geode>
#include <osg/Geometry>

#include <filesystem>
#include <fstream>

using namespace quorvis;

namespace
{

class EmptyHook : public application::plugin::FrameUpdatePlugin
{
public:
    // The memory barrier keeps the compiler from treating the empty call as having no effect and
    // dropping it.
    void frameUpdate() override { benchmark::ClobberMemory(); }
    void postFrameUpdate() override {}
};

// Loads the plug-in through the regular loader and sets up a scene for it to look at. If nothing
// loads, frame and mouse stay null, which the benchmarks test before use.
struct Compass
{
    Compass()
    {
        application::Application* app = application::Application::instance();
        // Called for its effect of creating the terrain manager before the plug-in is loaded. The
        // returned value is not needed.
        terrain::TerrainManager::instance();
        // The plug-in folder beside this program's folder (bin/bench/ and bin/plugins/).
        const std::filesystem::path plugins =
            std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "plugins";
        // The loader takes a folder holding a plug-in list, so a temporary one is written that
        // names just the compass library. It is removed as soon as loading is over.
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "compass_bench_list";
        std::filesystem::create_directories(folder);
        // The stream is a temporary that closes at the end of this statement, so the list is
        // complete on disk before loadPlugins reads it.
        std::ofstream(folder / "widget_plugins.xml")
            << "<widgetPlugins><group name=\"bench\"><plugin>"
            << (plugins / "libquorvis_compass_widget_plugin.so").string()
            << "</plugin></group></widgetPlugins>\n";
        loader.loadPlugins(folder.string());
        std::filesystem::remove_all(folder);
        if (loader.getPlugins().empty())
            return;
        // qobject_cast needs a QObject, hence the step through dynamic_cast. Both interfaces are
        // then taken from the same plug-in object.
        auto* object = dynamic_cast<QObject*>(loader.getPlugins().front());
        frame = qobject_cast<application::plugin::FrameUpdatePlugin*>(object);
        mouse = qobject_cast<application::plugin::MouseHandlerPlugin*>(object);
        loader.getPlugins().front()->initialize();

        osg::ref_ptr<osg::Geode> ground = new osg::Geode();
        // The corner and the two edges give a 1000 x 1000 quad centred on the origin at height 0.
        // The camera set below looks down at its centre from 30 above and 50 to the side, so there
        // is ground under the view.
        ground->addDrawable(osg::createTexturedQuadGeometry(osg::Vec3(-500, -500, 0), osg::Vec3(1000, 0, 0),
                                                            osg::Vec3(0, 1000, 0)));
        app->getSceneData()->addChild(ground);
        app->getViewer()->getCamera()->setViewMatrixAsLookAt(osg::Vec3d(0, -50, 30), osg::Vec3d(0, 0, 0),
                                                             osg::Vec3d(0, 0, 1));
    }
    widget::WidgetPluginLoader loader;
    application::plugin::FrameUpdatePlugin* frame = nullptr;
    application::plugin::MouseHandlerPlugin* mouse = nullptr;
    QGraphicsScene scene{0, 0, 1024, 768};
};

// The instance is built on first use, which must come after the QApplication exists, and is shared
// by both compass cases. It is never deleted, so no plug-in or scene is torn down during exit,
// when the application object is already gone.
Compass& compass()
{
    static Compass* instance = new Compass();
    return *instance;
}

void unchangedViewOurs(benchmark::State& state)
{
    Compass& c = compass();
    if (!c.frame)
        return state.SkipWithError("the compass plug-in did not load");
    // One untimed call takes in the view set up earlier, so that the loop measures only calls in
    // which nothing has changed.
    c.frame->frameUpdate();
    for (auto _ : state)
        c.frame->frameUpdate();
}

void refreshOurs(benchmark::State& state)
{
    Compass& c = compass();
    if (!c.frame)
        return state.SkipWithError("the compass plug-in did not load");
    // The point lies inside the 1024 x 768 scene, below its centre at (512, 384), where the tilted
    // camera sees ground.
    QMouseEvent move(QEvent::MouseMove, QPointF(512, 500), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    for (auto _ : state)
    {
        // The move must come before the hook, so that the hook finds a new pointer event to act
        // on. Both calls are inside the measured time.
        c.mouse->handleMouseMoveEvent(&move, &c.scene);
        c.frame->frameUpdate();
    }
}

void emptyHook(benchmark::State& state)
{
    EmptyHook hook;
    application::plugin::FrameUpdatePlugin* frame = &hook;
    // Hides the object's real type from the optimiser, so the loop pays for a genuine virtual call
    // as the compass cases do.
    benchmark::DoNotOptimize(frame);
    for (auto _ : state)
        frame->frameUpdate();
}

BENCHMARK(unchangedViewOurs)->Name("compass_unchanged_view/ours");
// The same empty hook is registered under two names, which gives each compass case a baseline of
// its own.
BENCHMARK(emptyHook)->Name("compass_unchanged_view/baseline");
BENCHMARK(refreshOurs)->Name("compass_refresh/ours");
BENCHMARK(emptyHook)->Name("compass_refresh/baseline");

} // namespace

int main(int argc, char** argv)
{
    // The benchmark runner has no X server; nothing here draws.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform while this object is constructed, so the environment variable has to
    // be set before. Qt also removes its own options from argc and argv here, ahead of the
    // benchmark library's parsing.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    quorvis::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
