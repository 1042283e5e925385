/*
 * Checks how a ColladaConstraint is turned into a joint plan and how the plan then sets up a
 * joint. The constructor derives the joint type, the spring flag, the free axis and the turned
 * frames from the constraint, so its fields have to be filled in before the plan is built.
 * configure() then writes the limits and springs to a joint. Fake joints record those writes under
 * the property names, which lets the tests read them back without a physics engine.
 */
#include "platform/collada/ColladaJointPlan.h"

#include "dynamics/testing/FakeDynamicsJoints.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/MatrixOps.h"
#include "platform/gmtl/Xforms.h"

#include <gtest/gtest.h>

namespace quorvis::dynamics_utils::test
{
namespace
{

using dynamics::DynamicsJointType;

constexpr float tolerance = 1e-5f;
constexpr float free_ = 1.0f; // lower 1 and upper -1: a free axis
constexpr float halfPi = 1.57079632679489661923f;

// Compares within a tolerance because the frames pass through float rotations, which do not give
// exact zeros and ones.
void expectNear(const gmtl::Vec3f& actual, const gmtl::Vec3f& expected)
{
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// Columns 0 to 2 are the frame's X, Y and Z axes and column 3 is its origin, both seen from the
// body; the bottom row is dropped.
gmtl::Vec3f column(const gmtl::Matrix44f& m, unsigned c)
{
    return gmtl::Vec3f(m(0, c), m(1, c), m(2, c));
}

// One table row: the limits and angular stiffness that go in, and the plan fields that must come
// out. A freeAxis of -1 goes with D6, where no single axis is picked out.
struct Case
{
    const char* label;
    gmtl::Vec3f linearLower, linearUpper, angularLower, angularUpper;
    float stiffness;
    DynamicsJointType::Enum type;
    bool spring;
    int freeAxis;
};

TEST(ColladaJointPlanTest, ChoosesTheJointKindFromTheAxesThatMove)
{
    // A default vector is all zeros, and limits of zero on both sides lock an axis.
    const gmtl::Vec3f zero;
    // One moving axis gives a revolute or prismatic joint; none, or more than one, gives D6. An
    // angle held at 0.5 on both sides has no range but still counts as the moving axis, since zero
    // limits would lose the offset. Stiffness 5 turns the same limits as "hinge on X" into a D6
    // with a spring.
    const Case cases[] = {
        {"all locked", zero, zero, zero, zero, 0, DynamicsJointType::D6, false, -1},
        {"hinge on X", zero, zero, {-1, 0, 0}, {1, 0, 0}, 0, DynamicsJointType::REVOLUTE, false, 0},
        {"free hinge on Y", zero, zero, {0, free_, 0}, {0, -1, 0}, 0, DynamicsJointType::REVOLUTE, false, 1},
        {"hinge on Z", zero, zero, {0, 0, -2}, {0, 0, 2}, 0, DynamicsJointType::REVOLUTE, false, 2},
        {"slider on Y", {0, -1, 0}, {0, 1, 0}, zero, zero, 0, DynamicsJointType::PRISMATIC, false, 1},
        {"two angles", zero, zero, {-1, -1, 0}, {1, 1, 0}, 0, DynamicsJointType::D6, false, -1},
        {"slide and turn", {-1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {1, 0, 0}, 0, DynamicsJointType::D6, false, -1},
        {"angle locked off zero",
         zero,
         zero,
         {0.5f, 0, 0},
         {0.5f, 0, 0},
         0,
         DynamicsJointType::REVOLUTE,
         false,
         0},
        {"sprung hinge", zero, zero, {-1, 0, 0}, {1, 0, 0}, 5, DynamicsJointType::D6, true, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ColladaConstraint constraint;
        constraint.linearLower = c.linearLower;
        constraint.linearUpper = c.linearUpper;
        constraint.angularLower = c.angularLower;
        constraint.angularUpper = c.angularUpper;
        constraint.angularStiffness = c.stiffness;
        const ColladaJointPlan plan(constraint);
        EXPECT_EQ(plan.type, c.type);
        EXPECT_EQ(plan.spring, c.spring);
        EXPECT_EQ(plan.freeAxis, c.freeAxis);
    }
}

// Revolute and prismatic joints move about X of their frames, and the world turns a hinge's frames by
// +90 degrees about Y so that its engine axis (Z) lies on that X: the constraint's free axis must end up
// on both, in each body's frame, with the attachment points kept.
TEST(ColladaJointPlanTest, TurnsFramesSoThatTheFreeAxisIsTheJointAxis)
{
    // Stands in for the world's own turn. A quarter turn about Y carries (0, 0, 1) to (1, 0, 0),
    // so column 2 of the product is column 0 of the frame before it.
    gmtl::Matrix44f hingeTurn;
    gmtl::setRot(hingeTurn, gmtl::AxisAnglef(halfPi, 0.0f, 1.0f, 0.0f));
    for (int axis = 0; axis < 3; ++axis)
        for (const bool revolute : {true, false})
        {
            SCOPED_TRACE(std::string(revolute ? "revolute on axis " : "prismatic on axis ") +
                         std::to_string(axis));
            ColladaConstraint constraint;
            // Frame A is rotated and shifted while B is only shifted, so mixing up the two frames,
            // or turning about the body's axes instead of the frame's, shows in the columns.
            gmtl::setRot(constraint.frameA, gmtl::AxisAnglef(0.6f, 1.0f, 2.0f, 3.0f));
            gmtl::setTrans(constraint.frameA, gmtl::Vec3f(1, 2, 3));
            gmtl::setTrans(constraint.frameB, gmtl::Vec3f(0, 0, -1));
            // Limits go to one axis of one kind; the rest stay locked at zero, which is what makes
            // the plan choose a single free axis.
            gmtl::Vec3f& lower = revolute ? constraint.angularLower : constraint.linearLower;
            gmtl::Vec3f& upper = revolute ? constraint.angularUpper : constraint.linearUpper;
            lower[unsigned(axis)] = -0.5f;
            upper[unsigned(axis)] = 0.5f;

            const ColladaJointPlan plan(constraint);
            ASSERT_EQ(plan.freeAxis, axis);
            for (const auto& [given, turned] :
                 {std::pair{constraint.frameA, plan.frameA}, std::pair{constraint.frameB, plan.frameB}})
            {
                expectNear(column(turned, 0), column(given, unsigned(axis)));
                expectNear(column(turned, 3), column(given, 3));
                if (revolute)
                    expectNear(column(turned * hingeTurn, 2), column(given, unsigned(axis)));
            }
        }
}

TEST(ColladaJointPlanTest, GivesEachKindItsLimitsAndSprings)
{
    ColladaConstraint hinge;
    // The two limits differ in size as well as sign, so swapped or mirrored values are caught.
    hinge.angularLower = gmtl::Vec3f(0, 0, -0.25f);
    hinge.angularUpper = gmtl::Vec3f(0, 0, 0.75f);
    dynamics::testing::FakeRevoluteJoint revolute;
    ColladaJointPlan(hinge).configure(revolute);
    EXPECT_FLOAT_EQ(revolute.floats["AngularLimitLower"], -0.25f);
    EXPECT_FLOAT_EQ(revolute.floats["AngularLimitUpper"], 0.75f);

    ColladaConstraint freeHinge;
    // Lower 1 above upper -1 marks X as free. The plan must still choose a hinge but pass no
    // limits on, because 1 and -1 are a marker and not angles.
    freeHinge.angularLower = gmtl::Vec3f(free_, 0, 0);
    freeHinge.angularUpper = gmtl::Vec3f(-1, 0, 0);
    dynamics::testing::FakeRevoluteJoint turning;
    ColladaJointPlan(freeHinge).configure(turning);
    EXPECT_TRUE(turning.calls.empty()) << "a free hinge keeps the joint's own, unlimited, range";

    ColladaConstraint slider;
    slider.linearLower = gmtl::Vec3f(0, -2, 0);
    slider.linearUpper = gmtl::Vec3f(0, 3, 0);
    dynamics::testing::FakePrismaticJoint prismatic;
    ColladaJointPlan(slider).configure(prismatic);
    EXPECT_FLOAT_EQ(prismatic.floats["LinearLimitLower"], -2.0f);
    EXPECT_FLOAT_EQ(prismatic.floats["LinearLimitUpper"], 3.0f);

    ColladaConstraint sprung;
    sprung.linearLower = gmtl::Vec3f(-1, 0, 0);
    sprung.linearUpper = gmtl::Vec3f(1, 0, 0);
    sprung.angularLower = gmtl::Vec3f(0, -0.5f, 0);
    sprung.angularUpper = gmtl::Vec3f(0, 0.5f, 0);
    sprung.linearStiffness = 100;
    sprung.linearDamping = 3;
    sprung.linearTarget = 0.2f;
    sprung.angularStiffness = 7;
    sprung.angularTarget = 0.1f;
    const ColladaJointPlan springPlan(sprung);
    dynamics::testing::FakeD6Joint d6;
    // Set by hand to match the plan, because this joint does not come from createJoint, which is
    // given the spring flag.
    d6.spring = true;
    springPlan.configure(d6);
    EXPECT_EQ(d6.vectors["LinearLimitLower"], sprung.linearLower);
    EXPECT_EQ(d6.vectors["AngularLimitUpper"], sprung.angularUpper);
    // The constraint holds one number for three axes, so stiffness 100 is spread to (100, 100,
    // 100); damping and equilibrium are spread the same way.
    EXPECT_EQ(d6.vectors["TranslationalSpringStiffness"], gmtl::Vec3f(100, 100, 100));
    EXPECT_EQ(d6.vectors["TranslationalSpringDamping"], gmtl::Vec3f(3, 3, 3));
    EXPECT_EQ(d6.vectors["TranslationalSpringEquilibrium"], gmtl::Vec3f(0.2f, 0.2f, 0.2f));
    EXPECT_EQ(d6.vectors["RotationalSpringStiffness"], gmtl::Vec3f(7, 7, 7));
    EXPECT_EQ(d6.vectors["RotationalSpringEquilibrium"], gmtl::Vec3f(0.1f, 0.1f, 0.1f));

    // Damping and targets stay set here, which shows that stiffness alone decides whether there is
    // a spring. The plan is built again because it takes its values from the constraint at
    // construction.
    sprung.linearStiffness = sprung.angularStiffness = 0;
    dynamics::testing::FakeD6Joint plain;
    ColladaJointPlan(sprung).configure(plain);
    // count() is used because reading with [] would add the missing entry.
    EXPECT_EQ(plain.vectors.count("TranslationalSpringStiffness"), 0u) << "no spring without stiffness";
    EXPECT_EQ(plain.vectors["LinearLimitUpper"], sprung.linearUpper);
}

} // namespace
} // namespace quorvis::dynamics_utils::test
