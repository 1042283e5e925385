// Agent placement as math types, with the storage and rotation conventions pinned against OSG's matrices.
#include "agent/AgentNode.h"

#include "platform/gmtl/Generate.h"
#include "platform/gmtl/MatrixOps.h"
#include "platform/gmtl/OsgConvert.h"

#include <gtest/gtest.h>

#include <osg/Group>
#include <osg/MatrixTransform>
#include <osg/PositionAttitudeTransform>

#include <cmath>

using namespace quorvis::agent;

namespace
{

// An absolute limit, about 4500 rounding steps of a double near 1, enough for the few
// trigonometric operations in these tests.
constexpr double tolerance = 1e-12;

void expectSameRotation(const gmtl::Quat<double>& ours, const osg::Quat& theirs)
{
    // q and -q are the same rotation.
    const double sign =
        ours[0] * theirs.x() + ours[1] * theirs.y() + ours[2] * theirs.z() + ours[3] * theirs.w() < 0 ? -1.0
                                                                                                      : 1.0;
    EXPECT_NEAR(ours[0], sign * theirs.x(), tolerance);
    EXPECT_NEAR(ours[1], sign * theirs.y(), tolerance);
    EXPECT_NEAR(ours[2], sign * theirs.z(), tolerance);
    EXPECT_NEAR(ours[3], sign * theirs.w(), tolerance);
}

// Compares the raw storage without transposing. gmtl stores columns for column vectors and OSG
// stores rows for row vectors, so the same transform has the same 16 numbers in both.
void expectMatrixNear(const gmtl::Matrix44d& ours, const osg::Matrixd& theirs)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(ours.getData()[i], theirs.ptr()[i], tolerance) << "element " << i;
}

osg::Matrixd osgMatrixOf(AgentNode& agent)
{
    // Casting to a reference throws for another kind of transform, so the test fails instead of
    // reading through a null pointer.
    return dynamic_cast<osg::MatrixTransform&>(*agent.getOsgTransform()).getMatrix();
}

TEST(AgentPlacement, NewAgentIsAtTheOriginUnrotated)
{
    AgentNode agent("new");
    EXPECT_EQ(agent.getMatrix(), gmtl::Matrix44d());
    EXPECT_EQ(agent.getWorldMatrix(), gmtl::Matrix44d());
    EXPECT_EQ(agent.getPosition(), gmtl::Vec3d(0, 0, 0));
    const gmtl::Quat<double> rotation = agent.getRotation();
    EXPECT_EQ(rotation, gmtl::Quat<double>(0, 0, 0, 1));
}

