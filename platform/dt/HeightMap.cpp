/*
 * Holds the heights of one terrain page and tracks how they differ from the loaded terrain and
 * from solid ground. Digging, received updates and copies from neighbours end in setHeight, which
 * stores the value, lowers the undisturbed surface where needed and raises the flags. Those flags
 * have separate lives: dirty lasts until commitGrid, exportPending until the page is encoded for
 * the network or an update is imported, and the per-post flags record differences from the loaded
 * terrain. Code that writes through the mutable grid accessors bypasses this bookkeeping.
 */
#include "platform/dt/HeightMap.h"

#include "logging/Logger.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/HeightMapUpdate.h"
#include "platform/dt/PageGrid.h"
#include "platform/dt/SoilAttributeMap.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/SoilProfile.h"
#include "platform/gmtl/VecOps.h"

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace dt
{

QUORVIS_LOG_CATEGORY(heightMapCategory, "dt");

namespace
{
// Loose soil thinner than this (metres) is float rounding on undisturbed ground.
constexpr float LOOSE_SOIL_HEIGHT = 1e-4f;

// Weights the four posts around (x, y); the grid must have at least one column and one row. At x =
// 2.25, y = 0.5 the two posts of column 2 weigh 0.375 each and those of column 3 weigh 0.125 each.
// On a grid 17 wide, x = 20 is clamped to 16, where c1 equals c0 and fx is 0, so nothing is read
// past the edge.
float bilinear(const utility::Grid2d<float>& grid, double x, double y)
{
    const uint32_t lastC = grid.getNumColumns() - 1;
    const uint32_t lastR = grid.getNumRows() - 1;
    x = std::min(double(lastC), std::max(0.0, x));
    y = std::min(double(lastR), std::max(0.0, y));
    const uint32_t c0 = uint32_t(std::floor(x));
    const uint32_t r0 = uint32_t(std::floor(y));
    const uint32_t c1 = std::min(c0 + 1, lastC);
    const uint32_t r1 = std::min(r0 + 1, lastR);
    const double fx = x - c0;
    const double fy = y - r0;
    return float((1 - fx) * (1 - fy) * grid(c0, r0) + (1 - fx) * fy * grid(c0, r1) +
                 fx * (1 - fy) * grid(c1, r0) + fx * fy * grid(c1, r1));
}
} // namespace

// All three grids start as copies of the same samples, so a new page has no loose soil and no
// changed posts.
HeightMap::HeightMap(const DynamicTerrainPageIndex& index, float spacingX, float spacingY,
                     const utility::Grid2d<float>& sampled)
    : DynamicTerrainPage(index, spacingX, spacingY, sampled.getNumColumns(), sampled.getNumRows()),
      heights(sampled), originalHeights(sampled), undisturbedHeights(sampled), postFlags(sampled.size(), 0),
      postEntries(sampled.size())
{
}

float HeightMap::getLooseSoilOffset(uint32_t column, uint32_t row) const
{
    return std::max(0.0f, heights(column, row) - undisturbedHeights(column, row));
}

float HeightMap::getSoilCompaction(uint32_t column, uint32_t row) const
{
    const SoilAttributeMapManager* soil = DynamicTerrainManager::instance()->getSoilAttributeMapManager();
    // The soil page is used only if its post counts match, because column and row are passed to it
    // unconverted.
    if (soil && soil->getAttributesEnabled())
        if (const SoilAttributeMap* page = soil->getSoilAttributeMap(index))
            if (page->getNumColumns() == columns && page->getNumRows() == rows)
                return page->getSoilCompaction(column, row);
    // Heights alone know loose soil from undisturbed ground, not pressed ground from undisturbed.
    if (getLooseSoilOffset(column, row) > LOOSE_SOIL_HEIGHT)
        return 0.0f;
    const SoilProfile* profile = soil ? soil->getCurrentSoilProfile() : &SoilProfile::all().front();
    return profile->getLayers().front().getDegreeOfCompaction();
}

// Passes the page's own size, so the size test cannot fail, and asks for the comparison with the
// loaded terrain, which leaves the network export mark alone.
bool HeightMap::createPduData(DynamicTerrainPagePduData& data) const
{
    auto* record = dynamic_cast<HeightMapPduData*>(&data);
    return record && createPduData(columns, rows, *record, true);
}

bool HeightMap::importPduData(const HeightMapUpdate& update, const gmtl::Vec3d& updateOrigin,
                              const gmtl::Vec3d& northWest, const gmtl::Vec3d& southEast)
{
    if (!update.isValid())
    {
        QUORVIS_LOG(heightMapCategory, LEVEL_ERROR,
                    "Refusing height update of " << update.getNumColumns() << " x " << update.getNumRows()
                                                 << " posts carrying " << update.getHeights().size()
                                                 << " heights");
        return false;
    }
    const bool aligned = PageGrid::isAligned(*this, update.getNumColumns(), update.getNumRows(), updateOrigin,
                                             northWest, southEast);
    if (aligned)
        importPduDataAlignedCallback(update);
    else
        importPduDataUnalignedCallback(update, updateOrigin, northWest, southEast);
    // Received heights are another station's; they are not sent on again.
    exportPending = false;
    return true;
}

// Clearing a post leaves the page's changed flag set, as other posts may still differ. The page
// becomes dirty in both cases.
void HeightMap::updateChanged(uint32_t column, uint32_t row, bool postChanged)
{
    postFlags[std::size_t(row) * columns + column] = postChanged ? 1 : 0;
    if (postChanged)
        changed = true;
    dirty = true;
}

// Loops over this page's posts, so the update must have the same grid. The undisturbed surface is
// not part of an update: with solid ground at 2.0, a received 2.3 counts as 0.3 of loose soil,
// while 1.8 lowers the solid ground to 1.8.
void HeightMap::importPduDataAlignedCallback(const HeightMapUpdate& update)
{
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
            setHeight(c, r, update.getHeightFloat(c, r), true, false, 0.0001f);
}

void HeightMap::importPduDataUnalignedCallback(const HeightMapUpdate& update, const gmtl::Vec3d& updateOrigin,
                                               const gmtl::Vec3d& northWest, const gmtl::Vec3d& southEast)
{
    PageGrid::forEachPostInside(*this, updateOrigin, northWest, southEast,
                                [&](uint32_t c, uint32_t r, double u, double v)
                                { setHeight(c, r, update.getHeightAt(u, v), true, false, 0.0001f); });
}

void HeightMap::copyFrom(const HeightMap& other, uint32_t otherColumn, uint32_t otherRow, uint32_t column,
                         uint32_t row, bool update, float tolerance)
{
    const float undisturbed = other.undisturbedHeights(otherColumn, otherRow);
    setHeight(column, row, other.heights(otherColumn, otherRow), other.getChanged(otherColumn, otherRow),
              update, tolerance);
    // Has to follow setHeight, because the undisturbed surface is clamped to the current height.
    // Copying height 3.0 and solid 2.5 onto a post at 1.0 in the reverse order would leave solid
    // ground at 1.0 or lower and show false loose soil.
    setUndisturbedHeight(column, row, undisturbed);
}

void HeightMap::copyTo(HeightMap& other, uint32_t otherColumn, uint32_t otherRow, uint32_t column,
                       uint32_t row, bool update, float tolerance)
{
    other.setHeight(otherColumn, otherRow, heights(column, row), getChanged(column, row), update, tolerance);
    other.setUndisturbedHeight(otherColumn, otherRow, undisturbedHeights(column, row));
}

float HeightMap::getHeightDeltaGridCoord(uint32_t column, uint32_t row) const
{
    return heights(column, row) - originalHeights(column, row);
}

// Both grids are sampled at the same clamped point with the same weights, so this equals
// interpolating the per-post differences.
float HeightMap::getInterpolatedHeightDeltaGridCoord(double x, double y) const
{
    return bilinear(heights, x, y) - bilinear(originalHeights, x, y);
}

// The changed and exportPending flags survive a commit, so the page can still be saved or sent
// afterwards.
void HeightMap::commitGrid()
{
    dirty = false;
}

bool HeightMap::getChanged(uint32_t column, uint32_t row) const
{
    return postFlags[std::size_t(row) * columns + column] != 0;
}

// The height is stored even when the move is within tolerance; tolerance and update decide only
// about the flags. With a tolerance of 0.0001, a move of 0.00005 changes the grid but does not
// mark the page.
float HeightMap::setHeight(uint32_t column, uint32_t row, float height, bool markChanged, bool update,
                           float tolerance)
{
    float& stored = heights(column, row);
    // One value for the whole page, overwritten by each call, so hasHeightChanged must be asked
    // before another post is set.
    previousHeight = stored;
    stored = height;
    float& undisturbed = undisturbedHeights(column, row);
    // Solid ground follows the height down but not up. Cutting a post from 5.0 to 4.6 takes the
    // undisturbed surface to 4.6; refilling to 4.9 then gives 0.3 of loose soil.
    if (height < undisturbed)
        undisturbed = height;
    if (std::fabs(height - previousHeight) > tolerance || update)
    {
        dirty = true;
        exportPending = true;
        if (markChanged)
            updateChanged(column, row, true);
    }
    if (debug)
        refreshEntries(column, row);
    return stored;
}

bool HeightMap::createPduData(uint32_t maxColumns, uint32_t maxRows, HeightMapPduData& data,
                              bool sinceLoaded) const
{
    if (columns > maxColumns || rows > maxRows)
    {
        QUORVIS_LOG(heightMapCategory, LEVEL_WARN,
                    "Height page " << index.x << ", " << index.y << " of " << columns << " x " << rows
                                   << " posts does not fit a record of " << maxColumns << " x " << maxRows);
        return false;
    }
    // A page saved in a state file stays eligible for the next one, whereas a network export needs
    // a new change or an explicit setExportPending.
    if (sinceLoaded ? !changed : !exportPending)
        return false;
    // All posts share one scale, so the largest magnitude must be known before the first height is
    // encoded.
    float maxAbs = 0.0f;
    for (float h : heights.getValues())
        maxAbs = std::max(maxAbs, std::fabs(h));
    fillRecordFrame(data);
    data.scale = HeightMapUpdate::scaleFor(maxAbs);
    data.heights.resize(heights.size());
    for (std::size_t i = 0; i < heights.size(); ++i)
        data.heights[i] = HeightMapUpdate::encodeHeight(heights.getValues()[i], data.scale);
    // Cleared after encoding, so a page refused for its size keeps its mark. The member is mutable
    // because this method is const.
    if (!sinceLoaded)
        exportPending = false;
    return true;
}

float HeightMap::changePostHeight(uint32_t column, uint32_t row, float delta)
{
    return setHeight(column, row, heights(column, row) + delta, true, false, 0.0001f);
}

// Asking for 3.0 on a post at 2.5 stores 2.5, which leaves no loose soil. The height itself does
// not move, so no flag is raised.
void HeightMap::setUndisturbedHeight(uint32_t column, uint32_t row, float height)
{
    undisturbedHeights(column, row) = std::min(height, heights(column, row));
    if (debug)
        refreshEntries(column, row);
}

const std::vector<HeightMap::PostEntry>& HeightMap::getPostEntries(uint32_t column, uint32_t row) const
{
    return postEntries[std::size_t(row) * columns + column];
}

// The lists are not maintained while debugging is off, so switching it on rebuilds them for every
// post.
void HeightMap::setDebug(bool value)
{
    debug = value;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
            if (debug)
                refreshEntries(c, r);
            else
                postEntries[std::size_t(r) * columns + c].clear();
}

// Compares with zero rather than LOOSE_SOIL_HEIGHT, so a film of 0.00005 is listed here although
// the height-based answer of getSoilCompaction ignores it.
void HeightMap::refreshEntries(uint32_t column, uint32_t row)
{
    std::vector<PostEntry>& entries = postEntries[std::size_t(row) * columns + column];
    entries.clear();
    entries.push_back(PostEntry{undisturbedHeights(column, row), 1, 0});
    if (getLooseSoilOffset(column, row) > 0.0f)
        entries.push_back(PostEntry{heights(column, row), 0, 1});
}

float HeightMap::getInterpolatedHeightGridCoord(double x, double y) const
{
    return bilinear(heights, x, y);
}

float HeightMap::getInterpolatedHeightPageLocalCoord(const gmtl::Vec3d& pageLocal) const
{
    const gmtl::Vec2d grid = pageLocalCoordToGrid(pageLocal);
    return getInterpolatedHeightGridCoord(grid[0], grid[1]);
}

bool HeightMap::hasHeightChanged(float height, float tolerance) const
{
    return std::fabs(height - previousHeight) > tolerance;
}

void HeightMap::push(const gmtl::Vec3f& pageLocal, float delta)
{
    uint32_t c = 0;
    uint32_t r = 0;
    nearestPost(pageLocalCoordToGrid(gmtl::Vec3d(pageLocal)), c, r);
    changePostHeight(c, r, delta);
    // A border post is held by the neighbours too.
    HeightMapManager* manager = DynamicTerrainManager::instance()->getHeightMapManager();
    // A page that the manager does not hold at this index must not write its heights into the
    // manager's pages.
    if (manager && manager->getHeightMap(index) == this)
        manager->shareBorderPost(*this, c, r);
}

void HeightMap::getMinMax(float& minimum, float& maximum) const
{
    // On an empty grid both iterators equal end() and must not be dereferenced, so the answer is 0
    // for both.
    const auto range = std::minmax_element(heights.getValues().begin(), heights.getValues().end());
    minimum = range.first == heights.getValues().end() ? 0.0f : *range.first;
    maximum = range.second == heights.getValues().end() ? 0.0f : *range.second;
}

} // namespace dt
} // namespace quorvis
