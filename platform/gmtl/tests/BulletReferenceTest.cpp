// Pins the Bullet conversions against Bullet's own transforms (single precision).
#include "platform/gmtl/BulletConvert.h"
#include "platform/gmtl/gmtl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// Absolute and applied per element, so it tightens as values grow: floats between 16 and 32 are
// about 1.9e-6 apart, hence a component of that size must match exactly.
constexpr float kTol = 1e-6f;

struct Pose
{
    const char* name;
    // In radians. The axis below need not have unit length: bulletPose() normalizes it, gmtlPose()
    // passes it on as it stands.
    float angle;
    gmtl::Vec3f axis;
    gmtl::Vec3f translation;
};

// Order matters: ConversionsKeepValuesAndState needs entry 1 to differ from the identity. The last
// two have w near zero; at 2.97 the rotation's trace is 1 + 2cos(2.97), about -0.97, which a
// matrix-to-quaternion conversion must handle without dividing by a tiny w.
const std::vector<Pose> kPoses = {
    {"identity", 0.0f, {0, 0, 1}, {0, 0, 0}},
    {"oblique", 0.7f, {1, 2, 3}, {1, -2, 3}},
    {"180 about X", float(M_PI), {1, 0, 0}, {0, 5, 0}},
    {"170 about mostly Z", 2.97f, {-0.2f, 0.3f, 0.95f}, {10, 20, -30}},
};

gmtl::Matrix44f gmtlPose(const Pose& p)
{
    gmtl::Matrix44f m = gmtl::makeRot<gmtl::Matrix44f>(gmtl::AxisAnglef(p.angle, p.axis));
    return gmtl::setTrans(m, p.translation);
}

btTransform bulletPose(const Pose& p)
{
    return btTransform(btQuaternion(gmtl::toBullet(p.axis).normalized(), p.angle),
                       gmtl::toBullet(p.translation));
}

TEST(BulletReference, TransformsAgreeWithBullet)
{
    const btVector3 point(0.5f, -1.5f, 2.0f);
    for (const Pose& p : kPoses)
    {
        const gmtl::Matrix44f g = gmtlPose(p);
        const btTransform b = bulletPose(p);
        const btTransform converted = gmtl::toBullet(g);
        EXPECT_TRUE(gmtl::isEqual(gmtl::fromBullet(converted * point), gmtl::fromBullet(b * point), kTol))
            << p.name;
        // The Point3f wrapper selects the xform() overload that adds the translation; a Vec3f
        // would only be rotated.
        EXPECT_TRUE(gmtl::isEqual(g * gmtl::Point3f(gmtl::fromBullet(point)),
                                  gmtl::Point3f(gmtl::fromBullet(b * point)), kTol))
            << p.name;
        EXPECT_TRUE(gmtl::isEqual(gmtl::fromBullet(b), g, kTol)) << p.name;
        // q and -q are the same rotation, and near 180 degrees either sign may come out, so
        // isEqual() would be too strict.
        EXPECT_TRUE(gmtl::isEquiv(gmtl::fromBullet(b.getRotation()), gmtl::makeRot<gmtl::Quatf>(g), kTol))
            << p.name;
    }
}

TEST(BulletReference, QuaternionsAndProductsAgreeWithBullet)
{
    for (size_t i = 0; i < kPoses.size(); ++i)
    {
        const Pose& a = kPoses[i];
        // Wraps around, so the identity is the left factor at i = 0 and the right factor at i = 3.
        const Pose& b = kPoses[(i + 1) % kPoses.size()];
        const gmtl::Quatf qa = gmtl::makeRot<gmtl::Quatf>(gmtl::AxisAnglef(a.angle, a.axis));
        const gmtl::Quatf qb = gmtl::makeRot<gmtl::Quatf>(gmtl::AxisAnglef(b.angle, b.axis));
        // Bullet composes like we do: q1 * q2 applies q2 first.
        EXPECT_TRUE(gmtl::isEquiv(qa * qb, gmtl::fromBullet(gmtl::toBullet(qa) * gmtl::toBullet(qb)), kTol))
            << a.name << " * " << b.name;
        const btTransform product = bulletPose(a) * bulletPose(b);
        // Wider tolerance because the product's sums round more than a single pose does.
        EXPECT_TRUE(gmtl::isEqual(gmtlPose(a) * gmtlPose(b), gmtl::fromBullet(product), 4 * kTol))
            << a.name << " * " << b.name;
        const gmtl::Vec3f v(1, 2, 3);
        EXPECT_TRUE(
            gmtl::isEqual(qa * v, gmtl::fromBullet(quatRotate(gmtl::toBullet(qa), gmtl::toBullet(v))), kTol));
    }
}

TEST(BulletReference, ConversionsKeepValuesAndState)
{
    EXPECT_EQ(gmtl::fromBullet(btTransform::getIdentity()).mState, gmtl::Matrix44f::IDENTITY);
    EXPECT_EQ(gmtl::fromBullet(bulletPose(kPoses[1])).mState, gmtl::Matrix44f::FULL);
    // Deliberately not unit length (squared length 0.95): exact equality afterwards shows that
    // neither conversion normalizes.
    const gmtl::Quatf q(0.1f, 0.2f, 0.3f, 0.9f);
    EXPECT_EQ(gmtl::fromBullet(gmtl::toBullet(q)), q);
    // All three values are exact in float, so narrowing from double loses nothing.
    EXPECT_EQ(gmtl::fromBullet(gmtl::toBullet(gmtl::Vec3d(1.5, -2, 1e6))), gmtl::Vec3f(1.5f, -2, 1e6f));
    const btTransform t = gmtl::toBullet(gmtl::makeTrans<gmtl::Matrix44d>(gmtl::Vec3d(4, 5, 6)));
    EXPECT_EQ(gmtl::fromBullet(t.getOrigin()), gmtl::Vec3f(4, 5, 6));
    EXPECT_EQ(t.getBasis(), btMatrix3x3::getIdentity());
}

} // namespace