TEST(AgentPlacement, MatricesAreCopiedInStorageOrderAndRotationsAgreeWithOsg)
{
    struct Case
    {
        const char* what;
        osg::Quat rotation;
    };
    // The trace of a rotation is 1 + 2 cos(angle): 1 for 90 degrees, -1 for 180, about -0.97 for
    // 170 and almost 3 for the tiny turn. The cases thus cover both signs, which extraction of a
    // quaternion from a matrix usually treats separately.
    const Case cases[] = {
        {"90 degrees about z", osg::Quat(M_PI / 2, osg::Vec3d(0, 0, 1))},
        {"180 degrees about x (trace not positive)", osg::Quat(M_PI, osg::Vec3d(1, 0, 0))},
        {"170 degrees about a skew axis", osg::Quat(170.0 * M_PI / 180, osg::Vec3d(1, -2, 0.5))},
        {"tiny turn about y", osg::Quat(1e-4, osg::Vec3d(0, 1, 0))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AgentNode agent;
        agent.setPosition(gmtl::Vec3d(1, 2, 3));
        agent.setRotation(gmtl::fromOsg(c.rotation));
        // OSG multiplies row vectors from the left, so this product rotates first and then
        // translates.
        const osg::Matrixd expected = osg::Matrixd::rotate(c.rotation) * osg::Matrixd::translate(1, 2, 3);
        expectMatrixNear(agent.getMatrix(), expected);
        expectMatrixNear(agent.getMatrix(), osgMatrixOf(agent));
        EXPECT_EQ(osgMatrixOf(agent).getTrans(), osg::Vec3d(1, 2, 3));
        expectSameRotation(agent.getRotation(), osgMatrixOf(agent).getRotate());

        // A point at local (1, 0, 0) lands where OSG's row-vector product puts it.
        const osg::Vec3d osgPoint = osg::Vec3d(1, 0, 0) * expected;
        // With column vectors the point (1, 0, 0) becomes column 0 plus column 3. For 90 degrees
        // about z that is (0, 1, 0) + (1, 2, 3) = (1, 3, 3).
        const gmtl::Matrix44d m = agent.getMatrix();
        EXPECT_NEAR(m(0, 0) + m(0, 3), osgPoint.x(), tolerance);
        EXPECT_NEAR(m(1, 0) + m(1, 3), osgPoint.y(), tolerance);
        EXPECT_NEAR(m(2, 0) + m(2, 3), osgPoint.z(), tolerance);
    }
}

TEST(AgentPlacement, PositionAndRotationReplaceOnlyTheirOwnPart)
{
    AgentNode agent;
    // The components differ by about 14 orders of magnitude and are not exact in binary, so a
    // detour through float would show in the exact comparison.
    const gmtl::Vec3d position(123456.789012345, -0.1, 1e-9);
    agent.setRotation(gmtl::fromOsg(osg::Quat(0.3, osg::Vec3d(0, 0, 1))));
    const gmtl::Quat<double> before = agent.getRotation();
    agent.setPosition(position);
    EXPECT_EQ(agent.getPosition(), position) << "exactly";
    EXPECT_EQ(agent.getRotation(), before);

    gmtl::Matrix44d scaled;
    // set takes its arguments row by row, so 5, 6 and 7 are the translation in the last column,
    // and the scale of 2 is on the diagonal.
    scaled.set(2, 0, 0, 5, 0, 2, 0, 6, 0, 0, 2, 7, 0, 0, 0, 1);
    agent.setMatrix(scaled);
    // Setting even the identity rotation rewrites the whole 3x3 part, which is where the scale
    // was.
    agent.setRotation(gmtl::Quat<double>(0, 0, 0, 1));
    gmtl::Matrix44d expected;
    expected.set(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1);
    EXPECT_EQ(agent.getMatrix(), expected) << "the scale is gone, the translation stays";
}

TEST(AgentPlacement, RotationsGivenReadBackExactlyUntilTheMatrixChanges)
{
    AgentNode agent;
    // This is (1, 2, 3, 4) divided by the square root of 30. Its components are inexact, so
    // deriving it anew from the matrix could change the last digits and break the exact
    // comparison.
    const gmtl::Quat<double> unit(0.18257418583505536, 0.3651483716701107, 0.5477225575051661,
                                  0.7302967433402214);
    agent.setRotation(unit);
    EXPECT_EQ(agent.getRotation(), unit);
    agent.setPosition(gmtl::Vec3d(1, 2, 3));
    EXPECT_EQ(agent.getRotation(), unit) << "moving keeps the rotation part";

    // The length is the square root of 8, so 2 / 2.828 gives the 0.7071 expected in both
    // components.
    agent.setRotation(gmtl::Quat<double>(0, 0, 2, 2));
    const gmtl::Quat<double> halfTurn = agent.getRotation();
    EXPECT_NEAR(halfTurn[2], std::sqrt(0.5), tolerance) << "answered as a unit quaternion";
    EXPECT_NEAR(halfTurn[3], std::sqrt(0.5), tolerance);

    const osg::Quat other(0.7, osg::Vec3d(0, 1, 0));
    // A new matrix must displace the rotation given before, or the old quaternion would be
    // answered here.
    agent.setMatrix(gmtl::fromOsg(osg::Matrixd::rotate(other)));
    expectSameRotation(agent.getRotation(), other);
}

TEST(AgentPlacement, FloatMatrixEqualsTheSameValuesAsDoubles)
{
    // These values are exact in float, so widening them loses nothing and the matrices can be
    // compared with equality. They are in storage order, with the translation in elements 12 to
    // 14.
    const float values[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0.25f, -3.5f, 1e6f, 1};
    gmtl::Matrix44f single;
    single.set(values);
    double doubles[16];
    std::copy(values, values + 16, doubles);
    gmtl::Matrix44d twice;
    twice.set(doubles);

    AgentNode fromFloat, fromDouble;
    fromFloat.setMatrix(single);
    fromDouble.setMatrix(twice);
    EXPECT_EQ(fromFloat.getMatrix(), fromDouble.getMatrix());
}

TEST(AgentPlacement, WorldPlacementComposesTheTransformsAboveTheAgent)
{
    osg::ref_ptr<osg::Group> sceneRoot = new osg::Group;
    AgentNode parent("parent");
    // The parent's transform hangs under a plain group, so the path to the child starts above the
    // topmost agent.
    sceneRoot->addChild(parent.getOsgTransform().get());
    AgentNode* child = parent.addChild("child");
    parent.setPosition(gmtl::Vec3d(1, 0, 0));
    child->setPosition(gmtl::Vec3d(0, 2, 0));
    EXPECT_EQ(child->getWorldPosition(), gmtl::Vec3d(1, 2, 0));

    const osg::Quat turn(M_PI / 2, osg::Vec3d(0, 0, 1));
    parent.setRotation(gmtl::fromOsg(turn));
    // The quarter turn takes the child's offset (0, 2, 0) to (-2, 0, 0); adding the parent's (1,
    // 0, 0) gives (-1, 0, 0).
    const gmtl::Vec3d world = child->getWorldPosition();
    EXPECT_NEAR(world[0], -1.0, tolerance) << "the child's offset turns with its parent";
    EXPECT_NEAR(world[1], 0.0, tolerance);
    // OSG's own product along the path from the scene root serves as the independent reference.
    const osg::Matrixd osgWorld =
        osg::computeLocalToWorld(child->getOsgTransform()->getParentalNodePaths()[0]);
    expectMatrixNear(child->getWorldMatrix(), osgWorld);
    expectSameRotation(child->getWorldRotation(), turn);
}

TEST(AgentPlacement, PositionAttitudeTransformIsReadAndWrittenButNotComposed)
{
    AgentNode parent("parent");
    parent.setPosition(gmtl::Vec3d(10, 0, 0));
    AgentNode* agent = parent.addChild("pat");
    osg::ref_ptr<osg::PositionAttitudeTransform> pat = new osg::PositionAttitudeTransform;
    const osg::Quat attitude(0.5, osg::Vec3d(1, 1, 0));
    pat->setPosition(osg::Vec3d(1, 2, 3));
    pat->setAttitude(attitude);
    // Hung under the parent's transform, so there is an offset of 10 above it. The world matrix
    // checked below still equals the local one.
    parent.getOsgTransform()->addChild(pat.get());
    agent->setOsgTransform(pat);

    EXPECT_EQ(agent->getPosition(), gmtl::Vec3d(1, 2, 3));
    expectSameRotation(agent->getRotation(), attitude);
    EXPECT_EQ(agent->getWorldMatrix(), agent->getMatrix());

    const osg::Quat other(1.2, osg::Vec3d(0, 0, 1));
    // The matrix is taken apart into the position and the attitude, which this kind of transform
    // stores separately.
    agent->setMatrix(gmtl::fromOsg(osg::Matrixd::rotate(other) * osg::Matrixd::translate(4, 5, 6)));
    EXPECT_EQ(pat->getPosition(), osg::Vec3d(4, 5, 6));
    expectSameRotation(gmtl::fromOsg(pat->getAttitude()), other);
}

TEST(AgentPlacement, OtherTransformKindsReadAsIdentityAndIgnoreWrites)
{
    AgentNode agent;
    // A plain osg::Transform has no matrix to read or write, so the position set next has no
    // effect and both matrices stay identity.
    agent.setOsgTransform(new osg::Transform);
    agent.setPosition(gmtl::Vec3d(1, 2, 3));
    EXPECT_EQ(agent.getMatrix(), gmtl::Matrix44d());
    EXPECT_EQ(agent.getWorldMatrix(), gmtl::Matrix44d());
}

TEST(AgentPlacement, VelocityIsStoredOnly)
{
    AgentNode agent;
    agent.setVelocity(gmtl::Vec3f(1.5f, -2, 0));
    EXPECT_EQ(agent.getVelocity(), gmtl::Vec3f(1.5f, -2, 0));
    // Setting a velocity must not move the agent.
    EXPECT_EQ(agent.getPosition(), gmtl::Vec3d(0, 0, 0));
}

} // namespace
