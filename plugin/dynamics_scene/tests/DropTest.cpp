// Dropped files: the pick, the grid of copies, the physics and plain paths, settling on the ground, the drop
// queue across threads, the head turn of the newest animated model and bad input.
#include "agent/Component.h"
#include "agent/GeometryComponent.h"
#include "agent/RigidBodyComponent.h"
#include "dynamics/DynamicsBody.h"
#include "logging/testing/LogCapture.h"
#include "platform/dynamics_utils/ColladaMutex.h"
#include "platform/gmtl/MatrixOps.h"
#include "platform/gmtl/VecOps.h"
#include "plugin/dynamics_scene/tests/PhysicsSceneFixture.h"

#include "sceneutils/FindNodeVisitor.h"

#include <osg/Shape>
#include <osg/ShapeDrawable>
#include <osgAnimation/BasicAnimationManager>
#include <osgAnimation/Bone>
#include <osgAnimation/Skeleton>
#include <osgAnimation/StackedQuaternionElement>
#include <osgAnimation/StackedTranslateElement>
#include <osgAnimation/UpdateBone>
#include <osgDB/WriteFile>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include <unistd.h>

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

namespace fs = std::filesystem;
using logging::testing::LogCapture;

// The names come in the order the agent visits its components, so comparing them checks the order
// as well as the set.
std::vector<std::string> componentClasses(agent::AgentNode* agent)
{
    std::vector<std::string> classes;
    agent->visitComponents([&classes](agent::Component* c) { classes.push_back(c->getClassName()); });
    return classes;
}

// Names of the single components rather than of their classes: they tell the several constraints
// of one agent apart.
std::vector<std::string> componentNames(agent::AgentNode* agent)
{
    std::vector<std::string> names;
    agent->visitComponents([&names](agent::Component* c) { names.push_back(c->getName()); });
    return names;
}

