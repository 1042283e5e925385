// Selecting a placed model, switching edit modes with "t" and "r", dragging a face of the translate
// gizmo, deselecting with the right button, giving the camera back after a drag and keeping it under the
// "3D Mouse" manipulator (without a window: the buttons and the pointer go straight into the named inputs,
// as the agent event handler puts them there).
#include "agent/Input.h"
#include "platform/gmtl/MatrixOps.h"
#include "platform/gmtl/VecOps.h"
#include "plugin/dynamics_scene/EditDispatch.h"
#include "plugin/dynamics_scene/EditRotateComponent.h"
#include "plugin/dynamics_scene/EditTranslateComponent.h"
#include "plugin/dynamics_scene/tests/PhysicsSceneFixture.h"

#include "platform/gmtl/Generate.h"
#include "platform/gmtl/OsgConvert.h"

#include <osgGA/TrackballManipulator>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{
namespace test
{
namespace
{

// The fixture places one box agent, points the camera at it and plays user input by hand, after
// which the tests read targets, node masks, matrices and the viewer's camera manipulator. A
// release over the model goes to its EditComponent, which brings up the child agent EditAgent; the
// dispatcher there holds the selected model, and the translate and rotate components take it as
// their target in turn. The helpers that press and release put an input update or a frame between
// the two. The edit components may be asked for only after a release over the model.
class Edit : public PhysicsScene
{
protected:
    void SetUp() override
    {
        PhysicsScene::SetUp();
        // A file left by an earlier test or run would satisfy the existence check in the rotate
        // test even if nothing had been written.
        std::filesystem::remove("editor.osg");
        model = addBoxAgent("crate", 0.5, 0.5f, 10.0f, {"EditComponent"});
        // From ten units up and ten back the view goes down towards +y, so a pointer moving right
        // and up the window stands for +x and +y on the ground, which the drag test relies on.
        lookFrom(osg::Vec3d(0.0, -10.0, 10.0), osg::Vec3d(0.0, 1.0, -1.0));
        frames(1);
    }
    // A release of the button code over the model, as the agent event handler delivers it.
    void releaseOverModel(const std::string& code)
    {
        input()->pressButton(code);
        // The update lies between press and release so that the button is seen down before it goes
        // up.
        input()->update();
        input()->releaseButton(code);
        // The component is called directly, without picking: the release counts as over the model
        // because of whose component gets it, wherever the pointer is.
        model->getComponent("EditComponent")->mouseRelease();
    }
    // The key goes down for the next frame.
    void key(const std::string& name)
    {
        input()->pressButton(name);
        frames(1);
        input()->releaseButton(name);
        // This second frame sees the key up again, so that a following call with the same name
        // counts as a new press and not as a key still held.
        frames(1);
    }
    agent::Input* input() { return agent::Input::instance(); }
    // The pointer at the window position (y from the bottom), where frame events find it too.
    void pointerAt(double x, double y)
    {
        osgGA::GUIEventAdapter* state = app->getViewer()->getEventQueue()->getCurrentEventState();
        state->setX(float(x));
        state->setY(float(y));
        // The named input holds whole pixels: 412.7 arrives as 412, while the event state above
        // keeps the fraction.
        input()->setMouse(int(x), int(y));
    }
    // Looked up on each call because the agent is made after SetUp, by a release over the model.
    // The three accessors below dereference the result without a check, so that release must come
    // first.
    agent::AgentNode* editAgent() { return app->getAgentNode()->getChild("EditAgent"); }
    EditDispatch* dispatch()
    {
        return dynamic_cast<EditDispatch*>(editAgent()->getComponent("EditDispatch"));
    }
    EditTranslateComponent* translate()
    {
        return dynamic_cast<EditTranslateComponent*>(editAgent()->getComponent("EditTranslateComponent"));
    }
    EditRotateComponent* rotate()
    {
        return dynamic_cast<EditRotateComponent*>(editAgent()->getComponent("EditRotateComponent"));
    }
    // One vector lets a single comparison cover the three parts: {1, 1, 1} is a shown gizmo and
    // {0, 0, 0} a hidden one, as OSG traversals skip a node whose mask is 0.
    static std::vector<unsigned> masks(const std::array<osg::ref_ptr<osg::Geode>, 3>& parts)
    {
        return {parts[0]->getNodeMask(), parts[1]->getNodeMask(), parts[2]->getNodeMask()};
    }
    // Where the point shows on the window, y from the bottom.
    osg::Vec3d onWindow(const gmtl::Vec3d& point)
    {
        osg::Camera* camera = app->getViewer()->getCamera();
        // OSG multiplies row vectors, so the steps read from left to right: view, projection,
        // window. Each product of a point and a matrix divides by w, so the window matrix gets
        // normalised coordinates; x = 0 there ends up in the middle of the viewport.
        return gmtl::toOsg(point) * camera->getViewMatrix() * camera->getProjectionMatrix() *
               camera->getViewport()->computeWindowMatrix();
    }

