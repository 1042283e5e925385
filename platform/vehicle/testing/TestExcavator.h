// A test excavator: a box bucket placed anywhere, upright (digging) or turned over (dumping), that keeps
// its soil volume and records what the bucket step tells it.
#pragma once

#include "platform/vehicle/Vehicle.h"

#include <vector>

namespace quorvis
{
namespace vehicle
{
namespace testing
{

/// The bucket is a closed box of half extents (hx, hy, hz) with its soil entrance along the top edge of
/// its -Y face. The motion point is the box centre, soil leaves over the entrance's middle and the back
/// point lies on the +Y face, so clumps scatter towards -Y.
class TestExcavator : public Vehicle
{
public:
    TestExcavator(double hx, double hy, double hz) : hx(hx), hy(hy), hz(hz) { place(gmtl::Vec3d(), false); }

    /// Moves the bucket's centre to a terrain-local point; turned over, its entrance faces down.
    void place(const gmtl::Vec3d& centre, bool turnedOver)
    {
        motion = centre;
        modifier = dt::TerrainModifier::makeBox(centre, hx, hy, hz);
        const double side = turnedOver ? -1.0 : 1.0;
        if (turnedOver)
        {
            gmtl::Matrix44d flip;
            flip(1, 1) = -1.0;
            flip(2, 2) = -1.0;
            flip(1, 3) = 2.0 * centre[1];
            flip(2, 3) = 2.0 * centre[2];
            modifier = modifier.transformBy(flip);
        }
        pourPoint = centre + gmtl::Vec3d(0.0, -hy * side, hz * side);
        backPoint = centre + gmtl::Vec3d(0.0, hy * side, 0.0);
    }

    void setBucketSoilVolume(float volume) override { soilVolume = volume; }
    float getBucketSoilVolume() const override { return soilVolume; }
    void setPouring(bool value) override { pouringCalls.push_back(value); }
    gmtl::Vec3d getPourPoint() const override { return pourPoint; }
    gmtl::Vec3d getMotionPoint() const override { return motion; }
    gmtl::Vec3d getBackPoint() const override { return backPoint; }
    const dt::TerrainModifier& getBucketModifier() const override { return modifier; }
    gmtl::Vec3f getDustOffset() const override { return dustOffset; }
    void setDustOffset(const gmtl::Vec3f& offset) { dustOffset = offset; }

    /// Every setPouring argument, oldest first.
    std::vector<bool> pouringCalls;

private:
    double hx, hy, hz;
    float soilVolume = 0.0f;
    gmtl::Vec3d motion, pourPoint, backPoint;
    gmtl::Vec3f dustOffset{0.0f, 0.0f, 0.5f};
    dt::TerrainModifier modifier;
};

} // namespace testing
} // namespace vehicle
} // namespace quorvis