class Drops : public PhysicsScene
{
protected:
    void SetUp() override
    {
        PhysicsScene::SetUp();
        // The process id keeps test processes that run side by side out of each other's files.
        folder = fs::temp_directory_path() / ("quorvis_drops_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        // The scene is taken down first, so the model files are still there for as long as it
        // lives.
        PhysicsScene::TearDown();
        fs::remove_all(folder);
    }
    // A plain model file holding the node.
    std::string writeModel(const std::string& name, osg::Node& node)
    {
        const std::string path = (folder / name).string();
        // An ASSERT would not compile in a function that returns a value, so a failed write is
        // reported and the path returned all the same.
        EXPECT_TRUE(osgDB::writeNodeFile(node, path));
        return path;
    }
    // A box drawable from min to max.
    std::string writeBox(const std::string& name, const osg::Vec3& min, const osg::Vec3& max)
    {
        osg::ref_ptr<osg::Geode> geode = new osg::Geode;
        // osg::Box takes a centre and full lengths: (-1, -2, -1) to (1, 2, 5) gives the centre (0,
        // 0, 2) and the lengths 2, 4 and 6.
        geode->addDrawable(new osg::ShapeDrawable(
            new osg::Box((min + max) * 0.5f, max.x() - min.x(), max.y() - min.y(), max.z() - min.z())));
        return writeModel(name, *geode);
    }
    // An animated model: a box, and a skeleton of one bone of the given name moved by the one animation of
    // the animation manager on the top node.
    std::string writeAnimated(const std::string& name, const std::string& boneName)
    {
        osg::ref_ptr<osg::Group> top = new osg::Group;
        osg::ref_ptr<osg::Geode> box = new osg::Geode;
        // The box reaches from z = 0 to z = 2, so the model's bottom is at its origin.
        box->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(0, 0, 1), 1, 1, 2)));
        top->addChild(box.get());
        osg::ref_ptr<osgAnimation::Skeleton> skeleton = new osgAnimation::Skeleton;
        osg::ref_ptr<osgAnimation::Bone> bone = new osgAnimation::Bone(boneName);
        // osgAnimation links by name: the channel's target name must equal the name of this
        // callback, and the channel's own name that of the stacked element, here "translate". With
        // either one different the animation would not move the bone.
        auto* update = new osgAnimation::UpdateBone(boneName);
        update->getStackedTransforms().push_back(new osgAnimation::StackedTranslateElement("translate"));
        bone->setUpdateCallback(update);
        skeleton->addChild(bone.get());
        top->addChild(skeleton.get());
        osg::ref_ptr<osgAnimation::Vec3LinearChannel> channel = new osgAnimation::Vec3LinearChannel;
        channel->setName("translate");
        channel->setTargetName(boneName);
        channel->getOrCreateSampler()->getOrCreateKeyframeContainer()->push_back(
            osgAnimation::Vec3Keyframe(0.0, osg::Vec3(0, 0, 0)));
        channel->getOrCreateSampler()->getOrCreateKeyframeContainer()->push_back(
            osgAnimation::Vec3Keyframe(1.0, osg::Vec3(0, 0, 0.1f)));
        osg::ref_ptr<osgAnimation::Animation> animation = new osgAnimation::Animation;
        animation->setName("nod");
        animation->addChannel(channel.get());
        osg::ref_ptr<osgAnimation::BasicAnimationManager> manager = new osgAnimation::BasicAnimationManager;
        manager->registerAnimation(animation.get());
        // The manager has to be the top node's update callback, as the test looks for it there on
        // the loaded copy.
        top->setUpdateCallback(manager.get());
        return writeModel(name, *top);
    }
    // The stacked transforms of the placed copy's bone of that name (null without one).
    static osgAnimation::StackedTransform* boneStack(agent::AgentNode* copy, const std::string& boneName)
    {
        // The search goes by node name. Null is also the answer for a node of that name whose
        // callback is not an UpdateBone.
        sceneutils::FindNodeVisitor finder(boneName);
        copy->getComponent("GeometryComponent")->getOsgNode()->accept(finder);
        auto* update = finder.getFirst()
                           ? dynamic_cast<osgAnimation::UpdateBone*>(finder.getFirst()->getUpdateCallback())
                           : nullptr;
        return update ? &update->getStackedTransforms() : nullptr;
    }
    // The angle (degrees) of the head turn on the stack, or -1 when its last element is not one.
    static double headTurn(const osgAnimation::StackedTransform& stack)
    {
        // The stack must hold at least one element, because back() is taken without a check. The
        // stacks passed in start with the file's translate.
        auto* rotate = dynamic_cast<osgAnimation::StackedQuaternionElement*>(stack.back().get());
        if (!rotate || rotate->getName() != "rotate")
            return -1.0;
        double angle = 0.0;
        osg::Vec3d axis;
        rotate->getQuaternion().getRotate(angle, axis);
        // The same rotation can be written as a negative angle about the opposite axis, so the
        // axis is checked to be +z before the angle is trusted to grow.
        EXPECT_NEAR(axis.z(), 1.0, 1e-6);
        return osg::RadiansToDegrees(angle);
    }
    // Drops at the window position (y from the bottom) and runs the frame that loads it and the one whose
    // UPDATE adds the copies to the tree.
    void drop(const std::string& path, int x = 512, int y = 100)
    {
        app->dropFile(path, x, y);
        // Both frames are needed: after the first the copies exist but do not yet hang in the
        // agent tree, and placed() could miss them.
        frames(2);
    }
    std::vector<agent::AgentNode*> placed()
    {
        // A missing parent agent gives an empty list, so tests in which nothing is placed can use
        // this as well.
        agent::AgentNode* models = placedModels();
        return models ? std::vector<agent::AgentNode*>(models->getChildren().begin(),
                                                       models->getChildren().end())
                      : std::vector<agent::AgentNode*>{};
    }

    fs::path folder;
};

