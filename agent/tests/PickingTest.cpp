// Mouse picking through a real viewer on an embedded window: who receives presses, hovers and resizes.
#include "agent/AgentNode.h"
#include "agent/AgentNodeEventHandler.h"
#include "agent/Input.h"
#include "agent/tests/RecordingComponent.h"

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/MatrixTransform>
#include <osg/ShapeDrawable>
#include <osgViewer/Viewer>

using namespace quorvis::agent;
using namespace quorvis::agent::test;

namespace
{

// Queues mouse and resize events on a viewer, runs an event traversal and compares the deliveries
// noted by recording components with the expected order. A test places box agents at known x
// positions, and column() turns such an x into the window column to point at. press() and
// hoverAt() queue one event and call run(), which empties the journal first, so each result covers
// a single traversal. The hovered agent is remembered between traversals, and button and pointer
// state lives in the Input singleton, so the steps of a test build on one another and cannot be
// reordered freely.
constexpr int width = 400;
constexpr int height = 300;
// The events every recorder listens for. UPDATE is left out, so sending it to delete marked agents
// adds nothing to the journal.
const std::list<AgentEvent> mouseEvents{
    AgentEvent::MOUSE_PRESS, AgentEvent::MOUSE_RELEASE, AgentEvent::MOUSE_DRAG,   AgentEvent::MOUSE_ENTER,
    AgentEvent::MOUSE_OVER,  AgentEvent::MOUSE_EXIT,    AgentEvent::WINDOW_RESIZE};

// A scene seen from above: agents are boxes on the z = 0 plane, one window pixel per 0.1 units around the
// centre, so screen columns pick agents at known x.
class PickingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        viewer = new osgViewer::Viewer;
        osgViewer::GraphicsWindowEmbedded* window =
            viewer->setUpViewerAsEmbeddedInWindow(0, 0, width, height);
        // As a host embedding the view does: mouse coordinates are window pixels of that window.
        viewer->getEventQueue()->windowResize(0, 0, width, height);
        viewer->getEventQueue()->getCurrentEventState()->setGraphicsContext(window);
        // 40 by 30 world units fill 400 by 300 pixels, which gives the factor 10 in column(). From
        // z = 50 the range 1 to 100 takes in the boxes at every height used here.
        viewer->getCamera()->setProjectionMatrixAsOrtho(-20, 20, -15, 15, 1, 100);
        viewer->getCamera()->setViewMatrixAsLookAt(osg::Vec3d(0, 0, 50), osg::Vec3d(0, 0, 0),
                                                   osg::Vec3d(0, 1, 0));
        viewer->setSceneData(root.getOsgTransform().get());
        // The fixture keeps its own reference so that tests can switch hovering or replace the
        // handler.
        handler = new AgentNodeEventHandler(&root, viewer.get());
        viewer->addEventHandler(handler.get());
        Input::instance()->setEnabled(true);
        watch(root, "root");
    }
    void TearDown() override { Input::instance()->update(); }

    // An agent with a box centred at world x, its box at height z.
    AgentNode* boxAgent(AgentNode& parent, const std::string& name, double x, double z = 0.0)
    {
        AgentNode* agent = parent.addChild(name);
        osg::ref_ptr<osg::Geode> geode = new osg::Geode;
        geode->setName(name + " box");
        // The box is 2 wide, so it is hit from x - 1 to x + 1; the tests aim at the centre or well
        // outside.
        geode->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(0, 0, 0), 2.0f)));
        // The offset sits on a transform below the agent's own, which stays at the origin. A
        // child's x therefore counts from the world origin and is not added to its parent's.
        osg::ref_ptr<osg::MatrixTransform> place = new osg::MatrixTransform(osg::Matrixd::translate(x, 0, z));
        place->addChild(geode.get());
        agent->getOsgTransform()->addChild(place.get());
        watch(*agent, name);
        return agent;
    }
    void watch(AgentNode& agent, const std::string& name)
    {
        agent.addComponent(new RecordingComponent(name, journal, mouseEvents));
    }

    // Window column of world x on the row through the boxes.
    static float column(double x) { return float(width / 2 + x * 10); }
    // The middle row is world y = 0, where every box is centred.
    static constexpr float row = height / 2;

    Journal run()
    {
        journal.clear();
        // The traversal adds a frame event after the queued ones, and hovering is worked out on
        // frames. That is why a test interested in presses alone switches hovering off.
        viewer->eventTraversal();
        return journal;
    }
    // Buttons numbered as the event queue takes them: 1 left, 2 middle, 3 right.
    // The button stays held, so later pointer motion arrives as drags until it is released.
    Journal press(double x, int button = 1)
    {
        viewer->getEventQueue()->mouseButtonPress(column(x), row, button);
        return run();
    }
    Journal hoverAt(double x)
    {
        viewer->getEventQueue()->mouseMotion(column(x), row);
        return run();
    }

    // Declared before root, so it is destroyed after the agents whose components write into it.
    Journal journal;
    AgentNode root{"root"};
    osg::ref_ptr<osgViewer::Viewer> viewer;
    osg::ref_ptr<AgentNodeEventHandler> handler;
};

