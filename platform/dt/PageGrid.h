// Arithmetic shared by height and soil pages: global posts, alignment of records, shared borders.
#pragma once

#include "platform/dt/DynamicTerrainPage.h"
#include "platform/gmtl/Vec.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace quorvis
{
namespace dt
{

class DynamicTerrainPageManager;

namespace PageGrid
{

/// floor(a / b) for b > 0.
inline int64_t floorDiv(int64_t a, int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

/// Calls visit(index, column, row) for each other page holding a page's post (c, r), the post taken on its
/// own page (DynamicTerrainPageManager::toPagePost): west, south and south-west neighbours for posts on
/// its west and south borders. lastColumn and lastRow are the page's last post indices.
template <typename Visit>
void forEachOtherHolder(const DynamicTerrainPagePost& post, uint32_t lastColumn, uint32_t lastRow,
                        Visit visit)
{
    const DynamicTerrainPageIndex& at = post.index;
    const bool westBorder = post.column == 0;
    const bool southBorder = post.row == 0;
    if (westBorder)
        visit(DynamicTerrainPageIndex(at.x - 1, at.y), lastColumn, post.row);
    if (southBorder)
        visit(DynamicTerrainPageIndex(at.x, at.y - 1), post.column, lastRow);
    if (westBorder && southBorder)
        visit(DynamicTerrainPageIndex(at.x - 1, at.y - 1), lastColumn, lastRow);
}

/// True when a record of columns x rows posts over corner + u * southEast + v * northWest lies on the
/// page's own posts: same counts, corner and extent within a tenth of a post spacing.
bool isAligned(const DynamicTerrainPage& page, uint32_t columns, uint32_t rows, const gmtl::Vec3d& corner,
               const gmtl::Vec3d& northWest, const gmtl::Vec3d& southEast);

/// Moves a corner and vectors that are within a tenth of a post spacing of a page's onto it exactly
/// (heights along z are kept); false, nothing changed, otherwise.
bool snapToPage(const DynamicTerrainPageManager& grid, gmtl::Vec3d& corner, gmtl::Vec3d& northWest,
                gmtl::Vec3d& southEast);

/// A record's corner and vectors as received (geocentric) made terrain-local, in place, through the terrain
/// manager's conversions.
void recordToTerrainLocal(gmtl::Vec3d& corner, gmtl::Vec3d& northWest, gmtl::Vec3d& southEast);

/// (u, v) of the horizontal point (x, y) in corner + u * southEast + v * northWest; false when the point
/// lies outside the parallelogram (beyond a hair).
bool toParallelogram(double x, double y, const gmtl::Vec3d& corner, const gmtl::Vec3d& northWest,
                     const gmtl::Vec3d& southEast, double& u, double& v);

/// Calls visit(column, row, u, v) for every post of the page whose terrain-local position lies inside the
/// parallelogram corner + u * southEast + v * northWest (as toParallelogram answers it).
template <typename Visit>
void forEachPostInside(const DynamicTerrainPage& page, const gmtl::Vec3d& corner,
                       const gmtl::Vec3d& northWest, const gmtl::Vec3d& southEast, Visit visit)
{
    for (uint32_t r = 0; r < page.getNumRows(); ++r)
        for (uint32_t c = 0; c < page.getNumColumns(); ++c)
        {
            const gmtl::Vec3d p = page.gridCoordToTerrainLocal(c, r, 0.0);
            double u = 0.0, v = 0.0;
            if (toParallelogram(p[0], p[1], corner, northWest, southEast, u, v))
                visit(c, r, u, v);
        }
}

/// Border posts the page shares with its existing neighbours (lookup answers the page at an index or
/// null): with push the neighbours take the page's posts (copyTo), else the page takes theirs (copyFrom).
template <typename Page, typename Lookup, typename... Extra>
void stitch(Page* page, Lookup lookup, bool push, Extra... extra)
{
    const DynamicTerrainPageIndex& index = page->getIndex();
    const uint32_t lastC = page->getNumColumns() - 1;
    const uint32_t lastR = page->getNumRows() - 1;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            if (dx == 0 && dy == 0)
                continue;
            Page* other = lookup(DynamicTerrainPageIndex(index.x + dx, index.y + dy));
            if (!other || other->getNumColumns() != page->getNumColumns() ||
                other->getNumRows() != page->getNumRows())
                continue;
            // The columns (rows) shared with that neighbour: the near edge, or all of them beside it.
            const uint32_t c0 = dx > 0 ? lastC : 0;
            const uint32_t c1 = dx == 0 ? lastC : c0;
            const uint32_t r0 = dy > 0 ? lastR : 0;
            const uint32_t r1 = dy == 0 ? lastR : r0;
            for (uint32_t r = r0; r <= r1; ++r)
                for (uint32_t c = c0; c <= c1; ++c)
                {
                    const uint32_t oc = dx < 0 ? lastC : dx > 0 ? 0 : c;
                    const uint32_t orow = dy < 0 ? lastR : dy > 0 ? 0 : r;
                    if (push)
                        page->copyTo(*other, oc, orow, c, r, extra...);
                    else
                        page->copyFrom(*other, oc, orow, c, r, extra...);
                }
        }
}

/// stitch with push for a page just received from another station: its existing neighbours take the
/// shared border but keep their export marks, because the sender holds those posts already (sending them
/// back would echo pages between stations for ever).
template <typename Page, typename Lookup, typename... Extra>
void pushReceivedBorder(Page* page, Lookup lookup, Extra... extra)
{
    std::vector<std::pair<Page*, bool>> marks;
    const DynamicTerrainPageIndex& index = page->getIndex();
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (Page* other =
                    (dx || dy) ? lookup(DynamicTerrainPageIndex(index.x + dx, index.y + dy)) : nullptr)
                marks.emplace_back(other, other->getExportPending());
    stitch(page, lookup, true, extra...);
    for (const auto& [other, mark] : marks)
        other->setExportPending(mark);
}

} // namespace PageGrid
} // namespace dt
} // namespace quorvis