TEST_F(Drops, GridOfCopiesStandsOnTheGroundInPlacementOrder)
{
    makeTerrain(10.0, false);
    // The view ray falls as fast as it advances: from height 30 down to the ground at 10 it goes
    // 20 forward, from y = -20 to y = 0.
    lookFrom(osg::Vec3d(0.0, -20.0, 30.0), osg::Vec3d(0.0, 1.0, -1.0));
    // Two by one by two makes 4 copies.
    plugin->on_objectCountX_valueChanged(2);
    plugin->on_objectCountY_valueChanged(1);
    plugin->on_objectCountZ_valueChanged(2);
    // Its bottom is 1 below its origin, it is 6 high and 2 wide in x; the positions expected below
    // follow from these numbers.
    const std::string model = writeBox("box.osgt", osg::Vec3(-1, -2, -1), osg::Vec3(1, 2, 5));
    LogCapture log({"dynamics_scene_plugin"}, logging::LEVEL_INFO);
    frames(1);
    drop(model, 512, 384); // the middle of the view: the ground below (0, 0, 10)

    // To stand on the ground at 10 with its bottom at -1, the model's origin goes to 10 - (-1) =
    // 11. The last message comes once for each of the 4 copies.
    EXPECT_EQ(log.messages("dynamics_scene_plugin", logging::LEVEL_INFO),
              (std::vector<std::string>{"bottom.z = -1", "Ground = 10", "Place at 11",
                                        "Added model does not contain physics rigid bodies",
                                        "Added model does not contain physics rigid bodies",
                                        "Added model does not contain physics rigid bodies",
                                        "Added model does not contain physics rigid bodies"}));
    const std::vector<agent::AgentNode*> copies = placed();
    ASSERT_EQ(copies.size(), 4u);
    // Around the picked point, which lies within a few centimetres of (0, 0, 10).
    const gmtl::Vec3d first = copies[0]->getPosition();
    EXPECT_NEAR(first[0], -1.0, 0.05);
    EXPECT_NEAR(first[1], 0.0, 0.05);
    // The z index runs fastest. The columns are one box width of 2 apart, at -1 and 1, and the
    // upper level is shifted by half a width, to 0 and 2. The lower height is 11 plus a clearance
    // of 0.02 times the half height of 3, so 11.06; the upper one is the box height of 6 above it,
    // 17.06.
    const std::vector<osg::Vec3d> expected{{-1, 0, 11.06}, {0, 0, 17.06}, {1, 0, 11.06}, {2, 0, 17.06}};
    for (size_t i = 0; i < copies.size(); ++i)
    {
        const gmtl::Vec3d p = copies[i]->getPosition();
        // Measured from the first copy, because the pick is exact only to centimetres while the
        // spacing is exact to 1e-4. The first expected x is -1, so adding 1.0 turns the table's
        // values into offsets.
        EXPECT_NEAR(p[0] - first[0], expected[i].x() + 1.0, 1e-4) << "copy " << i;
        EXPECT_NEAR(p[1] - first[1], expected[i].y(), 1e-4) << "copy " << i;
        EXPECT_NEAR(p[2], expected[i].z(), 1e-4) << "copy " << i;
        EXPECT_EQ(copies[i]->getName(), model);
        // These are the components of a plain model: no RigidBodyComponent, BuryComponent or
        // height-field component among them.
        EXPECT_EQ(componentClasses(copies[i]),
                  (std::vector<std::string>{"VisualModelComponent", "EditComponent", "GeometryComponent"}));
        EXPECT_EQ(copies[i]->getComponent("VisualModelComponent")->getAsString("filePath"), model);
    }
    // All copies have to share one parent agent; a second one of that name would leave some of
    // them out of placed().
    int placedModelsAgents = 0;
    for (agent::AgentNode* child : app->getAgentNode()->getChildren())
        placedModelsAgents += child->getName() == "PlacedModels";
    EXPECT_EQ(placedModelsAgents, 1);
}