TEST_F(PickingTest, PressReachesThePickedAgentAndItsDescendantsOnly)
{
    AgentNode* left = boxAgent(root, "left", -10);
    // This child has no box and cannot be hit itself; it gets the press only because its parent
    // was picked.
    watch(*left->addChild("leftChild"), "leftChild");
    boxAgent(root, "right", 10);
    handler->setDoFindAgentUnderCursor(false);

    EXPECT_EQ(press(-10), (Journal{"left:mousePress", "leftChild:mousePress"}));
    EXPECT_TRUE(Input::instance()->isButtonCodePressed("mouse 1"));
    viewer->getEventQueue()->mouseButtonRelease(column(10), row, 1);
    EXPECT_EQ(run(), Journal{"right:mouseRelease"}) << "the release goes to the agent under it now";
    EXPECT_TRUE(Input::instance()->wasButtonCodeReleased("mouse 1"));

    EXPECT_EQ(press(0, 3), Journal{}) << "the right button over empty space";
    // The queue's button 3 arrives as code "mouse 4", as the event carries button masks: 1 left, 2
    // middle, 4 right. Input records the press even though no agent was hit.
    EXPECT_TRUE(Input::instance()->isButtonCodePressed("mouse 4"));
    viewer->getEventQueue()->mouseButtonRelease(column(0), row, 3);
    // Delivers the release, so the button is not left held in the singleton.
    run();
}

TEST_F(PickingTest, HandleAnswersWhetherAnAgentGotTheEvent)
{
    boxAgent(root, "box", 0);
    handler->setDoFindAgentUnderCursor(false);
    // This event goes straight to the handler, because the answer of handle() cannot be seen
    // through a traversal.
    osg::ref_ptr<osgGA::GUIEventAdapter> event = new osgGA::GUIEventAdapter;
    event->setEventType(osgGA::GUIEventAdapter::DRAG);
    event->setX(column(0));
    event->setY(row);
    viewer->getEventQueue()->getCurrentEventState()->setX(column(0));
    osgViewer::View* view = viewer.get();
    EXPECT_TRUE(handler->handle(*event, *view, nullptr, nullptr));
    EXPECT_EQ(journal.back(), "box:mouseDrag");
    event->setX(column(15));
    // The box ends at x = 1, so nothing is hit at 15 and the drag counts as not handled.
    EXPECT_FALSE(handler->handle(*event, *view, nullptr, nullptr));
    event->setEventType(osgGA::GUIEventAdapter::DOUBLECLICK);
    event->setX(column(0));
    // The pointer is over the box again, but a double click is not passed to agents, so the answer
    // is still false.
    EXPECT_FALSE(handler->handle(*event, *view, nullptr, nullptr));
}