    agent::AgentNode* model = nullptr;
};

TEST_F(Edit, ARightReleaseMakesTheEditAgentButSelectsNothingALeftReleaseSelects)
{
    releaseOverModel("mouse 4");
    ASSERT_NE(editAgent(), nullptr);
    ASSERT_NE(dispatch(), nullptr);
    EXPECT_EQ(dispatch()->getTarget(), nullptr);

    // Without this turn of 45 degrees about z the model's matrix would be a plain translation, and
    // the last check could not tell world alignment from the model's own.
    model->setRotation(gmtl::Quatd(gmtl::fromOsg(osg::Quat(osg::PI_4, osg::Z_AXIS))));
    releaseOverModel("mouse 1");
    EXPECT_EQ(dispatch()->getTarget(), model);
    ASSERT_NE(translate(), nullptr);
    EXPECT_EQ(masks(translate()->getParts()), (std::vector<unsigned>{1, 1, 1}));
    EXPECT_EQ(editAgent()->getSelectionPriority(), 2);
    frames(1);
    EXPECT_EQ(editAgent()->getPosition(), model->getPosition());
    EXPECT_EQ(editAgent()->getMatrix(), gmtl::makeTrans<gmtl::Matrix44d>(model->getPosition()))
        << "world-aligned: the translation only";
}

TEST_F(Edit, TTogglesTheAlignmentRMovesTheTargetToTheRings)
{
    releaseOverModel("mouse 1");
    model->setRotation(gmtl::Quatd(gmtl::fromOsg(osg::Quat(osg::PI_4, osg::Z_AXIS))));
    // The gizmo starts world-aligned, so the first press gives it the model's whole matrix,
    // rotation included, and the second press goes back.
    key("t");
    EXPECT_FALSE(translate()->isWorldAligned());
    EXPECT_EQ(editAgent()->getMatrix(), model->getMatrix());
    key("t");
    EXPECT_TRUE(translate()->isWorldAligned());

    // The target moves from one component to the other, which hides the translate parts, while the
    // dispatcher keeps its own target throughout.
    key("r");
    ASSERT_NE(rotate(), nullptr);
    EXPECT_EQ(rotate()->getTarget(), model);
    EXPECT_EQ(translate()->getTarget(), nullptr);
    EXPECT_EQ(masks(translate()->getParts()), (std::vector<unsigned>{0, 0, 0}));
    EXPECT_EQ(masks(rotate()->getParts()), (std::vector<unsigned>{1, 1, 1}));
    // Unlike "t", this key is no toggle: a second press leaves the rings shown.
    key("r");
    EXPECT_EQ(masks(rotate()->getParts()), (std::vector<unsigned>{1, 1, 1}));
    EXPECT_EQ(dispatch()->getTarget(), model);

    // The rotate mode wrote its gizmo, which OSG's converter reads.
    ASSERT_TRUE(std::filesystem::exists("editor.osg"));
    const char* osgconv = std::getenv("QUORVIS_OSGCONV");
    // Without the variable the test fails here and is not skipped; a null pointer must not reach
    // the std::string below.
    ASSERT_NE(osgconv, nullptr);
    // The extension selects OSG's text format, so the node names can be searched for as plain
    // strings.
    const std::string converted = "editor_converted.osgt";
    ASSERT_EQ(std::system((std::string(osgconv) + " editor.osg " + converted + " > /dev/null").c_str()), 0);
    std::ifstream text(converted);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string content((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    for (const char* ring : {"xRotateGeode", "yRotateGeode", "zRotateGeode"})
        EXPECT_NE(content.find(ring), std::string::npos) << ring;
    std::filesystem::remove(converted);
}

TEST_F(Edit, DraggingTheZFacesMovesTheModelAcrossTheGroundAtItsHeight)
{
    releaseOverModel("mouse 1");
    frames(1);
    const gmtl::Vec3d start = model->getPosition();
    const osg::Vec3d pointer = onWindow(start);
    pointerAt(pointer.x(), pointer.y());
    // Set by hand in place of picking; this tells the press which part is dragged, here the one
    // for z.
    input()->setClickedNode(translate()->getParts()[2].get());
    input()->pressButton("mouse 1");
    translate()->mousePress();
    EXPECT_EQ(app->getViewer()->getCameraManipulator(), nullptr) << "the drag does not move the camera";
    // The pointer goes 80 pixels right and 40 up, so both x and y must grow while z stays within
    // 1e-4.
    pointerAt(pointer.x() + 80, pointer.y() + 40);
    frames(1);

    const gmtl::Vec3d moved = model->getPosition();
    EXPECT_NEAR(moved[2], start[2], 1e-4);
    EXPECT_GT(moved[0] - start[0], 0.5);
    EXPECT_GT(moved[1] - start[1], 0.5);
    EXPECT_EQ(gmtl::length(model->getRigidBody()->getBody()->getVelocity()), 0.0f) << "the body is held";

    input()->releaseButton("mouse 1");
    // There is no mouseRelease call here: the frame alone has to notice that the button is up and
    // put the manipulator back.
    frames(1);
    EXPECT_EQ(app->getViewer()->getCameraManipulator(), app->getCameraManipulator());
}

TEST_F(Edit, ASecondPressBeforeTheReleaseStillGivesTheCameraBack)
{
    releaseOverModel("mouse 1");
    frames(1);
    translate()->mousePress();
    // After the first press the viewer has no manipulator. If this one saved whatever is attached,
    // it would save null, and the release would restore null.
    translate()->mousePress();
    input()->releaseButton("mouse 1");
    translate()->mouseRelease();
    EXPECT_EQ(app->getViewer()->getCameraManipulator(), app->getCameraManipulator());
}

TEST_F(Edit, UnderTheThreeDMouseManipulatorADragLeavesTheCameraAttached)
{
    application::StateLabelSwitchCameraManipulator* cameras = app->getCameraManipulator();
    osg::ref_ptr<osgGA::TrackballManipulator> mouse3d = new osgGA::TrackballManipulator;
    mouse3d->setName("3D Mouse");
    // Taken before the addition, the count is the index of the new manipulator as long as that
    // goes last: with three present, it gets index 3.
    const unsigned index = cameras->getNumMatrixManipulators();
    cameras->addMatrixManipulator('9', "3D Mouse", mouse3d.get());
    cameras->selectMatrixManipulator(index);
    releaseOverModel("mouse 1");
    frames(1);
    translate()->mousePress();
    // The viewer holds the switching manipulator, not the one selected inside it, so the
    // comparison is with the switch even while "3D Mouse" is active.
    EXPECT_EQ(app->getViewer()->getCameraManipulator(), cameras);
    input()->releaseButton("mouse 1");
    translate()->mouseRelease();
    EXPECT_EQ(app->getViewer()->getCameraManipulator(), cameras);

    // Back on the normal manipulator the same drag detaches it.
    cameras->selectMatrixManipulator(0);
    translate()->mousePress();
    EXPECT_EQ(app->getViewer()->getCameraManipulator(), nullptr);
    translate()->mouseRelease();
    EXPECT_EQ(app->getViewer()->getCameraManipulator(), cameras);
}

TEST_F(Edit, ARightReleaseOverTheGizmoDeselects)
{
    releaseOverModel("mouse 1");
    frames(1);
    input()->pressButton("mouse 4");
    input()->update();
    input()->releaseButton("mouse 4");
    // The release goes to the gizmo's component and not to the model's. It has to clear the
    // dispatcher's target as well as hide its own parts.
    translate()->mouseRelease();
    EXPECT_EQ(dispatch()->getTarget(), nullptr);
    EXPECT_EQ(masks(translate()->getParts()), (std::vector<unsigned>{0, 0, 0}));
}

} // namespace
} // namespace test
} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
