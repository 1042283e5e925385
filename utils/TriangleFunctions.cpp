/*
 * Relates a point to a triangle in two independent ways that keep no state: weights from ratios of
 * areas, and an inside test from dot products of edge vectors.
 */
#include "utils/TriangleFunctions.h"
#include "platform/gmtl/VecOps.h"

namespace quorvis
{
namespace utility
{

namespace
{
float twiceArea(const gmtl::Point3f& a, const gmtl::Point3f& b, const gmtl::Point3f& c)
{
    return gmtl::length(gmtl::cross(b - a, c - a));
}
} // namespace

void barycentricInterpolation(const gmtl::Point3f& a, const gmtl::Point3f& b, const gmtl::Point3f& c,
                              const gmtl::Point3f& p, float& weightC, float& weightA, float& weightB)
{
    const float whole = twiceArea(a, b, c);
    weightC = twiceArea(p, a, b) / whole;
    weightA = twiceArea(p, b, c) / whole;
    weightB = twiceArea(p, c, a) / whole;
}

bool pointInsideTriangle(const gmtl::Point3f& a, const gmtl::Point3f& b, const gmtl::Point3f& c,
                         const gmtl::Point3f& p)
{
    const auto e = c - a;
    const auto f = b - a;
    const auto g = p - a;
    const float ee = gmtl::dot(e, e), ef = gmtl::dot(e, f), eg = gmtl::dot(e, g);
    const float ff = gmtl::dot(f, f), fg = gmtl::dot(f, g);
    const float denominator = ee * ff - ef * ef;
    // Solves g = u*e + v*f by least squares, which ignores the part of g off the plane. With a =
    // (0,0,0), b = (1,0,0), c = (0,1,0) and p = (0.25,0.5,0), u is 0.5 and v is 0.25; their sum
    // 0.75 is below 1, so p is inside.
    const float u = (ff * eg - ef * fg) / denominator;
    const float v = (ee * fg - ef * eg) / denominator;
    return v >= 0.0f && u >= 0.0f && u + v < 1.0f;
}

} // namespace utility
} // namespace quorvis