TEST_F(Drops, TheNewestAnimatedDropPlaysAndTurnsItsHeadOneDegreeAFrame)
{
    makeTerrain(0.0, false);
    lookFrom(osg::Vec3d(0.0, -20.0, 10.0), osg::Vec3d(0.0, 1.0, -0.5));
    frames(1);
    drop(writeAnimated("soldier.osgt", "soldier_Head"), 512, 384);
    ASSERT_EQ(placed().size(), 1u);
    agent::AgentNode* first = placed()[0];
    // The manager is looked up on the placed copy's own node, since it is the copy's animation
    // that has to play.
    auto* manager = dynamic_cast<osgAnimation::BasicAnimationManager*>(
        first->getComponent("GeometryComponent")->getOsgNode()->getUpdateCallback());
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isPlaying("nod")) << "the first animation plays";
    osgAnimation::StackedTransform* head = boneStack(first, "soldier_Head");
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->size(), 2u) << "the file's translate, then the turn";
    // The turn grows by one degree a frame (pi taken as 3.1415) and replaces its element.
    const double degree = osg::RadiansToDegrees(3.1415 / 180.0);
    // The frames run by drop() may already have turned the head, so only the growth from here on
    // is compared.
    const double before = headTurn(*head);
    EXPECT_GE(before, 0.0) << "the turn is the bone's last element";
    frames(1);
    EXPECT_NEAR(headTurn(*head) - before, degree, 1e-4);
    // Adding a new element in each frame, instead of replacing the turn, would give 3 here.
    EXPECT_EQ(head->size(), 2u);

    // A later animated model takes the turn over; one without the bone is left as it is.
    drop(writeAnimated("second.osgt", "soldier_Head"), 400, 384);
    ASSERT_EQ(placed().size(), 2u);
    osgAnimation::StackedTransform* secondHead = boneStack(placed()[1], "soldier_Head");
    ASSERT_NE(secondHead, nullptr);
    const double stopped = headTurn(*head), turning = headTurn(*secondHead);
    frames(1);
    // Compared exactly: once the second model has taken over, nothing writes the first head's turn
    // any more.
    EXPECT_EQ(headTurn(*head), stopped);
    EXPECT_NEAR(headTurn(*secondHead) - turning, degree, 1e-4);

    drop(writeAnimated("headless.osgt", "soldier_Arm"), 600, 384);
    ASSERT_EQ(placed().size(), 3u);
    osgAnimation::StackedTransform* arm = boneStack(placed()[2], "soldier_Arm");
    ASSERT_NE(arm, nullptr);
    const double secondStopped = headTurn(*secondHead);
    frames(1);
    // The arm keeps just the translate from its file, with no turn added. The second soldier's
    // head stops too, so the newest animated model ends the earlier turn even when it has no head
    // bone of its own.
    EXPECT_EQ(arm->size(), 1u);
    EXPECT_EQ(headTurn(*secondHead), secondStopped);
}

TEST_F(Drops, UnclampedCopiesAreThrownAlongTheViewFromAGridCentredOnThePick)
{
    makeTerrain(0.0, false);
    lookFrom(osg::Vec3d(0.0, -20.0, 10.0), osg::Vec3d(0.0, 1.0, 0.0));
    // State 0 is the unchecked box: the copies are not set on the ground.
    plugin->on_clampModelCheckBox_stateChanged(0);
    plugin->on_throwSpeedInput_valueChanged(10);
    plugin->on_objectCountX_valueChanged(2);
    frames(1);
    // The view is level, but the drop's default row of 100 lies below the middle row of 384, so
    // its ray still goes down to the ground.
    drop(testModel("Crate.dae"));

    ASSERT_EQ(plugin->getPlacedBodies().size(), 2u);
    for (dynamics::DynamicsBody* body : plugin->getPlacedBodies())
    {
        // The throw is 10 times the view direction (0, 1, 0), not the direction of the picked ray,
        // which points downwards. No PhysicsUpdateComponent is attached, so gravity has not
        // changed the velocity yet.
        const gmtl::Vec3f v = body->getVelocity();
        EXPECT_NEAR(v[0], 0.0f, 1e-4f);
        EXPECT_NEAR(v[1], 10.0f, 1e-4f);
        EXPECT_NEAR(v[2], 0.0f, 1e-4f);
    }
    // Centred on the picked ground point in all three axes: the crates' centres lie on the ground.
    gmtl::Matrix44d a, b;
    plugin->getPlacedBodies()[0]->getTransform(a);
    plugin->getPlacedBodies()[1]->getTransform(b);
    EXPECT_NEAR(a(2, 3), 0.0, 1e-3);
    // The two crates are one crate width of 1 m apart.
    EXPECT_NEAR(b(0, 3) - a(0, 3), 1.0, 1e-4);
}

