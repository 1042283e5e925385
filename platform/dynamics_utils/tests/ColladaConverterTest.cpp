// Physics models read from COLLADA files into a real world: placement, shapes, joints and bad input.
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsBodyFunctor.h"
#include "dynamics/DynamicsCollisionShape.h"
#include "dynamics/DynamicsD6Joint.h"
#include "dynamics/DynamicsPrismaticJoint.h"
#include "dynamics/DynamicsRevoluteJoint.h"
#include "dynamics/DynamicsWorld.h"
#include "dynamics/Geom.h"
#include "logging/LogListener.h"
#include "logging/Logger.h"
#include "platform/dynamics_utils/DynamicsApiLoader.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/Output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

namespace quorvis::dynamics_utils
{
namespace
{

// Listens to the logger for exactly as long as it exists, so it must be created before the load
// whose errors are wanted. Errors of other categories and lower levels are dropped, which lets
// messages[0] be the first physics error.
struct Errors : logging::LogListener
{
    Errors() { logging::Logger::instance()->addLogListener(this); }
    ~Errors() { logging::Logger::instance()->removeLogListener(this); }
    void onLog(const std::string& category, logging::_Level level, const std::string&, int,
               const std::string& message) override
    {
        if (category == "dynamics" && level == logging::LEVEL_ERROR)
            messages.push_back(message);
    }
    void onReconfigure() override {}
    std::vector<std::string> messages;
};

// Takes ownership of every joint and body that loadModel hands out, and checks on the way that no
// joint arrives after a body. Because of that check, one collector can take only one successful
// load of a model with joints.
struct Collector : dynamics::DynamicsBodyFunctor
{
    void handleJoint(dynamics::DynamicsJoint* joint) override
    {
        EXPECT_TRUE(bodies.empty()) << "every joint comes before any body";
        joints.emplace_back(joint);
    }
    void handleBody(dynamics::DynamicsBody* body) override { bodies.emplace_back(body); }
    dynamics::DynamicsBody* body(const std::string& name) const
    {
        // Bodies are found by the name of the scene node they drive, not by their sid; an unknown
        // name gives null.
        for (const auto& b : bodies)
            if (b->getTargetName() == name)
                return b.get();
        return nullptr;
    }
    // Joints go first, before the bodies they connect.
    ~Collector() { joints.clear(); }
    std::vector<std::unique_ptr<dynamics::DynamicsBody>> bodies;
    std::vector<std::unique_ptr<dynamics::DynamicsJoint>> joints;
};

// A two-link model: a static "base" node at (0, 0, 1) and an "arm" node one metre along X from it, the arm
// made of two boxes, joined by a hinge that turns about Z between -30 and 45 degrees.
std::string armModel(const std::string& armShapes, const std::string& limits,
                     const std::string& baseBody = "rb_base")
{
    // The two attachments meet at one point: 0.5 along X from the base at (0, 0, 1) and -0.5 from
    // the arm at (1, 0, 1) both give (0.5, 0, 1). baseBody changes only the name the constraint
    // refers to, so any value but "rb_base" or "rb_arm" leaves it pointing at a body the model
    // does not define.
    return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <library_physics_models>
    <physics_model id="arm_model">
      <rigid_body sid="rb_base" name="base">
        <technique_common>
          <dynamic>false</dynamic>
          <mass>0</mass>
          <shape><box><half_extents>0.5 0.5 0.5</half_extents></box></shape>
        </technique_common>
      </rigid_body>
      <rigid_body sid="rb_arm" name="arm">
        <technique_common>
          <dynamic>true</dynamic>
          <mass>2.5</mass>
)" + armShapes +
           R"(
        </technique_common>
      </rigid_body>
      <rigid_constraint sid="rc_hinge" name="arm_groupConstraint1">
        <ref_attachment rigid_body=")" +
           baseBody + R"("><translate>0.5 0 0</translate></ref_attachment>
        <attachment rigid_body="rb_arm"><translate>-0.5 0 0</translate></attachment>
        <technique_common>
          <enabled>true</enabled>
          <interpenetrate>false</interpenetrate>
          <limits>)" +
           limits + R"(</limits>
        </technique_common>
      </rigid_constraint>
    </physics_model>
  </library_physics_models>
  <library_physics_scenes>
    <physics_scene id="scene">
      <instance_physics_model url="#arm_model">
        <instance_rigid_body body="rb_base" target="#base_node"/>
        <instance_rigid_body body="rb_arm" target="#arm_node"/>
      </instance_physics_model>
    </physics_scene>
  </library_physics_scenes>
  <library_visual_scenes>
    <visual_scene id="visual">
      <node id="base_node" name="base">
        <translate>0 0 1</translate>
        <node id="arm_node" name="arm"><translate>1 0 0</translate></node>
      </node>
    </visual_scene>
  </library_visual_scenes>
  <scene><instance_physics_scene url="#scene"/><instance_visual_scene url="#visual"/></scene>
</COLLADA>
)";
}

