// The excavator as the terrain's bucket step sees it: soil held in the bucket, the points where soil
// leaves and moves, and the bucket's granular tool.
#pragma once

#include "platform/dt/TerrainModifier.h"
#include "platform/gmtl/Vec.h"

#include <osg/Referenced>

namespace quorvis
{
namespace vehicle
{

/// Reference-counted (osg::ref_ptr). Points are terrain-local metres. Called on the main thread only.
class Vehicle : public osg::Referenced
{
public:
    /// Loose soil volume in the bucket (cubic metres, as the bucket tool's displacement counts it).
    virtual void setBucketSoilVolume(float volume) = 0;
    virtual float getBucketSoilVolume() const = 0;
    /// Told whether soil is leaving the bucket (only while clumps are off).
    virtual void setPouring(bool pouring) = 0;
    /// Where soil leaves the bucket: the sound, the start of the clump line and the base of the dust.
    virtual gmtl::Vec3d getPourPoint() const = 0;
    /// The point whose motion drives the soil in the bucket; the end of the clump line.
    virtual gmtl::Vec3d getMotionPoint() const = 0;
    /// With the pour point, the direction in which clumps scatter.
    virtual gmtl::Vec3d getBackPoint() const = 0;
    /// The bucket's granular tool, terrain-local, as placed this frame.
    virtual const dt::TerrainModifier& getBucketModifier() const = 0;
    /// Offset of the dust from the pour point.
    virtual gmtl::Vec3f getDustOffset() const = 0;

protected:
    ~Vehicle() override = default;
};

} // namespace vehicle
} // namespace quorvis
