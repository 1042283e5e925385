// Pins the math conventions against OSG's own matrices and quaternions for the same transforms.
#include "platform/gmtl/OsgConvert.h"
#include "platform/gmtl/gmtl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// Absolute, not relative: at the largest translation, 2000, neighbouring doubles are about 2.3e-13
// apart, so only some four steps of rounding are allowed.
constexpr double kTol = 1e-12;

// The angle is in radians. The axis need not have unit length.
struct Pose
{
    const char* name;
    double angle;
    osg::Vec3d axis;
    osg::Vec3d translation;
};

// Rotations whose matrices have the trace positive, or each diagonal element the largest.
const std::vector<Pose> kPoses = {
    {"identity", 0.0, {0, 0, 1}, {0, 0, 0}},
    {"small about oblique axis", 0.3, {1, 2, 3}, {1, -2, 3.5}},
    {"90 about Z", M_PI / 2, {0, 0, 1}, {10, 0, 0}},
    {"180 about X", M_PI, {1, 0, 0}, {0, 5, 0}},
    {"180 about Y", M_PI, {0, 1, 0}, {0, 0, -7}},
    {"180 about Z", M_PI, {0, 0, 1}, {1, 1, 1}},
    {"170 about mostly X", 2.97, {0.9, 0.2, 0.1}, {-3, 4, 5}},
    {"170 about mostly Y", 2.97, {0.1, -0.9, 0.3}, {0.25, 0.5, 0.75}},
    {"170 about mostly Z", 2.97, {-0.2, 0.3, 0.95}, {100, 200, 300}},
    {"negative angle", -1.2, {0.3, -0.4, 0.5}, {-1e3, 2e3, 0.5}},
};

osg::Quat osgRotation(const Pose& p)
{
    // A copy, because normalize() changes the vector in place and the pose is const.
    osg::Vec3d axis = p.axis;
    axis.normalize();
    return osg::Quat(p.angle, axis);
}

// Our transform built only with our own operations.
gmtl::Matrix44d gmtlPose(const Pose& p)
{
    // The axis goes in as written, unnormalised, so gmtl's own normalisation is under test too.
    const gmtl::Quatd q =
        gmtl::makeRot<gmtl::Quatd>(gmtl::AxisAngled(p.angle, p.axis.x(), p.axis.y(), p.axis.z()));
    gmtl::Matrix44d m = gmtl::makeRot<gmtl::Matrix44d>(q);
    // Sets the last column after the rotation is in place, so a point is rotated first and then
    // moved, as in osgPose().
    gmtl::setTrans(m, gmtl::Vec3d(p.translation.x(), p.translation.y(), p.translation.z()));
    return m;
}

// OSG's transform for the same pose: rotate, then translate (row vectors).
osg::Matrixd osgPose(const Pose& p)
{
    return osg::Matrixd::rotate(osgRotation(p)) * osg::Matrixd::translate(p.translation);
}

// Compares raw storage, index by index. gmtl keeps column-vector matrices by column and OSG keeps
// row-vector matrices by row; the two differences cancel, so the same transform is the same 16
// numbers.
void expectSameStorage(const gmtl::Matrix44d& g, const osg::Matrixd& o, const std::string& what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(g.mData[i], o.ptr()[i], kTol) << what << ", element " << i;
}

// isEquiv accepts q and -q alike, since either sign is a valid answer for one rotation.
void expectSameRotation(const gmtl::Quatd& g, const osg::Quat& o, const std::string& what)
{
    const gmtl::Quatd other = gmtl::fromOsg(o);
    EXPECT_TRUE(gmtl::isEquiv(g, other, kTol)) << what << ": " << g << " vs " << other;
}

