// Barycentric weights and the inside test of a point against a triangle.
#pragma once

#include "platform/gmtl/Point.h"

namespace quorvis
{
namespace utility
{

// The areas of the triangles (p, a, b), (p, b, c) and (p, c, a), each over the area of (a, b, c). Inside the
// triangle they are the weights of c, a and b and sum to 1; outside they are still positive and sum to more.
// A triangle without area gives non-finite results.
void barycentricInterpolation(const gmtl::Point3f& a, const gmtl::Point3f& b, const gmtl::Point3f& c,
                              const gmtl::Point3f& p, float& weightC, float& weightA, float& weightB);

// Whether p, projected onto the triangle's plane, lies inside it. Points on the edges from a are inside;
// points on the edge from b to c are outside.
bool pointInsideTriangle(const gmtl::Point3f& a, const gmtl::Point3f& b, const gmtl::Point3f& c,
                         const gmtl::Point3f& p);

} // namespace utility
} // namespace quorvis
