// Barycentric weights and the inside test, on one triangle out of the xy plane.
#include "utils/TriangleFunctions.h"

#include <gtest/gtest.h>

using gmtl::Point3f;
using quorvis::utility::barycentricInterpolation;
using quorvis::utility::pointInsideTriangle;

namespace
{
const Point3f a(0, 0, 1), b(4, 0, 1), c(0, 4, 1);
} // namespace

TEST(TriangleFunctions, InsideTest)
{
    struct Case
    {
        Point3f p;
        bool inside;
    };
    const Case cases[] = {
        {{1, 1, 1}, true},  {{0, 0, 1}, true},  {{2, 0, 1}, true},      {{0, 2, 1}, true},
        {{2, 2, 1}, false}, {{3, 1, 1}, false}, {{-0.1f, 1, 1}, false}, {{1, -0.1f, 1}, false},
        {{5, 5, 1}, false}, {{1, 1, 7}, true}, // judged in the triangle's plane
    };
    for (const Case& c0 : cases)
        EXPECT_EQ(pointInsideTriangle(a, b, c, c0.p), c0.inside)
            << c0.p[0] << ' ' << c0.p[1] << ' ' << c0.p[2];
}

TEST(TriangleFunctions, BarycentricWeights)
{
    float wC, wA, wB;
    barycentricInterpolation(a, b, c, Point3f(1, 2, 1), wC, wA, wB);
    EXPECT_NEAR(wC, 2.0f / 4, 1e-6); // area of (p, a, b) over the whole: the weight of c
    EXPECT_NEAR(wA, 1.0f / 4, 1e-6);
    EXPECT_NEAR(wB, 1.0f / 4, 1e-6);
    // The weights reproduce the point.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(wA * a[i] + wB * b[i] + wC * c[i], Point3f(1, 2, 1)[i], 1e-5);

    barycentricInterpolation(a, b, c, b, wC, wA, wB);
    EXPECT_NEAR(wB, 1, 1e-6);
    EXPECT_NEAR(wA + wC, 0, 1e-6);

    // Outside, the areas stay positive and their sum exceeds 1.
    barycentricInterpolation(a, b, c, Point3f(4, 4, 1), wC, wA, wB);
    EXPECT_GT(wA + wB + wC, 1.0f);
    EXPECT_GE(wA, 0.0f);
}