TEST_F(PickingTest, HighestPriorityWinsThenNearerHitThenNodeNearerTheLeaf)
{
    // At -10 a child's box inside its parent's; at +10 a near box (z 5) over a far one; the root holds all,
    // so it is the fallback when no agent on a path outranks it.
    AgentNode* parent = boxAgent(root, "parent", -10);
    AgentNode* child = boxAgent(*parent, "child", -10, 0.5);
    AgentNode* farAgent = boxAgent(root, "far", 10, 0);
    AgentNode* nearAgent = boxAgent(root, "near", 10, 5);
    handler->setDoFindAgentUnderCursor(false);

    struct Case
    {
        int parent, child, nearP, farP;
        double x;
        const char* picked;
    };
    // Priority is compared before distance: far with 2 beats near with 1, and parent with 5 beats
    // the child box that lies higher. Equal priorities leave the nearer one, child or near. With
    // -1 on the agents of a path the root outranks them and is picked. At x = 0 no box is hit, so
    // not even the root gets the press.
    const Case cases[] = {
        {1, 1, 1, 1, -10, "child"},  {5, 1, 1, 1, -10, "parent"}, {1, 5, 1, 1, -10, "child"},
        {1, 1, 1, 1, 10, "near"},    {1, 1, 1, 2, 10, "far"},     {1, 1, -1, -1, 10, "root"},
        {-1, -1, 1, 1, -10, "root"}, {1, 1, 1, 1, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.parent << " " << c.child << " " << c.nearP << " " << c.farP);
        // All four priorities are set for each row, so none is carried over from the row before.
        parent->setSelectionPriority(c.parent);
        child->setSelectionPriority(c.child);
        nearAgent->setSelectionPriority(c.nearP);
        farAgent->setSelectionPriority(c.farP);
        const Journal got = press(c.x);
        const std::string expected = *c.picked ? std::string(c.picked) + ":mousePress" : "";
        // Delivery starts at the picked agent and goes on to its descendants, so the first entry
        // names the pick.
        EXPECT_EQ(got.empty() ? "" : got.front(), expected);
    }

    // The clicked node is the leaf of the winning (farther) hit.
    nearAgent->setSelectionPriority(1);
    farAgent->setSelectionPriority(2);
    press(10);
    osg::Node* clicked = Input::instance()->getClickedNode();
    ASSERT_NE(clicked, nullptr);
    EXPECT_EQ(clicked->getName(), "far box");
    // With the button still held, the motion below would arrive as a drag and not as a hover.
    viewer->getEventQueue()->mouseButtonRelease(column(10), row, 1);
    run();
    handler->setDoFindAgentUnderCursor(true);
    hoverAt(-10);
    EXPECT_EQ(Input::instance()->getClickedNode()->getName(), "child box") << "hover picks set it too";
}

TEST_F(PickingTest, HoverSendsEnterOverAndExitInOrder)
{
    boxAgent(root, "A", -10);
    boxAgent(root, "B", 10);
    EXPECT_EQ(hoverAt(-10), (Journal{"A:mouseEnter", "A:mouseOver"}));
    EXPECT_EQ(hoverAt(-10), Journal{"A:mouseOver"});
    EXPECT_EQ(hoverAt(10), (Journal{"A:mouseExit", "B:mouseEnter", "B:mouseOver"}));
    // B stays the current agent over empty space, so coming back to it sends only an over and no
    // second enter.
    EXPECT_EQ(hoverAt(0), Journal{}) << "leaving all agents sends nothing";
    EXPECT_EQ(hoverAt(10), Journal{"B:mouseOver"});
    int x = 0, y = 0;
    Input::instance()->getMouse(x, y);
    EXPECT_EQ(x, int(column(10)));

    handler->setDoFindAgentUnderCursor(false);
    EXPECT_EQ(hoverAt(-10), Journal{});
    Input::instance()->getMouse(x, y);
    EXPECT_EQ(x, int(column(-10))) << "frames still move the pointer";
    handler->setDoFindAgentUnderCursor(true);
    // Forgetting B makes the next hover on it start afresh with an enter.
    handler->clearCurrentAgentNode();
    EXPECT_EQ(hoverAt(10), (Journal{"B:mouseEnter", "B:mouseOver"})) << "no exit to the forgotten agent";
}

