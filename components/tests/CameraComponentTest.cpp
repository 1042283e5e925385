// The camera component on the application core's viewer, run without drawing: view switching, the
// perspective, setters, listeners and cameras that go away.
#include "components/tests/CameraTestSupport.h"

#include "components/testing/VehicleScene.h"
#include "logging/testing/LogCapture.h"

#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

namespace quorvis::components::test
{
namespace
{

using Steps = std::vector<std::pair<std::string, std::string>>; // key pressed (or "") -> holder of the view

// Fixture for tests of who holds the view. run plays a table of key presses, one frame each, and
// compares the name that holder answers after each. A test enters its cameras in the map under
// short names; the listener notes "+name" when a camera takes the view and "-name" when it gives
// it back.
class CameraSwitching : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        CameraComponent::addAttachCameraEventListener(&listener);
    }
    // The listener is removed after the base class has torn down, so it is still there for
    // anything told meanwhile. It must be removed, because the registration is static and the
    // listener dies with the fixture.
    void TearDown() override
    {
        CameraTest::TearDown();
        CameraComponent::removeAttachCameraEventListener(&listener);
    }
    // "app" for the application's camera 0, else the name of the camera whose manipulator is in the view.
    std::string holder()
    {
        if (applicationHasView())
            return "app";
        for (const auto& [name, camera] : cameras)
            if (inView() == camera->getCameraManipulator().get())
                return name;
        // A manipulator that belongs to no entered camera shows up as a failed comparison in run.
        return "?";
    }
    void run(const Steps& steps)
    {
        for (size_t i = 0; i < steps.size(); ++i)
        {
            frame(steps[i].first);
            EXPECT_EQ(holder(), steps[i].second) << "step " << i;
        }
    }

    std::map<std::string, CameraComponent*> cameras;
    RecordingListener listener;
};

// Frames without a press must leave the holder alone and tell the listener nothing, so the three
// presses make exactly three entries.
TEST_F(CameraSwitching, OneCameraTakesAndGivesBackTheViewOnEachPress)
{
    cameras["A"] = addCamera("A");
    run({{"", "app"},
         {"camera_attachment", "A"},
         {"", "A"},
         {"camera_attachment", "app"},
         {"camera_attachment", "A"}});
    EXPECT_EQ(listener.told, (std::vector<std::string>{"+A", "-A", "+A"}));
}