TEST_F(Drops, DemoExcavatorWithACapitalExtensionTakesThePhysicsPath)
{
    makeTerrain(0.0, false);
    lookFrom(osg::Vec3d(0.0, -20.0, 10.0), osg::Vec3d(0.0, 1.0, -0.2));
    const std::string model = (folder / "Excavator.DAE").string();
    // The copy's name ends in .DAE, so the file takes the physics path only if the extension is
    // compared without regard to case.
    fs::copy_file(demoModel("Excavator"), model);
    frames(1);
    drop(model);

    const std::vector<agent::AgentNode*> copies = placed();
    ASSERT_EQ(copies.size(), 1u);
    agent::AgentNode* excavator = copies[0];
    EXPECT_EQ(excavator->getName(), model);
    // The constraints sit on the excavator's own agent because each joins two bodies, while each
    // body has a child agent to itself.
    EXPECT_EQ(
        componentNames(excavator),
        (std::vector<std::string>{"VisualModelComponent", "base_groupConstraint1", "arm1_groupConstraint1",
                                  "arm2_groupConstraint1", "bucket_groupConstraint1"}));
    EXPECT_EQ(excavator->getMatrix(), gmtl::Matrix44d()) << "the bodies carry the placement";
    std::vector<std::string> bodies;
    for (agent::AgentNode* child : excavator->getChildren())
    {
        bodies.push_back(child->getName());
        EXPECT_EQ(
            componentClasses(child),
            (std::vector<std::string>{"EditComponent", "BuryComponent", "EnsureHeightFieldAroundRigidBody",
                                      "GeometryComponent", "RigidBodyComponent"}));
        EXPECT_EQ(componentNames(child)[3], "GeometryComponent");
        ASSERT_NE(child->getRigidBody(), nullptr);
        // The body and its agent carry the same name, which shows that each agent got the body
        // meant for it.
        EXPECT_EQ(child->getRigidBody()->getBody()->getTargetName(), child->getName());
    }
    // Five bodies, joined by the four constraints above; the order is checked as well.
    EXPECT_EQ(bodies, (std::vector<std::string>{"hull", "cab", "arm1", "arm2", "bucket"}));
    EXPECT_EQ(plugin->getPlacedBodies().size(), 5u);
}

TEST_F(Drops, PlacedCratesSettleOnTheGround)
{
    makeTerrain(0.0);
    // Something has to step the world here; without this component the crates would hang where
    // they were placed.
    attachPhysicsUpdate();
    lookFrom(osg::Vec3d(0.0, -20.0, 10.0), osg::Vec3d(0.0, 1.0, -0.3));
    // Two by two, with the count in z left alone, gives the 4 bodies expected below.
    plugin->on_objectCountX_valueChanged(2);
    plugin->on_objectCountY_valueChanged(2);
    frames(1);
    drop(testModel("Crate.dae"));
    frames(600); // 10 s

    ASSERT_EQ(plugin->getPlacedBodies().size(), 4u);
    for (dynamics::DynamicsBody* body : plugin->getPlacedBodies())
    {
        gmtl::Matrix44d pose;
        body->getTransform(pose);
        EXPECT_NEAR(pose(2, 3), 0.5, 0.03) << "a 1 m crate rests on the ground at 0";
        EXPECT_LT(gmtl::length(body->getVelocity()), 0.05f);
        // The crate's own mass is 100; burying would have made it 1000.
        EXPECT_FLOAT_EQ(body->getMass(), 100.0f) << "resting is no burying";
    }
}

TEST_F(Drops, TwoDropsInOneFrameLoadInDropOrder)
{
    makeTerrain(0.0, false);
    lookFrom(osg::Vec3d(0.0, -20.0, 10.0), osg::Vec3d(0.0, 1.0, -0.3));
    const std::string box = writeBox("box.osgt", osg::Vec3(-1, -1, 0), osg::Vec3(1, 1, 1));
    frames(1);
    // Both files are queued before a frame runs, one Collada and one plain, so the order must hold
    // across the two loading paths.
    app->dropFile(testModel("Crate.dae"), 400, 100);
    app->dropFile(box, 600, 100);
    frames(2);
    const std::vector<agent::AgentNode*> copies = placed();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0]->getName(), testModel("Crate.dae"));
    EXPECT_EQ(copies[1]->getName(), box);
}