TEST_F(PickingTest, AgentsThatGoWhileHoveredReceiveNothingMore)
{
    AgentNode* marked = boxAgent(root, "marked", -10);
    AgentNode* deleted = boxAgent(root, "deleted", 0);
    boxAgent(root, "B", 10);

    hoverAt(-10);
    marked->markForRemoval();
    // At x = 5 there is no box, since the one at 0 ends at 1. The journal would still show an exit
    // if the marked agent were sent one.
    EXPECT_EQ(hoverAt(5), Journal{}) << "a marked current agent is dropped without an exit";
    root.sendEvent(AgentEvent::UPDATE); // deletes it
    EXPECT_EQ(hoverAt(10), (Journal{"B:mouseEnter", "B:mouseOver"}));

    hoverAt(0);
    // Removing the child detaches it without deleting it, so the test deletes it itself.
    root.removeChild(deleted);
    delete deleted; // not marked, not forgotten through the handler
    EXPECT_EQ(hoverAt(10), (Journal{"B:mouseEnter", "B:mouseOver"}));

    // Leaving a parent for its marked child: the exit's delivery deletes the child, which then gets no enter.
    AgentNode* parent = boxAgent(root, "parent", -5);
    boxAgent(*parent, "child", 5);
    // Each event goes to the agent and its descendants before the next one is sent, so both enters
    // precede both overs.
    EXPECT_EQ(hoverAt(-5), (Journal{"B:mouseExit", "parent:mouseEnter", "child:mouseEnter",
                                    "parent:mouseOver", "child:mouseOver"}));
    parent->getChild("child")->markForRemoval();
    // The child's box is still in the scene and is what the pointer hits, yet no enter follows the
    // exits.
    EXPECT_EQ(hoverAt(5), (Journal{"parent:mouseExit", "child:mouseExit"}));
    EXPECT_TRUE(parent->getChildren().empty());
    EXPECT_EQ(hoverAt(-5), (Journal{"parent:mouseEnter", "parent:mouseOver"})) << "the parent was left";
}

TEST_F(PickingTest, ResizeGoesToTheWholeTreeThenHovers)
{
    AgentNode* box = boxAgent(root, "box", 0);
    watch(*box->addChild("inner"), "inner");
    // The motion is queued before the resize, so the pointer already lies over the box when the
    // resize is handled.
    viewer->getEventQueue()->mouseMotion(column(0), row);
    viewer->getEventQueue()->windowResize(0, 0, width, height);
    const Journal got = run();
    // The resize reaches every agent from the root down. Its own hover pass then sends enter and
    // over, and the frame's pass finds the box already current and sends only over.
    const Journal expected{"root:windowResize", "box:windowResize", "inner:windowResize",
                           "box:mouseEnter",    "inner:mouseEnter", "box:mouseOver",
                           "inner:mouseOver",   "box:mouseOver",    "inner:mouseOver"};
    EXPECT_EQ(got, expected) << "the resize runs the frame steps, and then the frame itself does";
}

TEST_F(PickingTest, ResizeWithoutARootIsLoggedNotFollowed)
{
    // The fixture's handler must go first, or it would deliver the resize and the hovers as well.
    viewer->removeEventHandler(handler.get());
    viewer->addEventHandler(new AgentNodeEventHandler(nullptr, viewer.get()));
    boxAgent(root, "box", 0);
    viewer->getEventQueue()->mouseMotion(column(0), row);
    viewer->getEventQueue()->windowResize(0, 0, width, height);
    // No windowResize appears because there is no tree to send it to. The box is still found
    // through the scene, and the hover pass still runs for the resize and again for the frame,
    // hence two overs.
    EXPECT_EQ(run(), (Journal{"box:mouseEnter", "box:mouseOver", "box:mouseOver"}));
}

} // namespace