// The second box is centred 0.4 along X with half length 0.1, so it spans 0.3 to 0.5 and ends
// flush with the first. The differing extents are what reveals the shape order.
const std::string kTwoBoxes = R"(
          <shape><box><half_extents>0.5 0.1 0.1</half_extents></box></shape>
          <shape><box><half_extents>0.1 0.1 0.2</half_extents></box><translate>0.4 0 0</translate></shape>)";
// Equal minimum and maximum lock an axis. Here every linear axis and the X and Y angles are
// locked, which leaves the Z angle as the only free one.
const std::string kHingeAboutZ = R"(
            <swing_cone_and_twist><min>0 0 -30</min><max>0 0 45</max></swing_cone_and_twist>
            <linear><min>0 0 0</min><max>0 0 0</max></linear>)";

struct ColladaModels : ::testing::Test
{
    // The world's origin is away from zero, yet poses are set and read in world coordinates, as
    // the placement test's (110, 221, 6) shows.
    ColladaModels() : world(DynamicsApiLoader::createDynamicsWorld("quorvis_dynamics_bullet", 100, 200, 0))
    {
        EXPECT_NE(world, nullptr);
    }
    std::string write(const std::string& name, const std::string& content)
    {
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the returned name is loaded. Files go to the working directory and replace any of
        // the same name.
        std::ofstream(name) << content;
        return name;
    }
    // Fills the fixture's collector, so a test that loads several good models needs a local
    // collector for each.
    dynamics::DynamicsWorld::MODEL_LOAD_STATUS load(const std::string& path,
                                                    const gmtl::Matrix44d& at = gmtl::Matrix44d())
    {
        return world->loadModel(path, at, &collector);
    }

    // Declared before the collector and therefore destroyed after it: joints and bodies go while
    // their world still exists.
    std::unique_ptr<dynamics::DynamicsWorld> world;
    Collector collector;
};

TEST_F(ColladaModels, BodiesArePlacedAtTheirNodesWithTheirShapesAndJointsFirst)
{
    gmtl::Matrix44d at = gmtl::makeRot<gmtl::Matrix44d>(gmtl::AxisAngled(M_PI / 2, 0, 0, 1));
    // Replaces only the translation and keeps the rotation. The arm's model position (1, 0, 1)
    // turns to (0, 1, 1), and adding (110, 220, 5) gives (110, 221, 6).
    gmtl::setTrans(at, gmtl::Vec3d(110, 220, 5));
    ASSERT_EQ(load(write("arm.dae", armModel(kTwoBoxes, kHingeAboutZ)), at),
              dynamics::DynamicsWorld::MODEL_LOADED);
    // These counts are assertions because the lines below index into the vectors and would read
    // past the end otherwise.
    ASSERT_EQ(collector.bodies.size(), 2u);
    ASSERT_EQ(collector.joints.size(), 1u);
    EXPECT_EQ(collector.joints[0]->name, "arm_groupConstraint1");

    dynamics::DynamicsBody* base = collector.body("base");
    dynamics::DynamicsBody* arm = collector.body("arm");
    ASSERT_TRUE(base && arm);
    EXPECT_EQ(base->getMass(), 0.0f);
    EXPECT_FLOAT_EQ(arm->getMass(), 2.5f);
    gmtl::Matrix44d placed;
    arm->getTransform(placed);
    // The arm node sits at (1, 0, 1) in the model; the placement turns it a quarter about Z and moves it.
    EXPECT_TRUE(gmtl::isEqual(gmtl::makeTrans<gmtl::Vec3d>(placed), gmtl::Vec3d(110, 221, 6), 1e-4))
        << gmtl::makeTrans<gmtl::Vec3d>(placed);

    // Filled in parallel: transforms[i] is the offset of shapes[i] within the body.
    std::vector<gmtl::Matrix44f> transforms;
    std::vector<dynamics::DynamicsCollisionShape*> shapes;
    arm->getShapes(transforms, shapes);
    ASSERT_EQ(shapes.size(), 2u);
    const auto first = std::dynamic_pointer_cast<dynamics::BoxGeom>(shapes[0]->getGeometry());
    const auto second = std::dynamic_pointer_cast<dynamics::BoxGeom>(shapes[1]->getGeometry());
    // The casts give null for a geometry that is not a box, so this must stop the test before the
    // extents are read.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->halfExtents, gmtl::Vec3f(0.5f, 0.1f, 0.1f)) << "shapes keep their document order";
    EXPECT_EQ(second->halfExtents, gmtl::Vec3f(0.1f, 0.1f, 0.2f));
    EXPECT_EQ(gmtl::makeTrans<gmtl::Vec3f>(transforms[1]), gmtl::Vec3f(0.4f, 0, 0));
}

