// Mouse buttons and positions as OSG and the mouse-handler plug-ins get them, and dropped files handed to
// the core on a pool thread.
#include "qtapplication/tests/ShellFixture.h"

#include "logging/testing/LogCapture.h"
#include "platform/application/DropFileHandler.h"
#include "platform/application/MouseHandlerPlugin.h"

#include <QMimeData>
#include <QMouseEvent>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <map>
#include <mutex>
#include <vector>

using namespace quorvis;
using namespace quorvis::qtapplication::test;

namespace
{

// Notes the kind of each event in order of arrival, so a test can compare the whole sequence at
// once.
class RecordingMouseHandler : public application::plugin::MouseHandlerPlugin
{
public:
    void handleMouseMoveEvent(QMouseEvent*, QGraphicsScene* scene) override { record("move", scene); }
    void handleMousePressEvent(QMouseEvent*, QGraphicsScene* scene) override { record("press", scene); }
    void handleMouseReleaseEvent(QMouseEvent*, QGraphicsScene* scene) override { record("release", scene); }
    void handleMouseWheelEvent(QWheelEvent*, QGraphicsScene* scene) override { record("wheel", scene); }

    std::vector<std::string> calls;

private:
    // The scene check does not stop the test: a wrong scene is reported as a failure while the
    // call is still recorded.
    void record(const std::string& call, QGraphicsScene* scene)
    {
        calls.push_back(call);
        EXPECT_EQ(scene, &shell().getGraphicsScene());
    }
};

// Filled from pool threads. The tests read the map without the lock, which works because they
// first wait for the global pool to finish.
class RecordingDropHandler : public application::DropFileHandler
{
public:
    struct Drop
    {
        // As the core receives them, with y counted upwards from the bottom row, unlike the Qt
        // position the drop was sent with.
        int x, y;
        bool onMainThread;
    };
    void queueDroppedFile(const std::string& path, int x, int y) override
    {
        // Several drops can be handed over at the same time, and both the map and its vectors
        // change here.
        std::lock_guard<std::mutex> lock(mutex);
        // Appends instead of overwriting, so a path handed over twice shows up as two entries. The
        // thread is compared with the one the application object lives in.
        drops[path].push_back({x, y, QThread::currentThread() == qApp->thread()});
    }
    std::mutex mutex;
    std::map<std::string, std::vector<Drop>> drops;
};

// Gives each test the same two recording handlers, emptied, and an event queue without leftovers
// from earlier tests.
class MouseDropTest : public ShellTest
{
protected:
    void SetUp() override
    {
        // Static, so the pointer registered with the core stays valid after the fixture object of
        // one test is gone.
        static RecordingMouseHandler handler;
        mouse = &handler;
        mouse->calls.clear();
        core()->addMouseHandlerPlugin(mouse);
        static RecordingDropHandler dropHandler;
        // A static initializer runs once per process, so the drop handler is registered a single
        // time although this function runs before each test. The comma expression only supplies a
        // value to initialize with.
        static const bool registered = (core()->addDropFileHandler(&dropHandler), true);
        (void)registered;
        dropHandler.drops.clear();
        dropped = &dropHandler;
        // Drains what is already queued, since the tests count the events they find.
        takeEvents();
    }
    void mouseEvent(QEvent::Type type, QPointF position, Qt::MouseButton button)
    {
        // Qt's fourth argument is the set of buttons still held: a press includes its own button,
        // while after a release none is down.
        QMouseEvent event(type, position, button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                          Qt::NoModifier);
        // Delivery is synchronous, so the recorded calls can be read as soon as this returns.
        QCoreApplication::sendEvent(viewport(), &event);
    }
    void drop(const QList<QUrl>& urls, QPointF position)
    {
        // Both events hold only a pointer to this object, so it has to live until the second one
        // has been delivered.
        QMimeData data;
        data.setUrls(urls);
        // Qt hands a drop only to the widget that accepted the drag's entry.
        QDragEnterEvent enter(position.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport(), &enter);
        // Holds for web addresses too: a drag without a single local file is accepted on entry,
        // and its addresses are skipped only at the drop.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(position, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport(), &event);
    }

