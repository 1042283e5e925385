// The pick handler: mouse events become the dig callback's action and cursor, never consumed; the
// direct pick pushes the height pages under the cursor.
#include "terrain/PickHandler.h"
#include "platform/gmtl/OsgConvert.h"
#include "terrain/OsgHeightMap.h"
#include "terrain/tests/DigFixture.h"

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

using Action = DigUpdateCallback::ACTION;
using Event = osgGA::GUIEventAdapter;

// One row of the table: the handler's lock and action, the event fed in, and what the callback
// must hold afterwards. The callback is preset before the event, so a row that expects the preset
// action and no cursor move describes an event that leaves the callback as it was.
struct Case
{
    bool locked;
    Action handlerAction;
    Event::EventType type;
    Action expectedAction;
    bool movesCursor;
};

osg::ref_ptr<Event> event(Event::EventType type, float x, float y)
{
    osg::ref_ptr<Event> e = new Event;
    e->setEventType(type);
    e->setX(x);
    e->setY(y);
    return e;
}

using PickHandlerTest = DigTest;

TEST_F(PickHandlerTest, EventsSetTheCallbacksActionAndCursorAndAreNeverConsumed)
{
    // This value serves as the preset written into the callback and as the expected action of the
    // rows in which the event must not change it.
    const Action untouched = DigUpdateCallback::SHOW_MODIFIER;
    const Case cases[] = {
        {true, DigUpdateCallback::PUSH_DOWN, Event::PUSH, untouched, false},
        {true, DigUpdateCallback::POUR, Event::MOVE, untouched, false},
        {true, DigUpdateCallback::PUSH_DOWN, Event::RELEASE, untouched, false},
        {false, DigUpdateCallback::NONE, Event::PUSH, untouched, false},
        {false, DigUpdateCallback::NONE, Event::RELEASE, untouched, false},
        {false, DigUpdateCallback::NONE, Event::DRAG, untouched, false},
        {false, DigUpdateCallback::PUSH_DOWN, Event::PUSH, DigUpdateCallback::PUSH_DOWN, true},
        {false, DigUpdateCallback::POUR, Event::PUSH, DigUpdateCallback::POUR, true},
        // A release without a press still sets the action.
        {false, DigUpdateCallback::PUSH_DOWN, Event::RELEASE, DigUpdateCallback::SHOW_MODIFIER, false},
        {false, DigUpdateCallback::POUR, Event::RELEASE, DigUpdateCallback::NONE, false},
        {false, DigUpdateCallback::SHOW_MODIFIER, Event::RELEASE, DigUpdateCallback::NONE, false},
        {false, DigUpdateCallback::POUR, Event::DRAG, untouched, true},
        {false, DigUpdateCallback::PUSH_DOWN, Event::MOVE, untouched, true},
        {false, DigUpdateCallback::POUR, Event::KEYDOWN, untouched, false},
        {false, DigUpdateCallback::POUR, Event::SCROLL, untouched, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "locked " << c.locked << " action " << c.handlerAction << " type " << c.type);
        // A new handler per row keeps one row's lock and action from reaching the next. The
        // callback is shared by the rows, so its action and cursor are put back by hand below.
        osg::ref_ptr<PickHandler> handler = new PickHandler(callback.get());
        handler->enableAction(c.handlerAction);
        if (c.locked)
            handler->lock();
        callback->enable(untouched);
        // The preset lies outside the window and differs from the event's (10, 20), so either
        // result can be told from the other.
        callback->setLocation(gmtl::Vec2f(-1.0f, -1.0f));
        EXPECT_FALSE(handler->handle(*event(c.type, 10.0f, 20.0f), *viewer));
        EXPECT_EQ(callback->getAction(), c.expectedAction);
        const gmtl::Vec2f expected = c.movesCursor ? gmtl::Vec2f(10.0f, 20.0f) : gmtl::Vec2f(-1.0f, -1.0f);
        EXPECT_EQ(callback->getScreenCoord(), expected);
    }

    // A copy keeps the callback, the action and the lock; unlock lets events through again.
    osg::ref_ptr<PickHandler> locked = new PickHandler(callback.get());
    locked->enableAction(DigUpdateCallback::POUR);
    locked->lock();
    osg::ref_ptr<PickHandler> copy = new PickHandler(*locked);
    EXPECT_EQ(copy->getAction(), DigUpdateCallback::POUR);
    callback->enable(untouched);
    copy->handle(*event(Event::PUSH, 1.0f, 2.0f), *viewer);
    EXPECT_EQ(callback->getAction(), untouched);
    // The copy has its own lock: unlocking it leaves the first handler locked. The same push that
    // was ignored above now sets POUR, which also shows that the copy reaches the same callback.
    copy->unlock();
    copy->handle(*event(Event::PUSH, 1.0f, 2.0f), *viewer);
    EXPECT_EQ(callback->getAction(), DigUpdateCallback::POUR);
}

TEST_F(PickHandlerTest, PickPushesTheHeightPageUnderTheCursorDownByTwentyCentimetres)
{
    OsgHeightMap* target = page(0, 0);
    const std::array<float, 2>& breadth = manager->getPageBreadth();
    // The page's corner plus half its breadth in x and y gives the middle of the page, the point
    // the camera looks at.
    const osg::Vec3d centre = gmtl::toOsg(manager->toTerrainLocal(dt::DynamicTerrainPageIndex(0, 0))) +
                              osg::Vec3d(breadth[0] / 2.0, breadth[1] / 2.0, 0.0);
    // The camera looks straight down, so the up vector must be y; z would be parallel to the view.
    // The centre of the window then shows the centre of the page.
    viewer->getCamera()->setViewMatrixAsLookAt(centre + osg::Vec3d(0, 0, EYE_HEIGHT), centre,
                                               osg::Vec3d(0, 1, 0));
    // The cursor is moved before the frame is run, to the same window position that the event
    // given to pick() carries.
    window->getEventQueue()->mouseMotion(WIDTH / 2.0f, HEIGHT / 2.0f);
    frame();
    const double before = heightAt(centre);

    osg::ref_ptr<PickHandler> handler = new PickHandler(callback.get());
    handler->pick(viewer.get(), *event(Event::PUSH, WIDTH / 2.0f, HEIGHT / 2.0f));
    // The tolerance separates one push from two: a second would leave the height 0.4 below its
    // start instead of 0.2.
    EXPECT_NEAR(heightAt(centre), before - 0.2, 1e-4)
        << "pushed once, though its drawn and original geodes lie "
           "under the cursor";
    EXPECT_TRUE(target->getDirty());
    // A quarter of the breadth from the centre is still on the same page, so this shows that the
    // push stays local and does not lower the page as a whole.
    EXPECT_NEAR(heightAt(centre + osg::Vec3d(breadth[0] / 4.0, 0.0, 0.0)), before, 1e-6);
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