TEST_F(ColladaModels, AHingeWithOneFreeAngleTurnsAboutThatAxisWithinItsLimits)
{
    ASSERT_EQ(load(write("hinge.dae", armModel(kTwoBoxes, kHingeAboutZ))),
              dynamics::DynamicsWorld::MODEL_LOADED);
    auto* hinge = dynamic_cast<dynamics::DynamicsRevoluteJoint*>(collector.joints.at(0).get());
    ASSERT_NE(hinge, nullptr);
    float lower = 0, upper = 0;
    hinge->getAngularLimit(lower, upper);
    // The file has degrees and the joint radians: -30 becomes about -0.524 and 45 about 0.785.
    EXPECT_NEAR(lower, -30 * M_PI / 180, 1e-5);
    EXPECT_NEAR(upper, 45 * M_PI / 180, 1e-5);

    // Driven without gravity, the arm turns about the model's Z axis and stops at a limit.
    world->setGravity(gmtl::Vec3f(0, 0, 0));
    // Loading only hands the objects out, so the test itself puts them into the world, the bodies
    // before the joint that connects them.
    for (auto& body : collector.bodies)
        world->addBody(body.get());
    hinge->setInterpenetrationAllowed(true); // the links touch at the joint
    world->addJoint(hinge);
    hinge->setMaxAngularMotorForce(5.0f);
    hinge->setTargetAngularVelocity(1.0f);
    dynamics::DynamicsBody* arm = collector.body("arm");
    // Fifteen steps are a quarter of a second. At 1 radian per second the arm turns about 0.25,
    // short of both limits (0.524 and 0.785), so it should still move at full speed.
    for (int f = 0; f < 15; ++f)
        world->stepSimulation(1.0f / 60.0f);
    const gmtl::Vec3f spin = arm->getAngularVelocity();
    // Only the size of the spin about Z is checked; the test leaves its sign open.
    EXPECT_NEAR(std::abs(spin[2]), 1.0f, 0.02f) << spin;
    EXPECT_NEAR(spin[0], 0.0f, 1e-3f);
    EXPECT_NEAR(spin[1], 0.0f, 1e-3f);
    // Two more seconds at 1 radian per second would go well past either limit, so by now the arm
    // must have been stopped by one.
    for (int f = 0; f < 120; ++f)
        world->stepSimulation(1.0f / 60.0f);
    const float angle = hinge->getAngularPosition();
    // Either limit will do, since the direction of the turn is not assumed.
    EXPECT_TRUE(std::abs(angle - upper) < 0.03f || std::abs(angle - lower) < 0.03f) << angle;
    // The collector owns these objects and deletes them when the fixture ends, so the world has to
    // let go of them first, beginning with the joint that refers to the bodies.
    world->removeJoint(hinge);
    for (auto& body : collector.bodies)
        world->removeBody(body.get());
}

TEST_F(ColladaModels, LimitsChooseTheJointKind)
{
    struct Case
    {
        const char* limits;
        dynamics::DynamicsJointType::Enum kind;
    };
    // Each case leaves out either the angular or the linear limits, and the expected kinds hold
    // only if what is left out counts as locked. One free linear axis gives a prismatic joint, two
    // free angles a six-degree-of-freedom joint, and one free angle a revolute joint, here about X
    // instead of Z.
    const std::vector<Case> cases = {
        {"<linear><min>0 -0.2 0</min><max>0 0.3 0</max></linear>", dynamics::DynamicsJointType::PRISMATIC},
        {"<swing_cone_and_twist><min>-10 0 -10</min><max>10 0 10</max></swing_cone_and_twist>",
         dynamics::DynamicsJointType::D6},
        {"<swing_cone_and_twist><min>-90 0 0</min><max>90 0 0</max></swing_cone_and_twist>",
         dynamics::DynamicsJointType::REVOLUTE},
    };
    for (const Case& c : cases)
    {
        // A fresh collector for each case, because the bodies of an earlier load would fail the
        // check that joints come first.
        Collector local;
        ASSERT_EQ(
            world->loadModel(write("kind.dae", armModel(kTwoBoxes, c.limits)), gmtl::Matrix44d(), &local),
            dynamics::DynamicsWorld::MODEL_LOADED)
            << c.limits;
        ASSERT_EQ(local.joints.size(), 1u);
        EXPECT_EQ(local.joints[0]->getJointType(), c.kind) << c.limits;
    }
    // The loop's collectors are gone by now, so the first case is loaded again to read its limits.
    Collector slider;
    world->loadModel(write("slider.dae", armModel(kTwoBoxes, cases[0].limits)), gmtl::Matrix44d(), &slider);
    float lower = 0, upper = 0;
    // Casting to a reference throws when the joint is of another kind, so the test fails there
    // instead of using a null pointer. The limits are lengths and come through unconverted.
    dynamic_cast<dynamics::DynamicsPrismaticJoint&>(*slider.joints[0]).getLinearLimit(lower, upper);
    EXPECT_FLOAT_EQ(lower, -0.2f);
    EXPECT_FLOAT_EQ(upper, 0.3f);
}