    RecordingMouseHandler* mouse = nullptr;
    RecordingDropHandler* dropped = nullptr;
};

TEST_F(MouseDropTest, ButtonsReachOsgAsLeftMiddleRightAtQtsPositionAndEveryButtonReachesThePlugins)
{
    logging::testing::LogCapture log({"qtapplication"}, logging::LEVEL_INFO);
    struct Case
    {
        Qt::MouseButton button;
        int osgMask; // 0: no OSG event
    };
    const Case cases[] = {{Qt::LeftButton, osgGA::GUIEventAdapter::LEFT_MOUSE_BUTTON},
                          {Qt::MiddleButton, osgGA::GUIEventAdapter::MIDDLE_MOUSE_BUTTON},
                          {Qt::RightButton, osgGA::GUIEventAdapter::RIGHT_MOUSE_BUTTON},
                          {Qt::BackButton, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.button));
        mouse->calls.clear();
        mouseEvent(QEvent::MouseButtonPress, QPointF(30, 40), c.button);
        mouseEvent(QEvent::MouseButtonRelease, QPointF(30, 40), c.button);
        EXPECT_EQ(mouse->calls, (std::vector<std::string>{"press", "release"}));
        // Taken after both the press and the release, so a mapped button leaves two events in that
        // order, and the back button leaves none although the plug-ins saw it.
        const osgGA::EventQueue::Events events = takeEvents();
        if (!c.osgMask)
        {
            EXPECT_TRUE(events.empty());
            continue;
        }
        // Ends the test on a wrong count, because front() and back() must not be called on an
        // empty list.
        ASSERT_EQ(events.size(), 2u);
        const osgGA::GUIEventAdapter* push = events.front()->asGUIEventAdapter();
        EXPECT_EQ(push->getEventType(), osgGA::GUIEventAdapter::PUSH);
        EXPECT_EQ(push->getButton(), c.osgMask);
        EXPECT_FLOAT_EQ(push->getX(), 30.0f);
        EXPECT_FLOAT_EQ(push->getY(), 40.0f) << "Qt's y, downwards: the view flips it";
        EXPECT_EQ(events.back()->asGUIEventAdapter()->getEventType(), osgGA::GUIEventAdapter::RELEASE);
        EXPECT_EQ(events.back()->asGUIEventAdapter()->getButton(), c.osgMask);
    }
    // Eight button events were sent, but four entries are expected: one for each pair of press and
    // release.
    EXPECT_EQ(log.messages("qtapplication", logging::LEVEL_INFO).size(), 4u);
    EXPECT_TRUE(log.contains(logging::LEVEL_INFO, "Mouse press event"));
}

TEST_F(MouseDropTest, MovesReachOsgAndThePluginsWheelsOnlyThePlugins)
{
    mouseEvent(QEvent::MouseMove, QPointF(12.5, 250), Qt::NoButton);
    // The angle delta is in eighths of a degree, so 120 is 15 degrees, one notch of a common
    // wheel. The pixel delta is left empty.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport(), &wheel);
    EXPECT_EQ(mouse->calls, (std::vector<std::string>{"move", "wheel"}));
    const osgGA::EventQueue::Events events = takeEvents();
    // Two events were sent and one arrives: the wheel stops at the plug-ins. With no button held,
    // the move is reported as MOVE and not as a drag.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front()->asGUIEventAdapter()->getEventType(), osgGA::GUIEventAdapter::MOVE);
    EXPECT_FLOAT_EQ(events.front()->asGUIEventAdapter()->getX(), 12.5f);
    EXPECT_FLOAT_EQ(events.front()->asGUIEventAdapter()->getY(), 250.0f);
}

TEST_F(MouseDropTest, FileUrlsReachTheCoreOnAPoolThreadWithYFromTheBottom)
{
    RecordingDropHandler& handler = *dropped;
    // The web address sits between two files to show that skipping it does not end the list. Row 0
    // at the top becomes viewHeight - 1.
    drop({QUrl::fromLocalFile("/tmp/a.osg"), QUrl("http://example.invalid/b.osg"),
          QUrl::fromLocalFile("/tmp/c")},
         QPointF(17, 0));
    // The other end of the flip: the lowest row, viewHeight - 1, becomes 0.
    drop({QUrl::fromLocalFile("/tmp/bottom.osg")}, QPointF(3, viewHeight - 1));
    // Has nothing to hand over, so it must add no path.
    drop({QUrl("http://example.invalid/only")}, QPointF(3, 3));
    QThreadPool::globalInstance()->waitForDone();

    ASSERT_EQ(handler.drops.size(), 3u) << "the web address is skipped";
    // at() throws on an empty vector, so a path that never arrived fails the test instead of
    // reading past the end.
    const RecordingDropHandler::Drop top = handler.drops["/tmp/a.osg"].at(0);
    EXPECT_EQ(top.x, 17);
    EXPECT_EQ(top.y, viewHeight - 1);
    EXPECT_FALSE(top.onMainThread);
    EXPECT_EQ(handler.drops["/tmp/c"].at(0).y, viewHeight - 1);
    EXPECT_EQ(handler.drops["/tmp/bottom.osg"].at(0).y, 0);
    // The drops ran on pool threads side by side: any of their last paths.
    const std::string last = shell().getLastDroppedFile();
    EXPECT_TRUE(last == "/tmp/c" || last == "/tmp/bottom.osg") << last;
}

// Sends drops in quick succession without waiting in between, so their pool tasks can overlap. For
// i = 7 the paths are /tmp/drop7a and /tmp/drop7b in one drop and /tmp/drop7c in the next.
TEST_F(MouseDropTest, PairedDropsHandEveryPathOverOnce)
{
    RecordingDropHandler& handler = *dropped;
    constexpr int pairs = 50;
    for (int i = 0; i < pairs; ++i)
    {
        const QString name = QString("/tmp/drop%1").arg(i);
        drop({QUrl::fromLocalFile(name + "a"), QUrl::fromLocalFile(name + "b")}, QPointF(1, 1));
        drop({QUrl::fromLocalFile(name + "c")}, QPointF(2, 2));
    }
    QThreadPool::globalInstance()->waitForDone();
    // The map's size counts distinct paths, 3 * 50 = 150, and catches a lost one. The loop below
    // catches a path delivered twice.
    ASSERT_EQ(handler.drops.size(), std::size_t(3 * pairs));
    for (const auto& [path, drops] : handler.drops)
        EXPECT_EQ(drops.size(), 1u) << path;
    const std::string last = shell().getLastDroppedFile();
    // Which path comes last depends on thread timing, so the check asks only that it is, in full,
    // one of those handed over.
    EXPECT_EQ(handler.drops.count(last), 1u);
}

} // namespace
