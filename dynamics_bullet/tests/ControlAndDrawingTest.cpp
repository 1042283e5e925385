// The user-controlled body and the debug-drawing adapter.
#include "dynamics/DynamicsDebugDrawer.h"
#include "dynamics/DynamicsUserControlledBody.h"
#include "dynamics_bullet/BulletDynamicsBody.h"
#include "dynamics_bullet/BulletDynamicsUserControlledBody.h"
#include "dynamics_bullet/tests/Scene.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

namespace quorvis::dynamics_bullet::testing
{
namespace
{

TEST(UserControlledBody, PullsItsBodyToTheTargetAndKeepsItAwake)
{
    Scene scene(gmtl::Vec3d(1000, 0, 0));
    // With gravity off, any movement comes from the control.
    scene.world->setGravity(gmtl::Vec3f(0, 0, 0));
    dynamics::DynamicsBody* body = scene.addBox(gmtl::Vec3f(0.5f, 0.5f, 0.5f), 1.0f, gmtl::Vec3d(1000, 0, 5));
    dynamics::DynamicsUserControlledBody* control = scene.world->createUserControlledBody(body);
    ASSERT_NE(control, nullptr);
    btRigidBody* rigid = dynamic_cast<BulletDynamicsBody*>(body)->getRigidBody();
    // A sleeping body would not follow a new target, so creating the control switches deactivation
    // off.
    EXPECT_EQ(rigid->getActivationState(), DISABLE_DEACTIVATION);
    EXPECT_EQ(scene.world->getWorld()->getNumConstraints(), 1);

    // Held where it was made.
    scene.run(0.5);
    EXPECT_TRUE(gmtl::isEqual(Scene::position(body), gmtl::Vec3d(1000, 0, 5), 1e-4));

    const gmtl::Matrix44d target = gmtl::makeTrans<gmtl::Matrix44d>(gmtl::Vec3d(1001, 0, 5));
    control->setTargetTransform(target);
    // Stepped frame by frame and not with one long run, so that overshooting or drifting away
    // after arrival is caught as well. At five substeps a frame, the first check comes after 35
    // substeps. The target is 1 m away and the tolerance 1 cm.
    for (int frame = 0; frame < 60; ++frame)
    {
        scene.world->stepSimulation(1.0f / 60.0f);
        if (frame >= 6) // within about 30 substeps, and it stays there
        {
            ASSERT_TRUE(gmtl::isEqual(Scene::position(body), gmtl::Vec3d(1001, 0, 5), 0.01))
                << "frame " << frame << ": " << Scene::position(body);
        }
    }
}

TEST(UserControlledBody, MotorSettingsMapOntoTheConstraint)
{
    Scene scene;
    dynamics::DynamicsBody* body = scene.addBox(gmtl::Vec3f(0.5f, 0.5f, 0.5f), 1.0f, gmtl::Vec3d());
    // The static cast relies on the Bullet world making this class of control; the test needs it
    // to reach the constraint.
    auto* control =
        static_cast<BulletDynamicsUserControlledBody*>(scene.world->createUserControlledBody(body));
    btGeneric6DofConstraint* constraint = control->getConstraint();
    control->setTargetLinearVelocity(gmtl::Vec3f(1, 0, 0));
    // The velocity reaches the motor scaled and with its sign turned: 1 becomes -100 here, and 0.5
    // becomes -20 for the angular motor below.
    EXPECT_EQ(constraint->getTranslationalLimitMotor()->m_targetVelocity, btVector3(-100, 0, 0));
    control->setTargetAngularVelocity(gmtl::Vec3f(0, 0, 0.5f));
    EXPECT_FLOAT_EQ(constraint->getRotationalLimitMotor(2)->m_targetVelocity, -20.0f);
    // Three different components go in, yet each axis ends up enabled with the same limit of
    // 10000, so the arguments do not set the strength.
    control->setLinearMotorForce(gmtl::Vec3f(1, 2, 3));
    control->setAngularMotorForce(gmtl::Vec3f(1, 2, 3));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(constraint->getTranslationalLimitMotor()->m_enableMotor[i]);
        EXPECT_FLOAT_EQ(constraint->getTranslationalLimitMotor()->m_maxMotorForce[i], 10000.0f);
        EXPECT_TRUE(constraint->getRotationalLimitMotor(i)->m_enableMotor);
        EXPECT_FLOAT_EQ(constraint->getRotationalLimitMotor(i)->m_maxMotorForce, 10000.0f);
    }
    control->setErp(0.5f);
    control->setCfm(0.01f);
    // Bullet numbers the linear axes 0 to 2 and the angular ones 3 to 5; both settings must reach
    // all six.
    for (int axis = 0; axis < 6; ++axis)
    {
        EXPECT_FLOAT_EQ(constraint->getParam(BT_CONSTRAINT_STOP_ERP, axis), 0.5f);
        EXPECT_FLOAT_EQ(constraint->getParam(BT_CONSTRAINT_STOP_CFM, axis), 0.01f);
    }
}

TEST(UserControlledBody, GoesWithItsBody)
{
    Scene scene;
    scene.bodies.emplace_back(scene.world->createBox(gmtl::Vec3f(1, 1, 1)));
    // Ownership is taken out of the scene so that the test can end the body early. The emptied
    // slot is then dropped, so the scene keeps no null entry.
    std::unique_ptr<dynamics::DynamicsBody> body = std::move(scene.bodies.back());
    scene.bodies.pop_back();
    scene.world->addBody(body.get());
    scene.world->createUserControlledBody(body.get());
    EXPECT_EQ(scene.world->getWorld()->getNumConstraints(), 1);
    // The world gives up the body first, then the body is destroyed. Its constraint must be gone
    // by then, because Bullet would otherwise follow a reference to the dead body in the step
    // below.
    scene.world->removeBody(body.get());
    body.reset();
    EXPECT_EQ(scene.world->getWorld()->getNumConstraints(), 0);
    scene.world->stepSimulation(1.0f / 60.0f);
    EXPECT_EQ(scene.world->createUserControlledBody(nullptr), nullptr);
}

// Counts the lines and contact points it is asked to draw and ignores text and warnings. The mode
// is a plain field, so a test can change it without going through the world.
struct Drawer : dynamics::DynamicsDebugDrawer
{
    void drawLine(const gmtl::Vec3f&, const gmtl::Vec3f&, const gmtl::Vec3f&) override { ++lines; }
    void drawContactPoint(const gmtl::Vec3f&, const gmtl::Vec3f&, float, int, const gmtl::Vec3f&) override
    {
        ++contacts;
    }
    void reportErrorWarning(const char*) override {}
    void draw3dText(const gmtl::Vec3f&, const char*) override {}
    void setDebugMode(int m) override { mode = m; }
    int getDebugMode() override { return mode; }
    int mode = 0;
    int lines = 0;
    int contacts = 0;
};

TEST(DebugDrawing, DrawsWhatTheModeAsksForAndCanBeRemoved)
{
    Scene scene;
    scene.addBox(gmtl::Vec3f(1, 1, 1), 0.0f, gmtl::Vec3d());
    Drawer drawer;
    EXPECT_EQ(scene.world->getDebugDrawer(), nullptr);
    scene.world->setDebugDrawer(&drawer);
    EXPECT_EQ(scene.world->getDebugDrawer(), &drawer);
    // The drawer is attached but its mode is still 0, which shows that the mode is consulted and
    // not just the presence of a drawer.
    scene.world->debugDrawWorld();
    EXPECT_EQ(drawer.lines, 0) << "mode 0 draws nothing";
    drawer.mode = btIDebugDraw::DBG_DrawWireframe;
    scene.world->debugDrawWorld();
    // A box has 12 edges. The check is a lower bound, so additional lines do no harm.
    EXPECT_GE(drawer.lines, 12) << "a box's edges";

    scene.world->setDebugDrawer(nullptr);
    EXPECT_EQ(scene.world->getDebugDrawer(), nullptr);
    // The count is kept rather than reset. Stepping and drawing after the removal must both leave
    // it alone, even though the drawer's own mode still asks for wireframes.
    const int before = drawer.lines;
    scene.run(0.1);
    scene.world->debugDrawWorld();
    EXPECT_EQ(drawer.lines, before);
}

} // namespace
} // namespace quorvis::dynamics_bullet::testing
