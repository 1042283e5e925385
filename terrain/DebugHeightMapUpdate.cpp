/*
 * Copies a height update into an OSG height field, which is made on the first usable update and
 * refilled in place afterwards.
 */
#include "terrain/DebugHeightMapUpdate.h"

#include "platform/dt/HeightMapUpdate.h"
#include "platform/gmtl/VecOps.h"

namespace quorvis
{
namespace terrain
{

DebugHeightMapUpdate::DebugHeightMapUpdate()
{
    setName("DebugHeightMapUpdate");
}

DebugHeightMapUpdate::~DebugHeightMapUpdate() = default;

void DebugHeightMapUpdate::update(const dt::HeightMapUpdate& update, const gmtl::Vec3d& origin,
                                  const gmtl::Vec3d& northWest, const gmtl::Vec3d& southEast)
{
    const uint32_t columns = update.getNumColumns();
    const uint32_t rows = update.getNumRows();
    // Two posts each way are the least that works, as the intervals divide by the count less one:
    // 5 columns over a length of 8 lie 2 apart.
    if (columns < 2 || rows < 2)
        return;
    if (!heightField)
    {
        heightField = new osg::HeightField;
        drawable = new osg::ShapeDrawable(heightField.get());
        addDrawable(drawable.get());
    }
    heightField->allocate(columns, rows);
    heightField->setXInterval(float(gmtl::length(southEast) / (columns - 1)));
    heightField->setYInterval(float(gmtl::length(northWest) / (rows - 1)));
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
            heightField->setHeight(c, r, update.getHeightFloat(c, r));
    heightField->setOrigin(osg::Vec3(float(origin[0]), float(origin[1]), float(origin[2])));
    // Refilling the field in place leaves the drawable's display list and bound as they were, so
    // both are marked stale.
    drawable->dirtyDisplayList();
    drawable->dirtyBound();
}

} // namespace terrain
} // namespace quorvis
