// Conversions between the math types and OSG's. Both store a transform in the same sixteen positions
// (OSG's row-vector matrix is the transpose of ours), so matrices convert by copying in storage order;
// quaternions are x, y, z, w in both. Note that our A * B is OSG's B * A, for matrices and quaternions.
#pragma once

#include "platform/gmtl/Matrix.h"
#include "platform/gmtl/Point.h"
#include "platform/gmtl/Quat.h"
#include "platform/gmtl/Vec.h"

#include <osg/Matrixd>
#include <osg/Matrixf>
#include <osg/Quat>
#include <osg/Vec2d>
#include <osg/Vec2f>
#include <osg/Vec3d>
#include <osg/Vec3f>
#include <osg/Vec4d>
#include <osg/Vec4f>

namespace gmtl
{

inline osg::Vec2f toOsg(const Vec2f& v)
{
    return osg::Vec2f(v[0], v[1]);
}
inline osg::Vec2d toOsg(const Vec2d& v)
{
    return osg::Vec2d(v[0], v[1]);
}
inline osg::Vec3f toOsg(const Vec3f& v)
{
    return osg::Vec3f(v[0], v[1], v[2]);
}
inline osg::Vec3d toOsg(const Vec3d& v)
{
    return osg::Vec3d(v[0], v[1], v[2]);
}
inline osg::Vec3d toOsg(const Point3d& p)
{
    return osg::Vec3d(p[0], p[1], p[2]);
}
inline osg::Vec4f toOsg(const Vec4f& v)
{
    return osg::Vec4f(v[0], v[1], v[2], v[3]);
}
inline osg::Vec4d toOsg(const Vec4d& v)
{
    return osg::Vec4d(v[0], v[1], v[2], v[3]);
}
inline osg::Quat toOsg(const Quatd& q)
{
    return osg::Quat(q[0], q[1], q[2], q[3]);
}
inline osg::Quat toOsg(const Quatf& q)
{
    return osg::Quat(q[0], q[1], q[2], q[3]);
}
inline osg::Matrixd toOsg(const Matrix44d& m)
{
    return osg::Matrixd(m.getData());
}
inline osg::Matrixf toOsg(const Matrix44f& m)
{
    return osg::Matrixf(m.getData());
}

inline Vec2f fromOsg(const osg::Vec2f& v)
{
    return Vec2f(v.x(), v.y());
}
inline Vec2d fromOsg(const osg::Vec2d& v)
{
    return Vec2d(v.x(), v.y());
}
inline Vec3f fromOsg(const osg::Vec3f& v)
{
    return Vec3f(v.x(), v.y(), v.z());
}
inline Vec3d fromOsg(const osg::Vec3d& v)
{
    return Vec3d(v.x(), v.y(), v.z());
}
inline Vec4f fromOsg(const osg::Vec4f& v)
{
    return Vec4f(v.x(), v.y(), v.z(), v.w());
}
inline Vec4d fromOsg(const osg::Vec4d& v)
{
    return Vec4d(v.x(), v.y(), v.z(), v.w());
}
inline Quatd fromOsg(const osg::Quat& q)
{
    return Quatd(q.x(), q.y(), q.z(), q.w());
}

/// The state is IDENTITY when the values are exactly the identity, else FULL.
inline Matrix44d fromOsg(const osg::Matrixd& m)
{
    Matrix44d result;
    result.set(m.ptr());
    return result;
}
inline Matrix44f fromOsg(const osg::Matrixf& m)
{
    Matrix44f result;
    result.set(m.ptr());
    return result;
}

} // namespace gmtl
