// The demo vehicle models: readable by OSG's COLLADA reader, complete for ours, and standing up in a world.
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsBodyFunctor.h"
#include "dynamics/DynamicsCollisionShape.h"
#include "dynamics/DynamicsHeightFieldBody.h"
#include "dynamics/DynamicsRevoluteJoint.h"
#include "dynamics/DynamicsWorld.h"
#include "platform/dynamics_utils/DynamicsApiLoader.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/Output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace quorvis::dynamics_utils
{
namespace
{

// Builds the folder/name/name.dae path, so with no QUORVIS_DEMO_MODELS set "Tank" gives
// ./Tank/Tank.dae, relative to the directory the test runs in.
std::string modelPath(const std::string& name)
{
    const char* folder = std::getenv("QUORVIS_DEMO_MODELS");
    return std::string(folder ? folder : ".") + "/" + name + "/" + name + ".dae";
}

// Passed to loadModel, which hands each body and joint it creates to the handlers; the vehicle
// takes ownership of them there, so nothing else may delete them.
struct Vehicle : dynamics::DynamicsBodyFunctor
{
    void handleJoint(dynamics::DynamicsJoint* joint) override { joints.emplace_back(joint); }
    void handleBody(dynamics::DynamicsBody* body) override { bodies.emplace_back(body); }
    // A destructor's own body runs before its members are destroyed, so the joints go while the
    // bodies they connect still exist.
    ~Vehicle() { joints.clear(); }
    // Returns a borrowed pointer to the first body with that target name, or null; it is valid
    // only as long as this vehicle.
    dynamics::DynamicsBody* body(const std::string& name) const
    {
        for (const auto& b : bodies)
            if (b->getTargetName() == name)
                return b.get();
        return nullptr;
    }
    // Null means either that no joint has the name or that the first one found is not a revolute
    // joint.
    dynamics::DynamicsRevoluteJoint* hinge(const std::string& name) const
    {
        for (const auto& j : joints)
            if (j->name == name)
                return dynamic_cast<dynamics::DynamicsRevoluteJoint*>(j.get());
        return nullptr;
    }
    std::vector<std::unique_ptr<dynamics::DynamicsBody>> bodies;
    std::vector<std::unique_ptr<dynamics::DynamicsJoint>> joints;
};

// Map keys are body and joint names, and the map sizes double as the exact counts a loaded model
// must have. Each limit pair is lower, then upper.
struct Expected
{
    const char* model;
    std::map<std::string, float> masses;
    std::map<std::string, std::pair<float, float>> limitsInDegrees;
};

const std::vector<Expected> kModels = {
    {"Excavator",
     {{"hull", 8000}, {"cab", 3000}, {"arm1", 500}, {"arm2", 300}, {"bucket", 200}},
     {{"base_groupConstraint1", {-179, 179}},
      {"arm1_groupConstraint1", {-45, 45}},
      {"arm2_groupConstraint1", {-60, 60}},
      {"bucket_groupConstraint1", {-90, 60}}}},
    {"Tank",
     {{"hull", 20000}, {"turret", 4000}, {"cannon", 500}},
     {{"turretConstraint", {-179, 179}}, {"cannonConstraint", {-10, 20}}}},
};

TEST(DemoVehicles, OsgReadsANamedTransformForEveryBody)
{
    for (const Expected& e : kModels)
    {
        // The converted file is written to the working directory. The .osgt format is text, which
        // is what lets node names be found below by a plain string search.
        const std::string out = std::string(e.model) + ".osgt";
        const std::string command = "osgconv '" + modelPath(e.model) + "' '" + out + "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream file(out);
        std::stringstream text;
        text << file.rdbuf();
        // Only the names matter here. The closing quote is part of the search text, so "arm1" is
        // not satisfied by a longer name such as "arm1_groupConstraint1".
        for (const auto& [body, mass] : e.masses)
            EXPECT_NE(text.str().find("Name \"" + body + "\""), std::string::npos) << e.model << " " << body;
    }
}

// Each test gets a new world with its origin at zero. The fixture outlives the locals of the test
// body, so vehicles declared there are destroyed before the world.
struct DemoWorld : ::testing::Test
{
    DemoWorld() : world(DynamicsApiLoader::createDynamicsWorld("quorvis_dynamics_bullet", 0, 0, 0)) {}
    std::unique_ptr<dynamics::DynamicsWorld> world;
};

TEST_F(DemoWorld, OurReaderFindsEveryBodyAndJointAsScripted)
{
    for (const Expected& e : kModels)
    {
        // A new collector per model keeps the counts below from including the previous model's
        // parts.
        Vehicle vehicle;
        ASSERT_EQ(world->loadModel(modelPath(e.model), gmtl::Matrix44d(), &vehicle),
                  dynamics::DynamicsWorld::MODEL_LOADED)
            << e.model;
        // Equal counts together with a successful lookup of every expected name prove that the
        // model has no extra or misnamed bodies; the joints are checked the same way.
        ASSERT_EQ(vehicle.bodies.size(), e.masses.size()) << e.model;
        for (const auto& [name, mass] : e.masses)
        {
            ASSERT_NE(vehicle.body(name), nullptr) << e.model << " " << name;
            EXPECT_FLOAT_EQ(vehicle.body(name)->getMass(), mass) << name;
        }
        ASSERT_EQ(vehicle.joints.size(), e.limitsInDegrees.size()) << e.model;
        for (const auto& [name, limits] : e.limitsInDegrees)
        {
            dynamics::DynamicsRevoluteJoint* hinge = vehicle.hinge(name);
            ASSERT_NE(hinge, nullptr) << name;
            float lower = 0, upper = 0;
            hinge->getAngularLimit(lower, upper);
            // The hinge reports radians while the table holds degrees: -45 becomes about -0.785.
            // The tolerance of 1e-4 rad is roughly 0.006 degrees.
            EXPECT_NEAR(lower, limits.first * M_PI / 180, 1e-4) << name;
            EXPECT_NEAR(upper, limits.second * M_PI / 180, 1e-4) << name;
        }
    }
    Vehicle excavator;
    world->loadModel(modelPath("Excavator"), gmtl::Matrix44d(), &excavator);
    EXPECT_EQ(excavator.body("bucket")->getShapeCount(), 6) << "the digging components need six boxes";
}

// Element (2, 2) is the vertical component of the body's own Z axis, hence the cosine of its lean;
// turning about the vertical leaves it unchanged. For example, 0.9998 gives about 1.15 degrees.
// The clamp matters because rounding can push the value just past 1, where acos returns NaN.
double tiltDegrees(dynamics::DynamicsBody* body)
{
    gmtl::Matrix44d m;
    body->getTransform(m);
    return std::acos(std::clamp(m(2, 2), -1.0, 1.0)) * 180.0 / M_PI;
}

gmtl::Vec3d position(dynamics::DynamicsBody* body)
{
    gmtl::Matrix44d m;
    body->getTransform(m);
    return gmtl::makeTrans<gmtl::Vec3d>(m);
}

TEST_F(DemoWorld, ExcavatorStandsWithItsJointsHeldAndMovesTheDrivenOne)
{
    // Flat ground: one page of 65 x 65 samples over 64 m around the machine.
    std::vector<float> heights(65 * 65, 0.0f);
    std::unique_ptr<dynamics::DynamicsHeightFieldBody> ground(world->createHeightField());
    // 65 samples span 64 intervals, so they lie 1 m apart, and the corner at -32, -32 centres the
    // page on the machine. The heights vector is declared first and so outlives both the page and
    // the ground.
    std::unique_ptr<dynamics::DynamicsCollisionShape> page(ground->addPage(
        nullptr, gmtl::Vec3d(-32, -32, 0), gmtl::Vec2f(64, 64), gmtl::Vec2i(65, 65), heights.data(), 0, 0));
    world->addBody(ground->asBody(), 2, 0xffff);
    ground->asBody()->setFriction(0.8f);

    Vehicle excavator;
    ASSERT_EQ(world->loadModel(modelPath("Excavator"), gmtl::Matrix44d(), &excavator),
              dynamics::DynamicsWorld::MODEL_LOADED);
    // Bodies enter the world before the joints that link them; the teardown at the end runs the
    // other way round.
    for (auto& body : excavator.bodies)
        world->addBody(body.get());
    std::map<std::string, dynamics::DynamicsRevoluteJoint*> hinges;
    for (auto& joint : excavator.joints)
    {
        world->addJoint(joint.get());
        auto* hinge = dynamic_cast<dynamics::DynamicsRevoluteJoint*>(joint.get());
        // Held as the hinge controllers hold them: speed 0 with a bounded impulse per substep.
        hinge->setMaxAngularMotorForce(400.0f);
        hinge->setTargetAngularVelocity(0.0f);
        hinges[joint->name] = hinge;
    }
    dynamics::DynamicsBody* hull = excavator.body("hull");
    // Taken before the first step, so the later height check measures how far the hull sank or
    // rose during 600 steps of 1/60 s, which is ten seconds.
    const gmtl::Vec3d start = position(hull);
    std::map<std::string, float> angles;
    for (int f = 0; f < 600; ++f)
        world->stepSimulation(1.0f / 60.0f);
    // Tolerances: a few centimetres of contact slop under 14 t, and a degree of tilt from the arm's weight.
    EXPECT_NEAR(position(hull)[2], start[2], 0.05) << position(hull);
    EXPECT_LT(tiltDegrees(hull), 1.0);
    for (const auto& [name, hinge] : hinges)
    {
        // The settled angle is kept as the reference for the second phase, so a small sag here
        // does not count as movement there. The 0.05 rad allowed is just under 3 degrees.
        angles[name] = hinge->getAngularPosition();
        EXPECT_NEAR(angles[name], 0.0f, 0.05f) << name << " sagged while held";
    }

    // At 0.3 rad/s, 60 steps of 1/60 s turn the arm by about 0.3 rad (17 degrees), well inside its
    // 45 degree limit. The check below asks for more than 0.2, leaving room for the motor to get
    // up to speed, and ignores the direction.
    hinges["arm1_groupConstraint1"]->setTargetAngularVelocity(0.3f);
    hinges["arm1_groupConstraint1"]->activateBodies(); // the machine has fallen asleep standing
    for (int f = 0; f < 60; ++f)
        world->stepSimulation(1.0f / 60.0f);
    EXPECT_GT(
        std::abs(hinges["arm1_groupConstraint1"]->getAngularPosition() - angles["arm1_groupConstraint1"]),
        0.2f);
    for (const auto& [name, hinge] : hinges)
    {
        if (name != "arm1_groupConstraint1")
        {
            // The other hinges still have target speed 0 and must stay near their settled angles
            // despite the arm's motion.
            EXPECT_NEAR(hinge->getAngularPosition(), angles[name], 0.05f) << name;
        }
    }
    EXPECT_LT(tiltDegrees(hull), 2.0);

    // The vehicle owns these objects and the world was given plain pointers, so everything is
    // taken out before the locals are destroyed.
    for (auto& joint : excavator.joints)
        world->removeJoint(joint.get());
    for (auto& body : excavator.bodies)
        world->removeBody(body.get());
    world->removeBody(ground->asBody());
    ground->deletePage(page.get());
}

} // namespace
} // namespace quorvis::dynamics_utils