// Numbers follow attach order (A 0, B 1); the order of UPDATE follows the agents' order under the root.
TEST_F(CameraSwitching, TwoCamerasInBothUpdateOrders)
{
    const struct
    {
        bool aFirst;
        Steps steps;
        std::vector<std::string> told;
    } cases[] = {
        // A then B within one frame, then the application, then A again.
        {true,
         {{"camera_attachment", "A"},
          {"camera_attachment", "B"},
          {"camera_attachment", "app"},
          {"camera_attachment", "A"}},
         {"+A", "+B", "-B", "+A"}},
        // B a frame late; after B, A again within the same frame: the application's camera is skipped.
        {false,
         {{"camera_attachment", "A"}, {"camera_attachment", "A"}, {"", "B"}, {"camera_attachment", "A"}},
         {"+A", "+B", "-B", "+A"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.aFirst ? "A updates first" : "B updates first");
        // The braces are evaluated left to right, so A is made before B in both cases. Neither
        // joins the tree yet; the loop below decides which of them updates first.
        cameras = {{"A", addCamera("A", false)}, {"B", addCamera("B", false)}};
        for (const char* name :
             c.aFirst ? std::vector<const char*>{"A", "B"} : std::vector<const char*>{"B", "A"})
            app->getAgentNode()->addChild(cameras[name]->getAgentNode());
        // The listener serves both cases, so the first one's entries must go.
        listener.told.clear();
        run(c.steps);
        // In both orders the step from A to B is told as "+B" alone, without a "-A"; "-B" comes
        // when the turn passes the last camera.
        EXPECT_EQ(listener.told, c.told);
        // The cameras of this case go with the core, and the next case starts on a new one. The
        // old app pointer is dead after kill and has to be fetched again.
        application::Application::kill();
        app = application::Application::instance();
    }
}

TEST_F(CameraSwitching, OneTwoOrThreeGiveTheViewBackToTheNormalCamera)
{
    cameras["A"] = addCamera("A");
    for (const char* key : {"1", "2", "3"})
    {
        SCOPED_TRACE(key);
        // Starting from manipulator 1 shows that the key itself selects 0, since holder answers
        // "app" just for the application's camera 0.
        app->getCameraManipulator()->selectCameraManipulator(1);
        frame("camera_attachment");
        ASSERT_EQ(holder(), "A");
        // Drops the "+A" of the press above, so that what remains was caused by the key.
        listener.told.clear();
        frame(key);
        EXPECT_EQ(holder(), "app") << "manipulator 0 selected";
        EXPECT_EQ(listener.told, std::vector<std::string>{"-A"});
    }
}

TEST_F(CameraSwitching, AStartOnCameraTakesTheViewWithoutAPress)
{
    // Made from XML so that startOn is set through the field, as an agent file would set it,
    // before the agent joins the tree.
    std::unique_ptr<agent::AgentNode> agent(agent::AgentNode::createFromXmlString(
        R"(<AgentNode name="cab"><Component class="CameraComponent" name="S">)"
        R"(<field name="startOn" value="true"/></Component></AgentNode>)"));
    ASSERT_NE(agent, nullptr);
    cameras["S"] = dynamic_cast<CameraComponent*>(agent->getComponent("S"));
    ASSERT_NE(cameras["S"], nullptr);
    // The unique_ptr guards the agent against a failed assertion above; from here the tree owns
    // it.
    app->getAgentNode()->addChild(agent.release());
    // The step names no key, so the first frame alone has to bring S into the view.
    run({{"", "S"}});
    EXPECT_EQ(listener.told, std::vector<std::string>{"+S"});
}

// The excavator's agent file puts a camera on the cab and a chase camera on the hull.
TEST_F(CameraSwitching, TheExcavatorHasACabCameraAndAHullChaseCamera)
{
    // The tree is laid out by hand with the agent names that the file addresses, so neither the
    // model nor a physics world is needed.
    agent::AgentNode* vehicle = app->getAgentNode()->addChild("VehicleAgent");
    agent::AgentNode* cab = vehicle->addChild("cab");
    agent::AgentNode* hull = vehicle->addChild("hull");
    std::ifstream file(testing::VehicleScene::demoModelsFolder() + "Excavator/agent.xml");
    ASSERT_TRUE(file);
    vehicle->modifyWithXml(file);

    auto* chase = dynamic_cast<CameraFollowComponent*>(hull->getComponent("hullChaseCamera"));
    ASSERT_NE(chase, nullptr);
    cameras["cab"] = dynamic_cast<CameraComponent*>(cab->getComponent("cabCamera"));
    ASSERT_NE(cameras["cab"], nullptr);
    run({{"camera_attachment", "cab"}});
    osg::Vec3d eye, centre, up;
    frame();
    app->getViewer()->getCamera()->getViewMatrixAsLookAt(eye, centre, up);
    // Nothing in the test moves the vehicle or the cab, so the camera's place on the cab can be
    // compared as a world position.
    EXPECT_NEAR((eye - osg::Vec3d(-0.6, 1.7, 0.9)).length(), 0.0, 1e-6) << "at the front of the cab";
    // The look-at point lies one unit from the eye by OSG's default, so a y above 0.9 means less
    // than about 26 degrees away from +Y.
    EXPECT_GT((centre - eye).y(), 0.9) << "looking ahead";
    EXPECT_LT((centre - eye).z(), 0.0) << "a little down";
    frame("3");
    EXPECT_EQ(inView(), chase->getCameraManipulator()) << "the hull chase, after the cab camera gave back";
}

// With both components on "3", what each order of UPDATE leaves in the view.
TEST_F(CameraSwitching, ThreeWithAChaseCameraDependsOnTheUpdateOrder)
{
    for (bool cameraFirst : {true, false})
    {
        SCOPED_TRACE(cameraFirst ? "camera first" : "chase first");
        CameraFollowComponent* chase = nullptr;
        // Agents update in the order in which they were added, so the place of this call, before
        // or after A's, picks the case.
        if (!cameraFirst)
            chase = addFollower("chase");
        cameras["A"] = addCamera("A");
        if (cameraFirst)
            chase = addFollower("chase");
        frame("camera_attachment");
        ASSERT_EQ(holder(), "A");
        // One press reaches both components: A gives the view back and the chase starts. Whichever
        // acts second decides what is shown, while the chase counts as active in both orders.
        frame("3");
        EXPECT_TRUE(chase->isActive());
        if (cameraFirst)
            EXPECT_EQ(inView(), chase->getCameraManipulator()) << "the chase takes the view A gave back";
        else
            EXPECT_TRUE(applicationHasView()) << "A gives back after the chase started: running, not shown";
        application::Application::kill();
        app = application::Application::instance();
    }
}

// The projection the switching frame's UPDATE left, read before any cull could recompute near and far.
class CameraProjection : public CameraTest
{
protected:
    // Compares with the OpenGL perspective matrix as OSG lays it out, for row vectors, which puts
    // the -1 in row 2, column 3. fovY is the full angle in degrees, and fovY x pi / 360 is half of
    // it in radians: 90 gives 1 / tan(45 degrees) = 1 for f.
    static void expectPerspective(const osg::Matrixd& m, double fovY, double aspect, double near, double far)
    {
        const double f = 1.0 / std::tan(fovY * M_PI / 360.0);
        const double expected[4][4] = {{f / aspect, 0, 0, 0},
                                       {0, f, 0, 0},
                                       {0, 0, (far + near) / (near - far), -1},
                                       {0, 0, 2 * far * near / (near - far), 0}};
        // The tolerance grows with entries larger than 1 and stays at 1e-9 for smaller ones, so
        // the zeros are compared with some room too.
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                EXPECT_NEAR(m(row, col), expected[row][col],
                            1e-9 * std::max(1.0, std::abs(expected[row][col])))
                    << row << "," << col;
    }
    osg::Matrixd projection() { return app->getViewer()->getCamera()->getProjectionMatrix(); }
    const double aspect = 1024.0 / 768.0; // the core's window
};

TEST_F(CameraProjection, TakingAndGivingBackTheView)
{
    CameraComponent* camera = addCamera("A");
    frame("camera_attachment");
    // The near distance is the value of the float 0.0001f, about 0.000099999997 as a double, and
    // not that of the double literal 0.0001.
    expectPerspective(projection(), 70.0, aspect, double(0.0001f), 12000.0);
    frame("camera_attachment");
    // Giving the view back has to replace the whole projection, the angle and both planes, and not
    // just the manipulator.
    expectPerspective(projection(), 45.0, aspect, 1.0, 15000.0);

    camera->setFOVY(50.0); // without the view too
    // No frame runs in between: the setter writes the projection at once, with the component's own
    // near and far, although the application holds the view.
    expectPerspective(projection(), 50.0, aspect, double(0.0001f), 12000.0);
}

TEST_F(CameraProjection, WithAnHmdTheProjectionIsLeftAlone)
{
    app->getSettings().useHMD = true;
    CameraComponent* camera = addCamera("A");
    const osg::Matrixd before = projection();
    frame("camera_attachment");
    // Compared without a tolerance, since a matrix left alone must be equal to the last bit.
    EXPECT_EQ(projection(), before);
    // Covers the two other ways to the projection: the setter, and the press that gives the view
    // back.
    camera->setFOVY(50.0);
    frame("camera_attachment");
    EXPECT_EQ(projection(), before);
}

TEST_F(CameraProjection, HorizontalFieldOfViewIsThePlainProduct)
{
    CameraComponent* camera = addCamera("A");
    // Only the aspect ratio 1.5 is taken from this projection. The angle is the component's own,
    // 70 by default, so the product is 70 x 1.5 = 105 and the 30 given here plays no part.
    app->getViewer()->getCamera()->setProjectionMatrixAsPerspective(30.0, 1.5, 1.0, 100.0);
    EXPECT_NEAR(camera->getFOVX(), 105.0, 1e-9) << "not the geometric 92.8";
    // The setter divides by the same ratio: 84 / 1.5 = 56.
    camera->setFOVX(84.0);
    EXPECT_NEAR(camera->getFOVY(), 56.0, 1e-9);

    // Without a perspective projection the viewport's shape is the aspect ratio.
    app->getViewer()->getCamera()->setProjectionMatrixAsOrtho(-1, 1, -1, 1, 1, 10);
    EXPECT_NEAR(camera->getAspectRatio(), aspect, 1e-12);
}

TEST_F(CameraProjection, SettersLogTheOldAndTheNewValue)
{
    CameraComponent* camera = addCamera("A");
    app->getViewer()->getCamera()->setProjectionMatrixAsPerspective(30.0, 2.0, 1.0, 100.0);
    // The rows run in order on one camera, so an old value may come from the row before:
    // setFOVX(100) at aspect ratio 2 stores 100 / 2 = 50 and reports the 60 that setFOVY left.
    // Moving a row can therefore change the texts expected of others.
    const struct
    {
        void (CameraComponent::*set)(double);
        double value;
        const char* text;
    } cases[] = {
        {&CameraComponent::setXOffset, 1.5, "Camera Offset updated from 0 to 1.5"},
        {&CameraComponent::setYOffset, -2, "Camera Offset updated from 0 to -2"},
        {&CameraComponent::setZOffset, 3, "Camera Offset updated from 0 to 3"},
        {&CameraComponent::setRoll, 10, "Camera Roll updated from 0 to 10"},
        {&CameraComponent::setPitch, 80, "Camera Pitch updated from 90 to 80"},
        {&CameraComponent::setYaw, -5, "Camera Yaw updated from 0 to -5"},
        {&CameraComponent::setFOVY, 60, "Camera FOV Y updated from 70 to 60"},
        {&CameraComponent::setFOVX, 100, "Camera FOV Y updated from 60 to 50"},
        {&CameraComponent::setZNear, 0.5, "Camera Z Near updated from 0.0001 to 0.5"},
        {&CameraComponent::setZFar, 900, "Camera Z Far updated from 12000 to 900"},
    };
    for (const auto& c : cases)
    {
        // A new capture for each row, so that the comparison also fails when a setter logs more
        // than its one debug message.
        logging::testing::LogCapture log({"components"});
        (camera->*c.set)(c.value);
        EXPECT_EQ(log.messages("components", logging::LEVEL_DEBUG), std::vector<std::string>{c.text});
    }
    // The offset messages do not name an axis, so the getters have to show that each setter
    // reached its own coordinate.
    EXPECT_EQ(osg::Vec3d(camera->getXOffset(), camera->getYOffset(), camera->getZOffset()),
              osg::Vec3d(1.5, -2, 3));
}

class CameraListeners : public CameraTest
{
};

// A second add changes nothing, so a single removal is enough and neither of the two presses tells
// the listener anything. Its being gone matters here, since it is a local object.
TEST_F(CameraListeners, AddedTwiceRemovedOnceIsGone)
{
    addCamera("A");
    RecordingListener listener;
    CameraComponent::addAttachCameraEventListener(&listener);
    CameraComponent::addAttachCameraEventListener(&listener);
    CameraComponent::removeAttachCameraEventListener(&listener);
    frame("camera_attachment");
    frame("camera_attachment");
    EXPECT_TRUE(listener.told.empty());
    CameraComponent::removeAttachCameraEventListener(&listener); // not in the set: nothing happens
}

TEST_F(CameraListeners, AListenerMayRemoveItselfWhileTold)
{
    struct Leaving : RecordingListener
    {
        void cameraEnabled(CameraComponent* camera) override
        {
            RecordingListener::cameraEnabled(camera);
            // Changes the registered listeners in the middle of a notification, which must not
            // upset the one under way. The second press gives the view back with this listener
            // gone, so "+A" stays its only entry.
            CameraComponent::removeAttachCameraEventListener(this);
        }
    } leaving;
    addCamera("A");
    CameraComponent::addAttachCameraEventListener(&leaving);
    frame("camera_attachment");
    frame("camera_attachment");
    EXPECT_EQ(leaving.told, std::vector<std::string>{"+A"});
}

// A thread adds and removes listeners while the main thread switches; the listeners outlive the loop, since
// a listener removed during a notification may still be told from its copy.
TEST_F(CameraListeners, AddingAndRemovingFromAnotherThreadWhileSwitching)
{
    CameraComponent* camera = addCamera("A");
    std::vector<RecordingListener> listeners(8);
    // Atomic, because the main thread sets it while the other thread reads it on every pass.
    std::atomic<bool> done{false};
    std::thread churn(
        [&]
        {
            for (size_t i = 0; !done; ++i)
            {
                RecordingListener* listener = &listeners[i % listeners.size()];
                if (i % 2 == 0)
                    CameraComponent::addAttachCameraEventListener(listener);
                else
                    CameraComponent::removeAttachCameraEventListener(listener);
            }
        });
    agent::Input* input = agent::Input::instance();
    for (int i = 0; i < 10000; ++i)
    {
        // Sends UPDATE straight to the camera's agent and runs no viewer frames, which keeps 10000
        // switches quick. Ending the input frame and letting go of the button make the next pass
        // count as a new press.
        input->pressButton("camera_attachment");
        camera->getAgentNode()->sendEvent(agent::AgentEvent::UPDATE);
        input->update();
        input->releaseButton("camera_attachment");
    }
    done = true;
    // The thread must have ended before the listeners are removed, or it could add one again
    // afterwards and leave a pointer into a vector that is about to go.
    churn.join();
    for (RecordingListener& listener : listeners)
        CameraComponent::removeAttachCameraEventListener(&listener);
    // With one camera, 10000 presses take the view 5000 times and give it back 5000 times.
    EXPECT_TRUE(applicationHasView()) << "an even number of switches";
}

class CameraLifetime : public CameraTest
{
};

TEST_F(CameraLifetime, ACameraDestroyedWithTheViewGivesItBack)
{
    CameraComponent* camera = addCamera("A");
    RecordingListener listener;
    CameraComponent::addAttachCameraEventListener(&listener);
    frame("camera_attachment");
    ASSERT_EQ(inView(), camera->getCameraManipulator().get());
    agent::AgentNode* agent = camera->getAgentNode();
    // Taken out of the tree first, because the root would otherwise keep a pointer to the deleted
    // agent.
    app->getAgentNode()->removeChild(agent);
    delete agent;
    // Removed only after the deletion, as the "-A" expected below is told while the camera is
    // being destroyed.
    CameraComponent::removeAttachCameraEventListener(&listener);
    EXPECT_TRUE(applicationHasView());
    EXPECT_EQ(listener.told, (std::vector<std::string>{"+A", "-A"}));
}

TEST_F(CameraLifetime, CamerasGoingAfterTheCoreLeaveItGone)
{
    std::unique_ptr<agent::AgentNode> agent(addCamera("A", false)->getAgentNode());
    app->getAgentNode()->addChild(agent.get());
    frame("camera_attachment");
    // The unique_ptr still owns the agent, so it has to leave the tree before kill; otherwise the
    // core would delete it as well. The reset further down then destroys the camera with no core
    // left.
    app->getAgentNode()->removeChild(agent.get());
    application::Application::kill();
    agent.reset();
    // existing() just looks, whereas instance() would make a new core and so hide the very thing
    // tested.
    EXPECT_EQ(application::Application::existing(), nullptr) << "not made again";
}

TEST_F(CameraLifetime, DestroyedCamerasNumbersAreSkipped)
{
    CameraComponent* a = addCamera("A");
    CameraComponent* b = addCamera("B");
    CameraComponent* c = addCamera("C");
    frame("camera_attachment");
    ASSERT_EQ(inView(), a->getCameraManipulator().get());
    // Fetched while B still exists, since the component goes with its agent.
    agent::AgentNode* agentB = b->getAgentNode();
    app->getAgentNode()->removeChild(agentB);
    delete agentB;
    // Numbers are not closed up after a deletion: with A 0, B 1 and C 2, the turn finds nobody at
    // 1 and goes on to C. The next press finds no camera after C and returns to the application.
    frame("camera_attachment");
    EXPECT_EQ(inView(), c->getCameraManipulator().get()) << "past B's number to C";
    frame("camera_attachment");
    EXPECT_TRUE(applicationHasView());

    // A reopened scenario: the old cameras go with the core, the new ones are reachable.
    application::Application::kill();
    app = application::Application::instance();
    CameraComponent* d = addCamera("D");
    frame("camera_attachment");
    EXPECT_EQ(inView(), d->getCameraManipulator().get());
}

TEST_F(CameraLifetime, ACameraPendingTheViewThatGoesHandsOnToTheNextLiveOne)
{
    // Made in the order A, B, C but added to the tree in reverse, so the numbers run against the
    // order of update.
    CameraComponent* a = addCamera("A", false);
    CameraComponent* b = addCamera("B", false);
    CameraComponent* c = addCamera("C", false);
    for (CameraComponent* camera : {c, b, a}) // A's press moves the view on before B and C see the frame
        app->getAgentNode()->addChild(camera->getAgentNode());
    frame("camera_attachment");
    frame("camera_attachment"); // A lets go; B is to take the view in the next frame
    agent::AgentNode* agentB = b->getAgentNode();
    app->getAgentNode()->removeChild(agentB);
    delete agentB;
    // Runs without a key: in the frame where B would have taken the view, the turn has to pass to
    // C by itself.
    frame();
    EXPECT_EQ(inView(), c->getCameraManipulator().get());
}

} // namespace
} // namespace quorvis::components::test
