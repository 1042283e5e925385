// Points and directions between a body's frame and the world, for the tracked vehicle.
#pragma once

#include "platform/gmtl/Matrix.h"
#include "platform/gmtl/Vec.h"

#include <osg/Vec3>

namespace quorvis
{
namespace components
{

// Adds the translation in column 3, so a body's transform takes a point to the world and its
// inverse takes it back.
inline gmtl::Vec3d transformPoint(const gmtl::Matrix44d& m, const gmtl::Vec3d& p)
{
    gmtl::Vec3d out;
    for (unsigned r = 0; r < 3; ++r)
        out[r] = m(r, 0) * p[0] + m(r, 1) * p[1] + m(r, 2) * p[2] + m(r, 3);
    return out;
}

// Leaves out the translation, so a direction or force turns with the body wherever it stands.
inline gmtl::Vec3d rotate(const gmtl::Matrix44d& m, const gmtl::Vec3d& v)
{
    gmtl::Vec3d out;
    for (unsigned r = 0; r < 3; ++r)
        out[r] = m(r, 0) * v[0] + m(r, 1) * v[1] + m(r, 2) * v[2];
    return out;
}

inline gmtl::Vec3d translationOf(const gmtl::Matrix44d& m)
{
    return gmtl::Vec3d(m(0, 3), m(1, 3), m(2, 3));
}

inline gmtl::Vec3d toDouble(const gmtl::Vec3f& v)
{
    return gmtl::Vec3d(v[0], v[1], v[2]);
}

// Loses precision on large world coordinates, so subtract positions while they are still double.
inline gmtl::Vec3f toFloat(const gmtl::Vec3d& v)
{
    return gmtl::Vec3f(float(v[0]), float(v[1]), float(v[2]));
}

inline osg::Vec3 toOsg(const gmtl::Vec3f& v)
{
    return osg::Vec3(v[0], v[1], v[2]);
}

} // namespace components
} // namespace quorvis