TEST_F(Drops, FourThreadsQueueingWhileFramesDrainLoadEachRecordOnce)
{
    makeTerrain(0.0, false);
    lookFrom(osg::Vec3d(0.0, -20.0, 10.0), osg::Vec3d(0.0, 1.0, -0.3));
    frames(1);
    LogCapture log({"dynamics_scene_plugin"}, logging::LEVEL_WARN);
    // That makes 4 * 50 = 200 records, each with a file name of its own. The files do not exist,
    // so each load ends in one warning naming its file, and the warnings count the loads.
    constexpr int threads = 4, perThread = 50;
    std::vector<std::thread> droppers;
    for (int t = 0; t < threads; ++t)
        droppers.emplace_back(
            [this, t]
            {
                for (int n = 0; n < perThread; ++n)
                    app->dropFile(
                        (folder / ("missing_" + std::to_string(t) + "_" + std::to_string(n) + ".osgt"))
                            .string(),
                        512, 100);
            });
    // These frames take records out while the threads are still adding them, which is the overlap
    // under test.
    for (int frame = 0; frame < 40; ++frame)
        frames(1);
    for (std::thread& dropper : droppers)
        dropper.join();
    // Run after the joins, when no more records can arrive; this one frame has to take all that is
    // still queued.
    frames(1);

    const std::vector<std::string> warnings = log.messages("dynamics_scene_plugin", logging::LEVEL_WARN);
    EXPECT_EQ(warnings.size(), size_t(threads * perThread));
    // The total alone could hide one record lost and another loaded twice; 200 different messages
    // out of 200 rule that out.
    EXPECT_EQ(std::set<std::string>(warnings.begin(), warnings.end()).size(), size_t(threads * perThread));
}

