// The demo vehicles loaded into the real physics back end, created by library name, on a flat height field.
#include "platform/collada/ColladaModelLoader.h"

#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsCollisionShape.h"
#include "dynamics/DynamicsHeightFieldBody.h"
#include "dynamics/DynamicsRevoluteJoint.h"
#include "platform/collada/tests/ColladaTestSupport.h"
#include "platform/dynamics_utils/DynamicsApiLoader.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/Xforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

namespace quorvis::dynamics_utils::test
{
namespace
{

constexpr double degree = 3.14159265358979323846 / 180.0;
constexpr float frame = 1.0f / 60.0f;
// Bullet's hinge motor bounds its impulse per substep (1/300 s): 1000 N s holds 300 kN m, ten times what
// the excavator's arm needs, and is far below what would throw the hull about.
constexpr float holdingImpulse = 1000.0f;

std::string modelPath(const std::string& vehicle)
{
    const char* source = std::getenv("QUORVIS_SOURCE_DIR");
    return std::string(source ? source : "") + "/assets/visualizers/models/physics/" + vehicle + "/" +
           vehicle + ".dae";
}

gmtl::Vec3d axis(dynamics::DynamicsBody* body, unsigned column)
{
    gmtl::Matrix44d m;
    body->getTransform(m);
    return gmtl::Vec3d(m(0, column), m(1, column), m(2, column));
}

gmtl::Vec3d position(dynamics::DynamicsBody* body)
{
    gmtl::Matrix44d m;
    body->getTransform(m);
    return gmtl::makeTrans<gmtl::Vec3d>(m);
}

// A world made by library name whose ground is one flat height-field page at z = 0 around the origin.
class FlatGround
{
public:
    FlatGround()
        : world(DynamicsApiLoader::createDynamicsWorld("quorvis_dynamics_bullet", 0.0f, 0.0f, 0.0f)),
          heights(samples * samples, 0.0f)
    {
        if (!world)
            return;
        field.reset(world->createHeightField());
        page.reset(field->addPage(nullptr, gmtl::Vec3d(-32.0, -32.0, 0.0), gmtl::Vec2f(64.0f, 64.0f),
                                  gmtl::Vec2i(samples, samples), heights.data(), 0.0f, 0.0f));
        world->addBody(field->asBody(), dynamics::BODY_TYPE(2), dynamics::BODY_TYPE(0xffff));
    }
    ~FlatGround()
    {
        if (!world)
            return;
        owner.reset();
        world->removeBody(field->asBody());
        field->deletePage(page.get());
    }

    // Steps frame by frame; before each frame the held hinges get both limits at their held angle, as the
    // hinge controllers pin them.
    void run(float seconds)
    {
        for (int i = 0; i < int(std::lround(seconds / frame)); ++i)
        {
            for (const auto& [hinge, angle] : held)
                hinge->setAngularLimit(angle, angle);
            world->stepSimulation(frame);
        }
    }

    // Every hinge motor on at speed 0 with a bounded impulse; with pin, held at its present angle too.
    void holdHinges(bool pin)
    {
        for (dynamics::DynamicsJoint* joint : owner->joints)
        {
            auto* hinge = dynamic_cast<dynamics::DynamicsRevoluteJoint*>(joint);
            ASSERT_NE(hinge, nullptr) << joint->name;
            hinge->setMaxAngularMotorForce(holdingImpulse);
            hinge->setTargetAngularVelocity(0.0f);
            if (pin)
                held[hinge] = hinge->getAngularPosition();
        }
    }

    // Lets a held hinge go back to the limits it had, to be driven by its motor.
    void release(dynamics::DynamicsRevoluteJoint* hinge, float lower, float upper)
    {
        held.erase(hinge);
        hinge->setAngularLimit(lower, upper);
    }

    std::map<dynamics::DynamicsRevoluteJoint*, float> held;

    dynamics::DynamicsRevoluteJoint* hinge(const std::string& name)
    {
        return dynamic_cast<dynamics::DynamicsRevoluteJoint*>(owner->joint(name));
    }

