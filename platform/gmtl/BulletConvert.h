// Conversions between the math types and Bullet's (single precision, as the system's Bullet is built).
// Doubles narrow to floats on the way in; positions relative to a world origin are the caller's affair.
#pragma once

#include "platform/gmtl/Generate.h"
#include "platform/gmtl/Matrix.h"
#include "platform/gmtl/Quat.h"
#include "platform/gmtl/Vec.h"
#include "platform/gmtl/VecBase.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

namespace gmtl
{

template <typename T> btVector3 toBullet(const VecBase<T, 3>& v)
{
    return btVector3(btScalar(v[0]), btScalar(v[1]), btScalar(v[2]));
}

template <typename T> btQuaternion toBullet(const Quat<T>& q)
{
    return btQuaternion(btScalar(q[0]), btScalar(q[1]), btScalar(q[2]), btScalar(q[3]));
}

/// The upper-left 3x3 part becomes the basis as it stands (not re-orthonormalised) and elements 12, 13
/// and 14 the origin; the last row is dropped.
template <typename T> btTransform toBullet(const Matrix<T, 4, 4>& m)
{
    const btMatrix3x3 basis(btScalar(m(0, 0)), btScalar(m(0, 1)), btScalar(m(0, 2)), //
                            btScalar(m(1, 0)), btScalar(m(1, 1)), btScalar(m(1, 2)), //
                            btScalar(m(2, 0)), btScalar(m(2, 1)), btScalar(m(2, 2)));
    return btTransform(basis, btVector3(btScalar(m(0, 3)), btScalar(m(1, 3)), btScalar(m(2, 3))));
}

/// A rigid transform: the rotation part taken through a quaternion (any scale is dropped) and elements
/// 12, 13 and 14 as the origin.
template <typename T> btTransform toBulletRigid(const Matrix<T, 4, 4>& m)
{
    return btTransform(toBullet(makeRot<Quat<T>>(m)), toBullet(makeTrans<Vec<T, 3>>(m)));
}

inline Vec3f fromBullet(const btVector3& v)
{
    return Vec3f(v.x(), v.y(), v.z());
}

inline Quatf fromBullet(const btQuaternion& q)
{
    return Quatf(q.x(), q.y(), q.z(), q.w());
}

/// An affine matrix with the basis and origin of t; the state is IDENTITY when t is exactly the
/// identity, else FULL.
inline Matrix44f fromBullet(const btTransform& t)
{
    const btMatrix3x3& b = t.getBasis();
    const btVector3& o = t.getOrigin();
    Matrix44f result;
    result.set(b[0][0], b[0][1], b[0][2], o.x(), //
               b[1][0], b[1][1], b[1][2], o.y(), //
               b[2][0], b[2][1], b[2][2], o.z(), //
               0.0f, 0.0f, 0.0f, 1.0f);
    return result;
}

} // namespace gmtl