TEST_F(Drops, AnUnloadableFileIsReportedPlacesNothingAndFreesTheColladaLock)
{
    makeTerrain(0.0, false);
    lookFrom(osg::Vec3d(0.0, -20.0, 10.0), osg::Vec3d(0.0, 1.0, -0.3));
    const std::string broken = (folder / "broken.dae").string();
    // The stream is a temporary, closed at the end of this statement, so the file is fully written
    // before the drop reads it.
    std::ofstream(broken) << "<COLLADA>not a model";
    frames(1);
    LogCapture log({"dynamics_scene_plugin"}, logging::LEVEL_WARN);
    drop(broken);
    EXPECT_EQ(log.messages("dynamics_scene_plugin", logging::LEVEL_WARN),
              std::vector<std::string>{"Couldn't load file: " + broken});
    EXPECT_TRUE(placed().empty());
    // The lock is recursive: only another thread shows that it is free.
    std::future<void> other = std::async(std::launch::async,
                                         []
                                         {
                                             dynamics_utils::ColladaMutex::lock();
                                             dynamics_utils::ColladaMutex::unlock();
                                         });
    // The wait has a limit, so a lock that is still held shows up as a failed expectation.
    EXPECT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST_F(Drops, NoHitUnderTheDropPlacesNothingSilently)
{
    makeTerrain(0.0, false);
    // The view is level from a height of 10: rows above the middle one, 384, look over the ground
    // and rows below it hit the ground.
    lookFrom(osg::Vec3d(0.0, -20.0, 10.0), osg::Vec3d(0.0, 1.0, 0.0));
    frames(1);
    // Captured from DEBUG upwards, so that silence covers more than warnings.
    LogCapture log({"dynamics_scene_plugin"}, logging::LEVEL_DEBUG);
    drop(testModel("Crate.dae"), 512, 700); // above the horizon
    EXPECT_TRUE(log.all().empty());
    EXPECT_TRUE(placed().empty());
    // A mirrored y would have been this drop; counted from the bottom it hits the ground.
    drop(testModel("Crate.dae"), 512, 768 - 700);
    // Row 768 - 700 = 68 lies below the middle, so the crate is placed; the first drop left
    // nothing behind, hence exactly one.
    EXPECT_EQ(placed().size(), 1u);
}

TEST_F(Drops, AModelWithoutGeometryIsTakenAsTenMetresHighFromItsOrigin)
{
    makeTerrain(0.0, false);
    // The ray falls 1.5 for each unit forward, so from height 30 it reaches the ground at 0 after
    // 20, at y = 0.
    lookFrom(osg::Vec3d(0.0, -20.0, 30.0), osg::Vec3d(0.0, 1.0, -1.5));
    // A group without drawables has no extent from which a bottom or a height could be measured.
    osg::ref_ptr<osg::Group> empty = new osg::Group;
    const std::string model = writeModel("empty.osgt", *empty);
    frames(1);
    drop(model, 512, 384);
    const std::vector<agent::AgentNode*> copies = placed();
    ASSERT_EQ(copies.size(), 1u);
    // The clearance follows the same rule as for the box in the grid test, 0.02 times the half
    // height: 0.02 * 5 = 0.1 above the ground.
    EXPECT_NEAR(copies[0]->getPosition()[2], 0.02 * 5.0, 1e-4) << "bottom 0, half height 5";
}

TEST_F(Drops, AColladaFileWhoseBodiesMatchNoNodeIsPlacedAsAPlainModel)
{
    makeTerrain(0.0, false);
    lookFrom(osg::Vec3d(0.0, -20.0, 10.0), osg::Vec3d(0.0, 1.0, -0.3));
    frames(1);
    LogCapture log({"dynamics_scene_plugin"}, logging::LEVEL_INFO);
    drop(testModel("Orphans.dae"));
    const std::vector<agent::AgentNode*> copies = placed();
    ASSERT_EQ(copies.size(), 1u);
    // The file did yield a body, yet the copy has the same three components as a model without
    // physics.
    EXPECT_EQ(componentClasses(copies[0]),
              (std::vector<std::string>{"VisualModelComponent", "EditComponent", "GeometryComponent"}));
    EXPECT_TRUE(log.contains(logging::LEVEL_INFO, "Added model does not contain physics rigid bodies"));
    // The body without an agent stays in the world until the plug-in goes, which deletes it.
    ASSERT_EQ(plugin->getPlacedBodies().size(), 1u);
    EXPECT_EQ(world->getBodies().count(plugin->getPlacedBodies()[0]), 1u);
}

TEST_F(Drops, DampingReachesNewBodiesAtCreationAndPlacedOnesAtTheNextFrame)
{
    makeTerrain(0.0, false);
    lookFrom(osg::Vec3d(0.0, -20.0, 10.0), osg::Vec3d(0.0, 1.0, -0.3));
    // Set before the drop, so the new bodies have to get both values when they are made; the frame
    // that follows has no placed bodies to change.
    plugin->on_linearDamping_valueChanged(0.5);
    plugin->on_angularDamping_valueChanged(0.2);
    frames(1);
    plugin->on_objectCountX_valueChanged(2);
    drop(testModel("Crate.dae"));
    ASSERT_EQ(plugin->getPlacedBodies().size(), 2u);
    for (dynamics::DynamicsBody* body : plugin->getPlacedBodies())
    {
        EXPECT_FLOAT_EQ(body->getLinearDamping(), 0.5f);
        EXPECT_FLOAT_EQ(body->getAngularDamping(), 0.2f);
    }

    plugin->on_linearDamping_valueChanged(0.1);
    ::testing::internal::CaptureStderr();
    // The line on stderr tells how many bodies the frame went over, and the exact comparison also
    // shows that it is written once.
    frames(1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Update 2 bodies\n");
    ::testing::internal::CaptureStderr();
    // The same damping in a second frame must cause no further pass over the bodies.
    frames(1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing changed";
    for (dynamics::DynamicsBody* body : plugin->getPlacedBodies())
        EXPECT_FLOAT_EQ(body->getLinearDamping(), 0.1f);

    // A removed copy frees its body: the next damping change leaves it alone.
    delete placed().front();
    // Two bodies less the one of the deleted copy leaves 1. Had the list kept the deleted body,
    // this change would be written to freed memory.
    plugin->on_angularDamping_valueChanged(0.3);
    ::testing::internal::CaptureStderr();
    frames(1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Update 1 bodies\n");
    ASSERT_EQ(plugin->getPlacedBodies().size(), 1u);
    EXPECT_FLOAT_EQ(plugin->getPlacedBodies()[0]->getAngularDamping(), 0.3f);
}

} // namespace
} // namespace test
} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
