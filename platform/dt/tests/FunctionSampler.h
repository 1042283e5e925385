// Ground for the data-model tests and benchmark, given as a function of position.
#pragma once

#include "platform/dt/HeightSampler.h"

#include <functional>
#include <utility>

namespace quorvis
{
namespace dt
{
namespace test
{

/// Ground given by a function of (x, y).
class FunctionSampler : public HeightSampler
{
public:
    explicit FunctionSampler(std::function<float(double, double)> ground) : ground(std::move(ground)) {}
    void sample(const gmtl::Vec3d& origin, float sx, float sy, utility::Grid2d<float>& heights) override
    {
        for (uint32_t r = 0; r < heights.getNumRows(); ++r)
            for (uint32_t c = 0; c < heights.getNumColumns(); ++c)
                heights(c, r) = ground(origin[0] + c * double(sx), origin[1] + r * double(sy));
    }

private:
    std::function<float(double, double)> ground;
};

} // namespace test
} // namespace dt
} // namespace quorvis