TEST(OsgReference, StorageAndElementAccessMatchOsg)
{
    const osg::Matrixd t = osg::Matrixd::translate(1, 2, 3);
    gmtl::Matrix44d m = gmtl::makeTrans<gmtl::Matrix44d>(gmtl::Vec3d(1, 2, 3));
    expectSameStorage(m, t, "translation");
    // The translation sits in elements 12 to 14 in both libraries, which is what lets the
    // conversions copy element by element.
    EXPECT_EQ(m.mData[12], 1.0);
    EXPECT_EQ(m.mData[13], 2.0);
    EXPECT_EQ(m.mData[14], 3.0);
    // Our (row, col) is OSG's (col, row).
    const osg::Matrixd r = osgPose(kPoses[1]);
    // This pose turns about an oblique axis and also moves, so its matrix is not symmetric and a
    // missed transpose would show. Equality is exact because conversion does no arithmetic.
    const gmtl::Matrix44d g = gmtl::fromOsg(r);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(g(row, col), r(col, row));
    EXPECT_EQ(gmtl::makeTrans<gmtl::Vec3d>(m), gmtl::Vec3d(1, 2, 3));
}

TEST(OsgReference, PosesMatchOsgAndConvertBothWays)
{
    for (const Pose& p : kPoses)
    {
        const gmtl::Matrix44d g = gmtlPose(p);
        const osg::Matrixd o = osgPose(p);
        // The two matrices are computed independently and need the tolerance; the conversion back,
        // further down, must be exact.
        expectSameStorage(g, o, p.name);
        expectSameStorage(gmtl::fromOsg(o), o, p.name);
        const osg::Matrixd back = gmtl::toOsg(g);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(back.ptr()[i], g.mData[i]) << p.name;
    }
}

TEST(OsgReference, QuaternionFromMatrixAgreesWithOsgInEveryBranch)
{
    for (const Pose& p : kPoses)
    {
        const osg::Matrixd o = osgPose(p);
        // Starts from OSG's matrix, so a fault in gmtl's matrix building can't hide one in the
        // extraction.
        const gmtl::Quatd q = gmtl::makeRot<gmtl::Quatd>(gmtl::fromOsg(o));
        // Checked against OSG's extraction and, next, against the quaternion the pose was made
        // from, which depends on no extraction at all.
        expectSameRotation(q, o.getRotate(), p.name);
        expectSameRotation(q, osgRotation(p), p.name);
        EXPECT_NEAR(gmtl::length(q), 1.0, kTol) << p.name;
        // Back to a matrix: the same rotation part.
        gmtl::Matrix44d again = gmtl::makeRot<gmtl::Matrix44d>(q);
        // A quaternion carries no translation, so it is put back before all 16 elements are
        // compared.
        gmtl::setTrans(again, gmtl::Vec3d(p.translation.x(), p.translation.y(), p.translation.z()));
        expectSameStorage(again, o, p.name);
    }
}

TEST(OsgReference, ProductIsOsgProductInReverseOrder)
{
    for (size_t i = 0; i < kPoses.size(); ++i)
    {
        const Pose& a = kPoses[i];
        // Pairs each pose with the one three places on, wrapping round: with ten poses, index 8
        // meets index 1. The factors always differ, so a swapped order can show.
        const Pose& b = kPoses[(i + 3) % kPoses.size()];
        const std::string what = std::string(a.name) + " * " + b.name;
        // With column vectors a * b applies b first; with OSG's row vectors the factor applied
        // first stands on the left, hence b * a.
        expectSameStorage(gmtlPose(a) * gmtlPose(b), osgPose(b) * osgPose(a), what);

        gmtl::Matrix44d post = gmtlPose(a);
        // Multiplies on the right, giving a * b, whereas preMult() below puts b on the left and
        // gives b * a.
        post *= gmtlPose(b);
        expectSameStorage(post, osgPose(b) * osgPose(a), what + " (*=)");
        gmtl::Matrix44d pre = gmtlPose(a);
        gmtl::preMult(pre, gmtlPose(b));
        expectSameStorage(pre, osgPose(a) * osgPose(b), what + " (preMult)");

        const gmtl::Quatd qa = gmtl::fromOsg(osgRotation(a));
        const gmtl::Quatd qb = gmtl::fromOsg(osgRotation(b));
        expectSameRotation(qa * qb, osgRotation(b) * osgRotation(a), what + " (quaternions)");
        // The quaternion product is the rotation of the matrix product.
        expectSameRotation(qa * qb, (osgPose(b) * osgPose(a)).getRotate(), what + " (as matrices)");
    }
}

