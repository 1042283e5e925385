// One frame of the dig update callback on an embedded viewer (the cursor ray, the push-down, the commit)
// beside the push-down and commit alone; exporting a changed page beside encoding its PDU alone.
#include "bench/common/RatioReporter.h"
#include "dis/DISInterface.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/DynamicTerrainPagePduData.h"
#include "platform/dt/HeightMap.h"
#include "platform/pdu/Scaled_Height_Map_PDU.h"
#include "terrain/DigUpdateCallback.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/TerrainManager.h"
#include "xml_parser/XMLReader.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osgUtil/UpdateVisitor>
#include <osgViewer/Viewer>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cmath>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

using namespace quorvis;

constexpr int WIDTH = 400, HEIGHT = 300;

/// A UDP port on loopback that nobody reads: the export goes somewhere real and costs what sending costs.
int sinkPort()
{
    // The socket is opened on first use and kept open for the life of the process, so the port
    // stays taken. Datagrams that no one reads are dropped by the kernel once the receive buffer
    // is full, so sending does not block on them.
    static int port = []
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        // Zeroing the address leaves port 0, which asks the kernel for a free port; getsockname
        // below reads back the one it chose.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        return int(ntohs(a.sin_port));
    }();
    return port;
}

/// DIS on, to the sink, as a stand-alone soil server (no pouring sound).
void configureDis()
{
    // The process id in the name keeps two benchmarks started in the same folder from overwriting
    // each other's file.
    const std::string file = "dig_bench_dis." + std::to_string(::getpid()) + ".xml";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the reader opens it.
    std::ofstream(file, std::ios::trunc)
        << "<config><dis enabled=\"true\" subnet=\"127.0.0.1\" send_port=\"" << sinkPort()
        << "\"><soilServer enabled=\"true\" standAlone=\"true\"/></dis></config>";
    xml_parser::XMLReader reader;
    reader.registerHandler(&dis::DISInterface::instance()->getXMLHandler());
    reader.parse(file);
    ::unlink(file.c_str());
}

osg::ref_ptr<osg::Geode> flatGround()
{
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    // Gives the corners in strip order: (-500, -500), (500, -500), (-500, 500), (500, 500). Four
    // vertices make two triangles that cover 1000 x 1000 m at height 0.
    for (float y : {-500.0f, 500.0f})
        for (float x : {-500.0f, 500.0f})
            vertices->push_back(osg::Vec3(x, y, 0.0f));
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(vertices.get());
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLE_STRIP, 0, 4));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry.get());
    return geode;
}

// What the benchmarks share: they dig in the same scene, so each has to leave the ground and the
// callback as the next one expects them. The heights pointer is borrowed from the terrain manager,
// not owned.
struct Digging
{
    osg::ref_ptr<osg::Group> scene = new osg::Group;
    osg::ref_ptr<osgViewer::Viewer> viewer = new osgViewer::Viewer;
    osg::ref_ptr<terrain::DigUpdateCallback> callback;
    terrain::OsgHeightMapManager* heights = nullptr;
};

/// The terrain under a viewer looking down from 60 m, the callback digging with a 1 m box; once.
Digging& digging()
{
    // Built on the first call and not freed, so the viewer and scene are not torn down among the
    // static destructors at exit.
    static Digging* d = []
    {
        configureDis();
        dt::DynamicTerrainManager::instance()->setGeodeticOrigin(46.5, 7.25, 500.0,
                                                                 dt::TerrainProjection::FLAT);
        auto* made = new Digging;
        osg::ref_ptr<terrain::TerrainManager> t = terrain::TerrainManager::instance();
        t->getOverlayNode()->addChild(flatGround().get());
        made->scene->addChild(t.get());
        // Embedded mode opens no window of its own; the size given here has to match the one used
        // for the projection and the cursor positions.
        made->viewer->setUpViewerAsEmbeddedInWindow(0, 0, WIDTH, HEIGHT);
        made->viewer->getCamera()->setViewMatrixAsLookAt(osg::Vec3d(0, 0, 60), osg::Vec3d(0, 0, 0),
                                                         osg::Vec3d(0, 1, 0));
        made->viewer->getCamera()->setProjectionMatrixAsPerspective(45.0, double(WIDTH) / HEIGHT, 1.0,
                                                                    1000.0);
        made->viewer->setSceneData(made->scene.get());
        // As the Qt shell feeds the embedded window: its size and a pointer, y downwards.
        auto* window =
            dynamic_cast<osgViewer::GraphicsWindow*>(made->viewer->getCamera()->getGraphicsContext());
        // The window and the viewer each keep their own event state, so the orientation is set on
        // both. With y downwards, pixel row 100 of 300 lies above the centre of the view.
        for (osgGA::EventQueue* queue : {window->getEventQueue(), made->viewer->getEventQueue()})
            queue->getCurrentEventState()->setMouseYOrientation(
                osgGA::GUIEventAdapter::Y_INCREASING_DOWNWARDS);
        window->getEventQueue()->windowResize(0, 0, WIDTH, HEIGHT);
        window->getEventQueue()->mouseMotion(WIDTH / 2.0f, HEIGHT / 2.0f);
        // One frame's event pass takes in the queued resize and pointer move before the callback
        // is built on the viewer.
        made->viewer->advance();
        made->viewer->eventTraversal();
        made->callback = new terrain::DigUpdateCallback(made->viewer.get(), t, made->scene.get());
        // The box is built around the origin, so the baseline can place it with a plain
        // translation. The first three sizes are half extents: 0.5 gives the 1 m side.
        dt::TerrainModifier tool = dt::TerrainModifier::makeBox(gmtl::Vec3d(0, 0, 0), 0.5, 0.5, 0.25);
        tool.setCompactionPercentage(1.0f);
        made->callback->setDigTerrainModifier(tool);
        // Hanging the callback on the scene root means that an update visitor sent through the
        // scene runs it, with no need to render a frame.
        made->scene->setUpdateCallback(made->callback.get());
        made->heights = t->getHeightMapManager();
        return made;
    }();
    return *d;
}