TEST_F(ColladaModels, OtherShapeKinds)
{
    const std::string shapes = R"(
          <shape><sphere><radius>0.3</radius></sphere></shape>
          <shape><cylinder><height>1.0</height><radius>0.2 0.2</radius></cylinder></shape>
          <shape><capsule><height>0.6</height><radius>0.1 0.1</radius></capsule></shape>)";
    ASSERT_EQ(load(write("kinds.dae", armModel(shapes, kHingeAboutZ))),
              dynamics::DynamicsWorld::MODEL_LOADED);
    std::vector<gmtl::Matrix44f> transforms;
    std::vector<dynamics::DynamicsCollisionShape*> made;
    collector.body("arm")->getShapes(transforms, made);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]->getShapeType(), dynamics::DynamicsShapeType::SPHERE);
    EXPECT_EQ(made[1]->getShapeType(), dynamics::DynamicsShapeType::CYLINDER);
    // The file gives the full height, 1.0, while the geometry stores half of it.
    EXPECT_FLOAT_EQ(std::dynamic_pointer_cast<dynamics::CylinderGeom>(made[1]->getGeometry())->halfHeight,
                    0.5f);
    EXPECT_EQ(made[2]->getShapeType(), dynamics::DynamicsShapeType::CONVEX_HULL);
}

TEST_F(ColladaModels, BadFilesLoadNothingAndSayWhereTheyAreWrong)
{
    struct Case
    {
        const char* name;
        std::string content;
        const char* message;
    };
    // The cases fail at successively later stages: an unclosed element, a well-formed document
    // with another root, a body without a shape, a box with a zero half extent, and a constraint
    // naming an undefined body. Each message is only a fragment to look for, so the rest of the
    // wording may change.
    const std::vector<Case> cases = {
        {"broken.dae", "<COLLADA><library_physics_models>", "is not well-formed XML"},
        {"other.dae", "<svg/>", "is not a COLLADA document"},
        {"noshape.dae", armModel("", kHingeAboutZ), "element rigid_body at line"},
        {"flat.dae",
         armModel("<shape><box><half_extents>0.5 0 0.1</half_extents></box></shape>", kHingeAboutZ),
         "half_extents must be positive"},
        {"stranger.dae", armModel(kTwoBoxes, kHingeAboutZ, "rb_nobody"),
         "names the rigid body \"rb_nobody\""},
    };
    for (const Case& c : cases)
    {
        // Created anew for each case, so messages[0] belongs to this file and not to an earlier
        // one.
        Errors errors;
        Collector local;
        EXPECT_EQ(world->loadModel(write(c.name, c.content), gmtl::Matrix44d(), &local),
                  dynamics::DynamicsWorld::NO_RIGID_BODIES)
            << c.name;
        // The base body is valid in the last three cases, so this also checks that one bad element
        // keeps the good ones from being handed out.
        EXPECT_TRUE(local.bodies.empty() && local.joints.empty()) << c.name;
        ASSERT_FALSE(errors.messages.empty()) << c.name;
        // The first error has to name both the file and the fault, as that is what a user gets to
        // find the mistake.
        EXPECT_NE(errors.messages[0].find(c.name), std::string::npos) << errors.messages[0];
        EXPECT_NE(errors.messages[0].find(c.message), std::string::npos) << errors.messages[0];
    }
    Errors errors;
    // A missing file gives the same status as a malformed one; only the logged message tells them
    // apart.
    EXPECT_EQ(load("no_such_model.dae"), dynamics::DynamicsWorld::NO_RIGID_BODIES);
    ASSERT_FALSE(errors.messages.empty());
    EXPECT_NE(errors.messages[0].find("Cannot read the physics model no_such_model.dae"), std::string::npos);
    // After all the failed loads the world itself must hold no bodies either.
    EXPECT_TRUE(world->getBodies().empty());
}

} // namespace
} // namespace quorvis::dynamics_utils
