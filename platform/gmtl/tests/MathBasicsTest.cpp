// Behaviour of the math types that needs no outside reference: state flag, degenerate inputs, round trips.
#include "platform/gmtl/gmtl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace
{

using M = gmtl::Matrix44d;

TEST(MathBasics, NewObjectsAreIdentityOrZero)
{
    // Const, so the element reads below pick the const operator(), not the one that can write and
    // so changes the state.
    const M m;
    EXPECT_EQ(m.mState, M::IDENTITY);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m(r, c), r == c ? 1.0 : 0.0);
    const gmtl::Quatd q;
    // The scalar part comes last, at index Wi, so no rotation is (0, 0, 0, 1) and not all zeros.
    EXPECT_EQ(q, gmtl::Quatd(0, 0, 0, 1));
    EXPECT_EQ(q[gmtl::Quatd::Wi], 1.0);
    EXPECT_EQ(gmtl::Vec3d(), gmtl::Vec3d(0, 0, 0));
    EXPECT_EQ(gmtl::Point3d(), gmtl::Point3d(0, 0, 0));
}

TEST(MathBasics, StateFollowsWhatIsKnownAboutTheMatrix)
{
    const M identity;
    const M trans = gmtl::makeTrans<M>(gmtl::Vec3d(1, 2, 3));
    // A quarter turn about Z: sin 45° and cos 45° are both sqrt(0.5).
    const M rot = gmtl::makeRot<M>(gmtl::Quatd(0, 0, std::sqrt(0.5), std::sqrt(0.5)));
    EXPECT_EQ(trans.mState, M::TRANS);
    EXPECT_EQ(rot.mState, M::ORTHOGONAL);
    EXPECT_EQ((identity * identity).mState, M::IDENTITY);
    EXPECT_EQ((identity * trans).mState, M::TRANS);
    EXPECT_EQ((rot * identity).mState, M::ORTHOGONAL);
    // States are bit flags: a product of a translation and a rotation carries both bits, while an
    // identity factor adds none.
    EXPECT_EQ((trans * rot).mState, M::TRANS | M::ORTHOGONAL);

    // A write through operator() could be anything, even on an identity.
    M written;
    written(0, 3) = 5.0;
    EXPECT_EQ(written.mState, M::FULL);
    // FULL absorbs what the other factor knows; a product can claim no more than its least known
    // factor.
    EXPECT_EQ((written * trans).mState, M::FULL);

    // Bulk setters classify the values.
    M fromValues;
    const double identityValues[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    fromValues.set(identityValues);
    EXPECT_EQ(fromValues.mState, M::IDENTITY);
    // Arguments run row by row, so the 4 is at row 0, column 3. The values form a plain
    // translation, yet the state is FULL: claiming less than is true costs only speed, claiming
    // more would give wrong products.
    fromValues.set(1, 0, 0, 4, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_EQ(fromValues.mState, M::FULL);
    // Storage runs column by column: column 3, row 0 is index 3 * 4 + 0 = 12.
    EXPECT_EQ(fromValues.mData[12], 4.0);

    // Converting precision keeps the state.
    EXPECT_EQ(gmtl::Matrix44f(trans).mState, M::TRANS);
    EXPECT_EQ(gmtl::Matrix44f(identity).mState, M::IDENTITY);
}

TEST(MathBasics, SingularInverseIsReportedAndLeavesValues)
{
    M singular;
    // Row 1 is twice row 0, so the determinant is 0 and no inverse exists.
    singular.set(1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    M result = gmtl::makeTrans<M>(gmtl::Vec3d(9, 9, 9));
    // The copy is taken before the call, as invert() writes its error mark into the same object
    // that must keep its old elements.
    const M before = result;
    gmtl::invert(result, singular);
    EXPECT_TRUE(result.isError());
    EXPECT_EQ(result, before);
    EXPECT_FALSE(gmtl::makeInvert(gmtl::makeTrans<M>(gmtl::Vec3d(1, 0, 0))).isError());
}

TEST(MathBasics, QuaternionsOfKnownRotations)
{
    // Both sin 45° and cos 45°. A quaternion holds half the angle, so 90° about Z is (0, 0, h, h)
    // and 180° is the axis itself with w = 0.
    const double h = std::sqrt(0.5);
    struct Case
    {
        const char* name;
        gmtl::AxisAngled rotation;
        gmtl::Quatd expected;
    };
    // The half turns have w = 0, so a matrix conversion that divides by w would fail on them. The
    // last case has an axis of length 4, which must not scale the result.
    const std::vector<Case> cases = {
        {"90 about Z", {M_PI / 2, 0, 0, 1}, {0, 0, h, h}},
        {"180 about X", {M_PI, 1, 0, 0}, {1, 0, 0, 0}},
        {"180 about Y", {M_PI, 0, 1, 0}, {0, 1, 0, 0}},
        {"180 about Z", {M_PI, 0, 0, 1}, {0, 0, 1, 0}},
        {"-90 about X, unnormalised axis", {-M_PI / 2, 4, 0, 0}, {-h, 0, 0, h}},
    };
    for (const Case& c : cases)
    {
        const gmtl::Quatd fromAxis = gmtl::makeRot<gmtl::Quatd>(c.rotation);
        // A tolerance is needed even for the half turns: cos(M_PI / 2) is about 6e-17 in double,
        // not 0.
        EXPECT_TRUE(gmtl::isEqual(fromAxis, c.expected, 1e-15)) << c.name << ": " << fromAxis;
        const gmtl::Quatd fromMatrix = gmtl::makeRot<gmtl::Quatd>(gmtl::makeRot<M>(c.rotation));
        // isEquiv and not isEqual: q and -q are the same rotation, and a matrix can't tell which
        // of them it came from.
        EXPECT_TRUE(gmtl::isEquiv(fromMatrix, c.expected, 1e-15)) << c.name << ": " << fromMatrix;
    }
    // A zero axis is no rotation rather than NaNs.
    EXPECT_EQ(gmtl::makeRot<gmtl::Quatd>(gmtl::AxisAngled(1.0, 0, 0, 0)), gmtl::Quatd());
}

TEST(MathBasics, SetRotReplacesOnlyTheRotationPart)
{
    M scaled;
    // Uniform scale 2 with translation (1, 2, 3), so both a leftover scale and a lost translation
    // would show.
    scaled.set(2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1);
    const gmtl::Quatd q = gmtl::makeRot<gmtl::Quatd>(gmtl::AxisAngled(0.5, 0, 1, 0));
    gmtl::setRot(scaled, q);
    EXPECT_TRUE(gmtl::isEqual(gmtl::makeRot<gmtl::Quatd>(scaled), q, 1e-15));
    EXPECT_EQ(gmtl::makeTrans<gmtl::Vec3d>(scaled), gmtl::Vec3d(1, 2, 3));
    // Each column of the rotation part must have length 1; before setRot() it was 2.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(gmtl::length(gmtl::Vec3d(scaled(0, c), scaled(1, c), scaled(2, c))), 1.0, 1e-15);
    // A non-unit quaternion gives the rotation of its normalised form.
    gmtl::Quatd doubled(q[0] * 2, q[1] * 2, q[2] * 2, q[3] * 2);
    EXPECT_TRUE(gmtl::isEqual(gmtl::makeRot<M>(doubled), gmtl::makeRot<M>(q), 1e-15));
}

TEST(MathBasics, EulerAnglesRoundTripIncludingGimbalLock)
{
    // Each y lies within ±π/2 and the two locked cases have z = 0, so the very same angles must
    // come back, not just another triple for the same rotation.
    const std::vector<gmtl::EulerAngleXYZd> cases = {
        {0.1, 0.2, 0.3}, {-2.0, 1.0, 3.0}, {0.4, -1.5, -0.7}, {0.3, M_PI / 2, 0.0}, {0.3, -M_PI / 2, 0.0}};
    for (const auto& e : cases)
    {
        const M m = gmtl::makeRot<M>(e);
        const auto back = gmtl::makeRot<gmtl::EulerAngleXYZd>(m);
        EXPECT_TRUE(gmtl::isEqual(gmtl::makeRot<M>(back), m, 1e-12)) << e << " -> " << back;
        EXPECT_NEAR(back[0], e[0], 1e-9) << e;
        EXPECT_NEAR(back[1], e[1], 1e-9) << e;
        EXPECT_NEAR(back[2], e[2], 1e-9) << e;
    }
    // At gimbal lock the rotation about the shared axis is carried by x.
    const M locked = gmtl::makeRot<M>(gmtl::EulerAngleXYZd(0.2, M_PI / 2, 0.5));
    // With y at π/2, x and z turn about one axis and only their sum counts: 0.2 and 0.5 come back
    // as x = 0.7, z = 0. The angles differ from the input, so the matrices are compared.
    const auto lockedBack = gmtl::makeRot<gmtl::EulerAngleXYZd>(locked);
    EXPECT_NEAR(lockedBack[2], 0.0, 1e-12);
    EXPECT_TRUE(gmtl::isEqual(gmtl::makeRot<M>(lockedBack), locked, 1e-9));
}

TEST(MathBasics, VectorOperations)
{
    gmtl::Vec3d v(3, 0, 4);
    EXPECT_EQ(gmtl::length(v), 5.0);
    EXPECT_EQ(gmtl::lengthSquared(v), 25.0);
    // Normalises in place and returns the length from before, so the length checks have to come
    // first.
    EXPECT_EQ(gmtl::normalize(v), 5.0);
    EXPECT_EQ(v, gmtl::Vec3d(0.6, 0, 0.8));
    EXPECT_TRUE(gmtl::isNormalized(v));

    gmtl::Vec3f zero;
    // A zero vector has no direction: the returned length is 0 and the elements stay 0, not NaN.
    EXPECT_EQ(gmtl::normalize(zero), 0.0f);
    EXPECT_EQ(zero, gmtl::Vec3f(0, 0, 0));

    EXPECT_EQ(gmtl::cross(gmtl::Vec3d(1, 0, 0), gmtl::Vec3d(0, 1, 0)), gmtl::Vec3d(0, 0, 1));
    EXPECT_EQ(gmtl::dot(gmtl::Vec2i(2, 3), gmtl::Vec2i(4, -1)), 5);

    // Points and vectors mix; results convert back to either.
    const gmtl::Point3d p(1, 2, 3);
    const gmtl::Point3d moved = p + gmtl::Vec3d(0, 0, 5);
    const gmtl::Vec3d offset = moved - p;
    EXPECT_EQ(moved, gmtl::Point3d(1, 2, 8));
    EXPECT_EQ(offset, gmtl::Vec3d(0, 0, 5));
    // The explicit Vec3d settles which type the result of the arithmetic becomes before it is
    // compared.
    EXPECT_EQ(gmtl::Vec3d(offset * 2), gmtl::Vec3d(0, 0, 10));
    EXPECT_EQ(gmtl::Vec3d(2 * offset / 4), gmtl::Vec3d(0, 0, 2.5));
    EXPECT_EQ(gmtl::Vec3d(-offset), gmtl::Vec3d(0, 0, -5));
}

TEST(MathBasics, PrecisionConversionsAreElementWise)
{
    const gmtl::Vec3d d(0.1, -2.5, 1e10);
    const gmtl::Vec3f f(d);
    EXPECT_EQ(f, gmtl::Vec3f(0.1f, -2.5f, 1e10f));
    // -2.5 is exact in float and survives the round trip; 0.1 would not.
    EXPECT_EQ(gmtl::Vec3d(f)[1], -2.5);
    const gmtl::Quatd q(0.1, 0.2, 0.3, 0.4);
    // This quaternion has length of about 0.55, so the check also shows that conversion does not
    // normalise.
    EXPECT_EQ(gmtl::Quatf(q), gmtl::Quatf(0.1f, 0.2f, 0.3f, 0.4f));
    M m = gmtl::makeTrans<M>(gmtl::Vec3d(0.1, 0.2, 0.3));
    const gmtl::Matrix44f mf(m);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(mf.mData[i], static_cast<float>(m.mData[i]));
    // Widening can't bring back the digits lost in float, so the expected value is 0.1f and not
    // 0.1.
    EXPECT_EQ(gmtl::Matrix44d(mf).mData[12], static_cast<double>(0.1f));
}

TEST(MathBasics, QuaternionInverseAndConjugate)
{
    const gmtl::Quatd q = gmtl::makeRot<gmtl::Quatd>(gmtl::AxisAngled(1.1, 1, -2, 0.5));
    EXPECT_TRUE(gmtl::isEqual(q * gmtl::makeInvert(q), gmtl::Quatd(), 1e-15));
    // Holds only because q has unit length; makeRot() normalised the axis (1, -2, 0.5).
    EXPECT_TRUE(gmtl::isEqual(gmtl::makeConj(q), gmtl::makeInvert(q), 1e-15));
    const gmtl::Quatd twice(q[0] * 2, q[1] * 2, q[2] * 2, q[3] * 2);
    // At length 2 the conjugate alone would give a product of 4, so the inverse has to divide by
    // the squared length.
    EXPECT_TRUE(gmtl::isEqual(twice * gmtl::makeInvert(twice), gmtl::Quatd(), 1e-15));
    gmtl::Quatd zero(0, 0, 0, 0);
    // A zero quaternion has no inverse and comes back as it was, with no division by its length.
    EXPECT_EQ(gmtl::invert(zero), gmtl::Quatd(0, 0, 0, 0));
    // Rotating a vector by q and back.
    const gmtl::Vec3d v(1, 2, 3);
    EXPECT_TRUE(gmtl::isEqual(gmtl::makeInvert(q) * (q * v), v, 1e-14));
}

TEST(MathBasics, StreamOutput)
{
    std::ostringstream out;
    out << gmtl::Vec3d(1, 2.5, -3) << ' ' << gmtl::Quatd() << '\n'
        << gmtl::makeTrans<M>(gmtl::Vec3d(7, 8, 9));
    // Rows are printed as in written maths, with the translation in the right-hand column,
    // although storage keeps it in elements 12 to 14.
    EXPECT_EQ(out.str(), "(1, 2.5, -3) (0, 0, 0, 1)\n| 1 0 0 7 |\n| 0 1 0 8 |\n| 0 0 1 9 |\n| 0 0 0 1 |\n");
}

} // namespace