    static constexpr int samples = 65;
    std::unique_ptr<dynamics::DynamicsWorld> world;
    std::vector<float> heights;
    std::unique_ptr<dynamics::DynamicsHeightFieldBody> field;
    std::unique_ptr<dynamics::DynamicsCollisionShape> page;
    std::unique_ptr<ModelOwner> owner;

    dynamics::DynamicsWorld::MODEL_LOAD_STATUS load(const std::string& path, const gmtl::Matrix44d& at)
    {
        owner = std::make_unique<ModelOwner>(*world);
        return world->loadModel(path, at, owner.get());
    }
};

gmtl::Matrix44d lifted(double z)
{
    gmtl::Matrix44d m;
    gmtl::setTrans(m, gmtl::Vec3d(0.0, 0.0, z));
    return m;
}

// Through the world's own loadModel: the hinge is named after its constraint and handed out before the
// bodies, which carry their visual nodes' names (not their physics ids) and are already in the world.
TEST(BulletColladaTest, LoadModelNamesJointsAndBodiesAndHandsOutJointsFirst)
{
    ScratchFolder folder;
    const std::string bodies =
        rigidBody("base", "<mass>100</mass>" + boxShape(1, 1, 0.5)) +
        rigidBody("arm", "<mass>10</mass>" + boxShape(0.1, 1, 0.1, "<translate>0 1 0</translate>"));
    const std::string hinge = constraint("swing", "base", "arm",
                                         "<limits><swing_cone_and_twist><min>0 0 -90</min><max>0 0 90</max>"
                                         "</swing_cone_and_twist></limits>",
                                         "<translate>0 0 2</translate>");
    const std::string file = folder.write(
        "arm.dae",
        colladaDocument(bodies + hinge, node("Hull", "") + node("Boom", "<translate>0 0 2</translate>"),
                        instanceBody("base", "Hull") + instanceBody("arm", "Boom")));
    FlatGround ground;
    ASSERT_TRUE(ground.world);
    LogRecorder log;
    ASSERT_EQ(ground.load(file, lifted(1.0)), dynamics::DynamicsWorld::MODEL_LOADED);

    EXPECT_EQ(ground.owner->order, (std::vector<std::string>{"joint swing", "body Hull", "body Boom"}));
    ASSERT_EQ(ground.owner->bodies.size(), 2u);
    for (dynamics::DynamicsBody* body : ground.owner->bodies)
        EXPECT_EQ(ground.world->getBodies().count(body), 1u) << body->getTargetName();
    ASSERT_EQ(ground.owner->joints.size(), 1u);
    EXPECT_EQ(ground.world->getJoints().count(ground.owner->joints[0]), 1u);
    EXPECT_NE(ground.hinge("swing"), nullptr);
    for (const LogRecorder::Entry& entry : log.at(logging::LEVEL_INFO))
        EXPECT_EQ(entry.message.find("No rigid bodies"), std::string::npos) << entry.message;
}

// A model without bodies, and a file that is not there, answer 1 with the one INFO line naming the path;
// nothing is handed out and the world keeps only its ground.
TEST(BulletColladaTest, LoadModelWithoutRigidBodiesAnswersOneAndSaysSo)
{
    ScratchFolder folder;
    const std::string empty = folder.write("empty.dae", colladaDocument("", node("n", ""), ""));
    for (const std::string& file : {empty, folder.path("missing.dae")})
    {
        SCOPED_TRACE(file);
        FlatGround ground;
        ASSERT_TRUE(ground.world);
        LogRecorder log;
        EXPECT_EQ(int(ground.load(file, lifted(0.0))), 1);
        EXPECT_TRUE(ground.owner->order.empty());
        EXPECT_EQ(ground.world->getBodies().size(), 1u);
        EXPECT_TRUE(ground.world->getJoints().empty());
        const std::vector<LogRecorder::Entry> info = log.at(logging::LEVEL_INFO);
        ASSERT_EQ(info.size(), 1u);
        EXPECT_EQ(info[0].category, "dynamics");
        EXPECT_EQ(info[0].message, "No rigid bodies in model " + file);
    }
}

TEST(BulletColladaTest, TheExcavatorLoadsWithTheMassesAndLimitsOfItsFile)
{
    FlatGround ground;
    ASSERT_TRUE(ground.world);
    ASSERT_EQ(ground.load(modelPath("Excavator"), lifted(0.02)), dynamics::DynamicsWorld::MODEL_LOADED);
    EXPECT_EQ(ground.world->getBodies().size(), 6u) << "five vehicle bodies and the ground";
    EXPECT_EQ(ground.world->getJoints().size(), 4u);

    const std::map<std::string, float> masses = {
        {"hull", 12000.0f}, {"cab", 6000.0f}, {"arm1", 1500.0f}, {"arm2", 800.0f}, {"bucket", 400.0f}};
    for (const auto& [name, mass] : masses)
    {
        dynamics::DynamicsBody* body = ground.owner->body(name);
        ASSERT_NE(body, nullptr) << name;
        EXPECT_FLOAT_EQ(body->getMass(), mass) << name;
    }
    EXPECT_EQ(ground.owner->body("bucket")->getShapeCount(), 6);

    const std::map<std::string, std::pair<double, double>> limits = {{"base_groupConstraint1", {-180, 180}},
                                                                     {"arm1_groupConstraint1", {-35, 25}},
                                                                     {"arm2_groupConstraint1", {-40, 50}},
                                                                     {"bucket_groupConstraint1", {-60, 60}}};
    for (const auto& [name, range] : limits)
    {
        dynamics::DynamicsRevoluteJoint* hinge = ground.hinge(name);
        ASSERT_NE(hinge, nullptr) << name;
        float lower = 0, upper = 0;
        hinge->getAngularLimit(lower, upper);
        EXPECT_NEAR(lower, range.first * degree, 1e-4) << name;
        EXPECT_NEAR(upper, range.second * degree, 1e-4) << name;
        EXPECT_NEAR(hinge->getAngularPosition(), 0.0f, 1e-3) << name << " starts at rest between its limits";
    }
}

// Held as the hinge controllers hold it (motors at speed 0 with a bounded impulse, limits pinned at the
// angle), the excavator stands on flat ground for 10 s: the hull ends within 3 cm of the ground it was
// lifted 2 cm above (contact slop), tilts by less than 1 degree, and no joint strays by 0.01 rad. Then
// the boom, let go and driven by its motor, turns while the other joints keep within 0.01 rad.
TEST(BulletColladaTest, TheExcavatorStandsAndItsBoomMovesAlone)
{
    FlatGround ground;
    ASSERT_TRUE(ground.world);
    ASSERT_EQ(ground.load(modelPath("Excavator"), lifted(0.02)), dynamics::DynamicsWorld::MODEL_LOADED);
    for (dynamics::DynamicsBody* body : ground.owner->bodies)
        body->setEnableDeactivation(false);
    ground.holdHinges(true);
    dynamics::DynamicsBody* hull = ground.owner->body("hull");
    const gmtl::Vec3d start = position(hull);
    ground.run(10.0f);

    const gmtl::Vec3d at = position(hull);
    EXPECT_NEAR(at[2], start[2] - 0.02, 0.03) << "the hull rests on the ground";
    EXPECT_NEAR(at[0], start[0], 0.03);
    EXPECT_NEAR(at[1], start[1], 0.03);
    EXPECT_GT(axis(hull, 2)[2], std::cos(1.0 * degree)) << "the hull stays level";

    const char* const hinges[] = {"base_groupConstraint1", "arm1_groupConstraint1", "arm2_groupConstraint1",
                                  "bucket_groupConstraint1"};
    std::map<std::string, float> rest;
    for (const char* name : hinges)
    {
        rest[name] = ground.hinge(name)->getAngularPosition();
        EXPECT_NEAR(rest[name], 0.0f, 0.01f) << name << " holds";
    }

    ground.release(ground.hinge("arm1_groupConstraint1"), float(-35 * degree), float(25 * degree));
    ground.hinge("arm1_groupConstraint1")->setTargetAngularVelocity(0.15f);
    ground.run(2.0f);
    EXPECT_GT(ground.hinge("arm1_groupConstraint1")->getAngularPosition() - rest["arm1_groupConstraint1"],
              0.2f)
        << "the boom turns";
    for (const char* name : hinges)
    {
        if (std::string(name) == "arm1_groupConstraint1")
            continue;
        EXPECT_NEAR(ground.hinge(name)->getAngularPosition(), rest[name], 0.01f) << name << " stays";
    }
    EXPECT_GT(axis(hull, 2)[2], std::cos(1.0 * degree));
}

// A hinge about the file's Z must turn the turret about the vertical, and the cannon's hinge, about the
// file's -X (its frames turned half a turn about Z), must raise the cannon at negative angles: the axis and
// the sense of the file's limits survive the joint frames.
TEST(BulletColladaTest, TheTankTurretTurnsAboutZAndTheCannonRisesAboutX)
{
    FlatGround ground;
    ASSERT_TRUE(ground.world);
    ASSERT_EQ(ground.load(modelPath("Tank"), lifted(0.02)), dynamics::DynamicsWorld::MODEL_LOADED);
    for (dynamics::DynamicsBody* body : ground.owner->bodies)
        body->setEnableDeactivation(false);
    ground.holdHinges(false);
    float lower = 0, upper = 0;
    ground.hinge("turretConstraint")->getAngularLimit(lower, upper);
    EXPECT_GT(lower, upper) << "the turret turns freely";
    ground.run(1.0f);

    dynamics::DynamicsBody* turret = ground.owner->body("turret");
    dynamics::DynamicsBody* cannon = ground.owner->body("cannon");
    ground.hinge("turretConstraint")->setTargetAngularVelocity(0.5f);
    ground.run(2.0f);
    ground.hinge("turretConstraint")->setTargetAngularVelocity(0.0f);
    // The turret's heading against the hull's is the hinge angle, about 1 rad after 2 s at 0.5 rad/s.
    const gmtl::Vec3d turretForward = axis(turret, 1), hullForward = axis(ground.owner->body("hull"), 1);
    const double turned =
        std::atan2(-turretForward[0], turretForward[1]) - std::atan2(-hullForward[0], hullForward[1]);
    EXPECT_GT(axis(turret, 2)[2], std::cos(1.0 * degree)) << "the turret stays upright";
    EXPECT_NEAR(turned, ground.hinge("turretConstraint")->getAngularPosition(), 0.02) << "it turns about +Z";
    EXPECT_NEAR(turned, 1.0, 0.1);

    const float before = ground.hinge("cannonConstraint")->getAngularPosition();
    ground.hinge("cannonConstraint")->setTargetAngularVelocity(-0.2f);
    ground.run(1.0f);
    const float after = ground.hinge("cannonConstraint")->getAngularPosition();
    EXPECT_NEAR(after - before, -0.2f, 0.05f);
    EXPECT_GT(axis(cannon, 1)[2], std::sin(0.15)) << "a negative angle raises the muzzle";
    ground.run(2.0f);
    EXPECT_GT(ground.hinge("cannonConstraint")->getAngularPosition(), float(-20 * degree - 0.02))
        << "the cannon stops at its lower limit, fully raised";
}

// The tank's drives come from its file: untouched by anything else, its hinges' motors hold them at speed 0
// with the file's strength, and the turret controller's per-frame call (a target speed of 17.5 rad/s at
// half deflection, with the turret's angular damping at 0.5, and the bodies woken) turns the turret
// in that sense. The test ground has no friction, so the hull takes the drive's reaction: it turns back
// a little but stays level and in place.
TEST(BulletColladaTest, TheTankTurretTurnsUnderItsControllerWithTheStrengthOfItsFile)
{
    FlatGround ground;
    ASSERT_TRUE(ground.world);
    ASSERT_EQ(ground.load(modelPath("Tank"), lifted(0.02)), dynamics::DynamicsWorld::MODEL_LOADED);
    dynamics::DynamicsRevoluteJoint* turretHinge = ground.hinge("turretConstraint");
    dynamics::DynamicsRevoluteJoint* cannonHinge = ground.hinge("cannonConstraint");
    EXPECT_FLOAT_EQ(turretHinge->getMaxAngularMotorForce(), 10.0f);
    EXPECT_EQ(turretHinge->getTargetAngularVelocity(), 0.0f);
    EXPECT_FLOAT_EQ(cannonHinge->getMaxAngularMotorForce(), 30.0f);
    ground.run(1.0f);
    EXPECT_NEAR(turretHinge->getAngularPosition(), 0.0f, 0.01f) << "the drive holds the turret";
    EXPECT_NEAR(cannonHinge->getAngularPosition(), 0.0f, 0.02f) << "the drive holds the cannon";

    dynamics::DynamicsBody* hull = ground.owner->body("hull");
    dynamics::DynamicsBody* turret = ground.owner->body("turret");
    const gmtl::Vec3d hullAt = position(hull);
    // The hinge angle wraps at half a turn: add up its steps.
    double turned = 0.0;
    for (int i = 0; i < 120; ++i)
    {
        turret->setDamping(0.0f, 0.5f);
        turretHinge->setTargetAngularVelocity(17.5f);
        turretHinge->activateBodies();
        const double before = turretHinge->getAngularPosition();
        ground.world->stepSimulation(frame);
        turned += std::remainder(turretHinge->getAngularPosition() - before, 2.0 * 3.14159265358979323846);
    }
    EXPECT_GT(turned, 1.0);
    EXPECT_GT(axis(turret, 2)[2], std::cos(1.0 * degree)) << "the turret stays upright";
    EXPECT_GT(axis(hull, 2)[2], std::cos(1.0 * degree)) << "the hull stays level";
    EXPECT_NEAR(position(hull)[0], hullAt[0], 0.05);
    EXPECT_NEAR(position(hull)[1], hullAt[1], 0.05);
}

// Released as the rigid-body and joint components release them (joints, then bodies, nothing else), the
// excavator leaves nothing behind: the bodies take the shapes made for them. The leak checker watches
// this test's process; a second load into the same world finds everything as the first did.
TEST(BulletColladaTest, TheExcavatorLoadsAgainAfterAReleaseOfItsBodiesAndJoints)
{
    FlatGround ground;
    ASSERT_TRUE(ground.world);
    for (int load = 0; load < 2; ++load)
    {
        SCOPED_TRACE(load);
        ASSERT_EQ(ground.load(modelPath("Excavator"), lifted(0.02)), dynamics::DynamicsWorld::MODEL_LOADED);
        EXPECT_EQ(ground.owner->body("bucket")->getShapeCount(), 6);
        EXPECT_EQ(ground.world->getBodies().size(), 6u);
        ground.run(0.1f);
        ground.owner.reset();
        EXPECT_EQ(ground.world->getBodies().size(), 1u) << "only the ground is left";
        EXPECT_TRUE(ground.world->getJoints().empty());
    }
}

// Loaded without a receiver, the excavator stays in the world, which takes it out and deletes it with
// itself (the leak and address checkers watch this).
TEST(BulletColladaTest, AModelLoadedWithoutAReceiverGoesWithTheWorld)
{
    std::unique_ptr<dynamics::DynamicsWorld> world(
        DynamicsApiLoader::createDynamicsWorld("quorvis_dynamics_bullet", 0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(world);
    ASSERT_EQ(world->loadModel(modelPath("Excavator"), lifted(1.0), nullptr),
              dynamics::DynamicsWorld::MODEL_LOADED);
    EXPECT_EQ(world->getBodies().size(), 5u);
    EXPECT_EQ(world->getJoints().size(), 4u);
    for (int i = 0; i < 30; ++i)
        world->stepSimulation(frame);
    world.reset();
}

} // namespace
} // namespace quorvis::dynamics_utils::test
