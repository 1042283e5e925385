// What an attached camera shows, drawn by the application core's viewer: a red box 10 m ahead of the
// vehicle (+Y) and a blue one 10 m to its left (-X) on grey ground, the camera on the vehicle's child agent.
#include "components/tests/CameraTestSupport.h"

#include "components/testing/ViewPictures.h"
#include "platform/gmtl/OsgConvert.h"

#include <osg/Geode>
#include <osg/ShapeDrawable>

#include <cstdlib>
#include <memory>

namespace quorvis::components::test
{
namespace
{

using testing::ViewPictures;

const osg::Vec3d vehiclePosition(100.0, 50.0, 0.0);

osg::ref_ptr<osg::Node> box(const osg::Vec3& centre, const osg::Vec3& size, const osg::Vec4& colour)
{
    osg::ref_ptr<osg::ShapeDrawable> shape =
        new osg::ShapeDrawable(new osg::Box(centre, size.x(), size.y(), size.z()));
    shape->setColor(colour);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(shape.get());
    geode->getOrCreateStateSet()->setMode(GL_LIGHTING,
                                          osg::StateAttribute::OFF | osg::StateAttribute::PROTECTED);
    return geode;
}

class CameraPictures : public CameraTest
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        pictures = ViewPictures::shared();
        ASSERT_NE(pictures, nullptr) << "no window on the display";
        CameraTest::SetUp();
        const osg::Vec3 at(vehiclePosition);
        app->getSceneData()->addChild(
            box(at + osg::Vec3(0, 0, -1.5f), osg::Vec3(400, 400, 1), {0.5f, 0.5f, 0.5f, 1}));
        app->getSceneData()->addChild(box(at + osg::Vec3(0, 10, 0), osg::Vec3(2, 2, 2), {1, 0, 0, 1}));
        app->getSceneData()->addChild(box(at + osg::Vec3(-10, 0, 0), osg::Vec3(2, 2, 2), {0, 0, 1, 1}));
    }
    void TearDown() override
    {
        if (pictures)
            pictures->killCore();
        CameraTest::TearDown();
    }
    // The vehicle from agent XML, so that the camera's agent joins its parent after the camera attached.
    CameraComponent* addVehicle(bool lockCamera)
    {
        std::string xml = R"(<AgentNode name="vehicle"><AgentNode name="cab">)"
                          R"(<Component class="CameraComponent" name="cabCamera">)"
                          R"(<field name="lockCamera" value=")" +
                          std::string(lockCamera ? "true" : "false") +
                          R"("/></Component></AgentNode></AgentNode>)";
        agent::AgentNode* vehicle = agent::AgentNode::createFromXmlString(xml);
        vehicle->setPosition(gmtl::fromOsg(vehiclePosition));
        app->getAgentNode()->addChild(vehicle);
        return dynamic_cast<CameraComponent*>(vehicle->getChild("cab")->getComponent("cabCamera"));
    }
    // The colour at the middle of the next frame: 'r', 'b', or '-' for anything else.
    char centreColour()
    {
        const osg::Vec4ub c = ViewPictures::centre(*pictures->drawFrame());
        if (c.r() > 200 && c.g() < 60 && c.b() < 60)
            return 'r';
        if (c.b() > 200 && c.r() < 60 && c.g() < 60)
            return 'b';
        return '-';
    }
    void pressInFrame(const std::string& key)
    {
        agent::Input::instance()->pressButton(key);
        centreColour();
        agent::Input::instance()->releaseButton(key);
    }
    // A left-button drag of 200 pixels to the right, into the embedded window's queue in window pixels.
    void drag()
    {
        osgGA::EventQueue* queue = app->getGraphicsWindow()->getEventQueue();
        queue->mouseButtonPress(512, 384, 1);
        for (int x = 532; x <= 712; x += 20)
            queue->mouseMotion(float(x), 384);
        queue->mouseButtonRelease(712, 384, 1);
    }

    ViewPictures* pictures = nullptr;
};

TEST_F(CameraPictures, TheCameraLooksAheadAndTurnsWithTheVehicle)
{
    CameraComponent* camera = addVehicle(true);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(centreColour(), '-') << "the application's camera";
    pressInFrame("camera_attachment");
    EXPECT_EQ(centreColour(), 'r');
    camera->getAgentNode()->getParent()->setRotation(gmtl::fromOsg(osg::Quat(M_PI / 2, osg::Vec3d(0, 0, 1))));
    EXPECT_EQ(centreColour(), 'b') << "turned left";
}

TEST_F(CameraPictures, TheLockUndoesAMouseDragByTheNextFrame)
{
    for (bool locked : {true, false})
    {
        SCOPED_TRACE(locked ? "locked" : "free");
        addVehicle(locked);
        pressInFrame("camera_attachment");
        ASSERT_EQ(centreColour(), 'r');
        drag();
        EXPECT_EQ(centreColour(), locked ? 'r' : '-');
        EXPECT_EQ(centreColour(), locked ? 'r' : '-') << "and stays so";
        pictures->killCore();
        app = application::Application::instance();
        SetUp();
    }
}

} // namespace
} // namespace quorvis::components::test
