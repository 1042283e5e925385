// Draws the last height update the height-map manager received, for debugging.
#pragma once

#include "platform/gmtl/Vec.h"

#include <osg/Geode>
#include <osg/ShapeDrawable>
#include <osg/ref_ptr>

namespace quorvis
{
namespace dt
{
class HeightMapUpdate;
}

namespace terrain
{

/// A geode with one height field, redrawn from each update (terrain-local corner and vectors).
class DebugHeightMapUpdate : public osg::Geode
{
public:
    DebugHeightMapUpdate();

    void update(const dt::HeightMapUpdate& update, const gmtl::Vec3d& origin, const gmtl::Vec3d& northWest,
                const gmtl::Vec3d& southEast);
    osg::HeightField* getHeightField() const { return heightField.get(); }

protected:
    ~DebugHeightMapUpdate() override;

private:
    osg::ref_ptr<osg::ShapeDrawable> drawable;
    osg::ref_ptr<osg::HeightField> heightField;
};

} // namespace terrain
} // namespace quorvis