/// Walks the cursor across the window, a pixel a frame; the ground is restored after every sweep.
template <typename Frame> void sweep(benchmark::State& state, Frame frame)
{
    Digging& d = digging();
    float x = 20.0f;
    for (auto _ : state)
    {
        frame(d, x);
        x += 1.0f;
        if (x > WIDTH - 20.0f)
        {
            state.PauseTiming();
            d.heights->reset();
            x = 20.0f;
            state.ResumeTiming();
        }
    }
    // Leaves the shared scene idle and undisturbed for whichever benchmark runs next.
    d.callback->enable(terrain::DigUpdateCallback::NONE);
    d.heights->reset();
}

void digFrameOurs(benchmark::State& state)
{
    Digging& d = digging();
    osgUtil::LineSegmentIntersector::Intersections hits;
    // Tests a ray on the row the sweep follows. If it hit nothing, the frames would find no ground
    // to dig and their times would mean little.
    if (!d.viewer->computeIntersections(WIDTH / 2.0f, 100.0f, hits))
    {
        state.SkipWithError("the cursor ray meets no ground");
        return;
    }
    unsigned traversal = 0;
    sweep(state,
          [&](Digging& d, float x)
          {
              // The mode and the cursor are set anew each frame, then the update visit does the
              // work: the callback finds the ground under the cursor, pushes it down and commits.
              d.callback->enable(terrain::DigUpdateCallback::PUSH_DOWN);
              d.callback->setLocation(gmtl::Vec2f(x, 100.0f));
              osgUtil::UpdateVisitor visitor;
              // The number rises with each visit, as it does in a viewer's own frame loop, so the
              // visits of a run count as separate frames.
              visitor.setTraversalNumber(++traversal);
              d.scene->accept(visitor);
          });
}

void digFrameBaseline(benchmark::State& state)
{
    Digging& d = digging();
    // The same tool the callback digs with, so both benchmarks push down the same shape.
    const dt::TerrainModifier& tool = d.callback->getDigTerrainModifier();
    sweep(state,
          [&](Digging&, float x)
          {
              // The same ground point the frame's ray finds: the view covers 2 x 60 tan(22.5 deg) m in y.
              const double metresPerPixel = 2.0 * 60.0 * std::tan(osg::DegreesToRadians(22.5)) / HEIGHT;
              // A gmtl matrix starts as the identity, so filling two entries of column 3 makes a
              // pure translation. One pixel is about 0.166 m: row 100 is 50 pixels above the
              // centre, y = 8.28 m, and x = 20 is 180 pixels left of it, -29.8 m. The same factor
              // serves both axes because the projection uses the window's aspect ratio.
              gmtl::Matrix44d at;
              at(0, 3) = (x - WIDTH / 2.0) * metresPerPixel;
              at(1, 3) = (HEIGHT / 2.0 - 100.0) * metresPerPixel;
              d.heights->pushDownTerrain(tool.transformBy(at), false);
              d.heights->commit();
          });
}

// Both export benchmarks use this one page, which is created on first request.
dt::HeightMap* exportedPage()
{
    Digging& d = digging();
    return d.heights->getOrCreateHeightMap(dt::DynamicTerrainPageIndex(3, 3));
}

void exportOurs(benchmark::State& state)
{
    dt::HeightMap* page = exportedPage();
    Digging& d = digging();
    float delta = 0.01f;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The sign flips before the call, so the argument runs -0.01, 0.01, -0.01. Successive
        // calls differ, so there is a change to export each time, yet the values do not drift
        // however long the run is.
        page->changePostHeight(5, 5, delta = -delta);
        // The change is committed off the clock, which leaves the export alone to be timed.
        d.heights->commit();
        state.ResumeTiming();
        d.callback->exportData(static_cast<const dt::HeightMap*>(page));
    }
}

// Fills the PDU once from the page's record, before the loop; only turning it into bytes is timed,
// with no sending.
void exportBaseline(benchmark::State& state)
{
    dt::HeightMap* page = exportedPage();
    dt::HeightMapPduData record;
    page->changePostHeight(5, 5, 0.01f);
    page->createPduData(1024, 1024, record, true);
    KDIS::PDU::Scaled_Height_Map_PDU pdu;
    // The PDU's counts are 16 bits wide, so the casts keep the value up to 65,535 columns or rows.
    pdu.SetNumberOfCols(KDIS::KUINT16(record.numColumns));
    pdu.SetNumberOfRows(KDIS::KUINT16(record.numRows));
    pdu.SetScale(record.scale);
    pdu.SetHeights(record.heights);
    for (auto _ : state)
    {
        // A new stream each time, so the buffer holds one PDU and does not grow with the
        // iterations.
        KDIS::KDataStream stream(KDIS::Big_Endian);
        pdu.Encode(stream);
        benchmark::DoNotOptimize(stream.GetBuffer().data());
    }
}

} // namespace

// The two halves of a pair share the text before the slash, so keep both names in step when
// renaming one.
BENCHMARK(digFrameOurs)->Name("digFrame/ours");
BENCHMARK(digFrameBaseline)->Name("digFrame/baseline");
BENCHMARK(exportOurs)->Name("exportPage/ours");
BENCHMARK(exportBaseline)->Name("exportPage/baseline");

// The shared runner takes the command line, and its result becomes the exit code.
int main(int argc, char** argv)
{
    return quorvis::bench::runWithRatios(argc, argv);
}