TEST(OsgReference, InverseMatchesOsg)
{
    for (const Pose& p : kPoses)
    {
        const gmtl::Matrix44d g = gmtlPose(p);
        expectSameStorage(gmtl::makeInvert(g), osg::Matrixd::inverse(osgPose(p)), p.name);
        gmtl::Matrix44d inPlace = g;
        // Source and destination are one object here, so elements must not be overwritten while
        // they are still needed.
        gmtl::invert(inPlace);
        EXPECT_TRUE(gmtl::isEqual(inPlace * g, gmtl::Matrix44d(), kTol)) << p.name;
    }
    // A general (scaled, sheared, projective) matrix too.
    osg::Matrixd general(2, 0.5, 0, 0.1, 0.3, 3, 0.2, 0, 0, 0.4, 1.5, 0.2, 7, -8, 9, 1);
    // OSG's last column is (0.1, 0, 0.2, 1) and not (0, 0, 0, 1), so a shortcut for rigid or
    // affine matrices would give a wrong inverse.
    expectSameStorage(gmtl::makeInvert(gmtl::fromOsg(general)), osg::Matrixd::inverse(general), "general");
}

TEST(OsgReference, TransformedPointsAndVectorsMatchOsg)
{
    const osg::Vec3d v(0.7, -1.3, 2.9);
    for (const Pose& p : kPoses)
    {
        const gmtl::Matrix44d g = gmtlPose(p);
        const osg::Matrixd o = osgPose(p);
        // A point takes the translation; transform3x3 leaves it out, as a direction must. gmtl
        // chooses between the two by the type, Point3d or Vec3d.
        const osg::Vec3d point = v * o;
        const osg::Vec3d direction = osg::Matrixd::transform3x3(v, o);
        EXPECT_TRUE(gmtl::isEqual(g * gmtl::Point3d(v.x(), v.y(), v.z()),
                                  gmtl::Point3d(point.x(), point.y(), point.z()), kTol))
            << p.name;
        EXPECT_TRUE(gmtl::isEqual(g * gmtl::Vec3d(v.x(), v.y(), v.z()), gmtl::fromOsg(direction), kTol))
            << p.name;
        const osg::Vec3d rotated = osgRotation(p) * v;
        const gmtl::Quatd q = gmtl::fromOsg(osgRotation(p));
        EXPECT_TRUE(gmtl::isEqual(q * gmtl::fromOsg(v), gmtl::fromOsg(rotated), kTol)) << p.name;
    }
}

TEST(OsgReference, XyzEulerIsXThenYThenZAboutMovingAxes)
{
    struct Angles
    {
        double x, y, z;
    };
    // The first three cases mix all axes, so a wrong order shows; the last two turn about one axis
    // and isolate a wrong sign.
    const std::vector<Angles> cases = {
        {0.1, 0.2, 0.3}, {-1.0, 0.5, 2.5}, {3.0, -1.2, -0.4}, {0, 0, 1}, {1, 0, 0}};
    const osg::Vec3d X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    for (const Angles& a : cases)
    {
        // OSG composes its arguments first to last on row vectors, so Z about fixed axes comes first.
        const osg::Quat reference(a.z, Z, a.y, Y, a.x, X);
        // Takes its angles as x, y, z, the reverse of the order in which the OSG reference lists
        // them.
        const gmtl::EulerAngleXYZd euler(a.x, a.y, a.z);
        const std::string what =
            "xyz " + std::to_string(a.x) + " " + std::to_string(a.y) + " " + std::to_string(a.z);
        expectSameRotation(gmtl::makeRot<gmtl::Quatd>(euler), reference, what);
        expectSameStorage(gmtl::makeRot<gmtl::Matrix44d>(euler), osg::Matrixd::rotate(reference), what);
    }
}

TEST(OsgReference, VectorProductsMatchOsg)
{
    const osg::Vec3d a(1.5, -2, 0.25), b(-3, 0.5, 4);
    // Between OSG vectors ^ is the cross product and * the dot product.
    EXPECT_TRUE(gmtl::isEqual(gmtl::cross(gmtl::fromOsg(a), gmtl::fromOsg(b)), gmtl::fromOsg(a ^ b), kTol));
    EXPECT_NEAR(gmtl::dot(gmtl::fromOsg(a), gmtl::fromOsg(b)), a * b, kTol);
    EXPECT_NEAR(gmtl::length(gmtl::fromOsg(a)), a.length(), kTol);
}

} // namespace
