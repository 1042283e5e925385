// The page grid shared by height and soil pages: page size, post spacing and index arithmetic.
#pragma once

#include "platform/dt/Types.h"
#include "platform/gmtl/Vec.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quorvis
{
namespace dt
{

/// Pages of columns x rows posts, pageBreadth metres wide, so postSpacing = breadth / (posts - 1) and
/// neighbouring pages share their border posts. Page (x, y) starts at (x * breadthX, y * breadthY).
class DynamicTerrainPageManager
{
public:
    static constexpr uint32_t DEFAULT_POSTS_PER_PAGE = 17;
    static constexpr float DEFAULT_PAGE_BREADTH = 4.0f;

    DynamicTerrainPageManager();
    virtual ~DynamicTerrainPageManager() = default;
    DynamicTerrainPageManager(const DynamicTerrainPageManager&) = delete;
    DynamicTerrainPageManager& operator=(const DynamicTerrainPageManager&) = delete;

    /// Sets the page geometry; refuses (false, with a log message, nothing changed) fewer than 2 posts a
    /// side, more than 255, or a breadth that is not a positive finite number. Call before pages exist.
    virtual bool initialize(float breadthX, float breadthY, uint32_t columns, uint32_t rows);

    uint32_t getNumColumns() const { return gridDimensions[0]; }
    uint32_t getNumRows() const { return gridDimensions[1]; }
    const std::array<float, 2>& getPageBreadth() const { return pageBreadth; }
    const std::array<float, 2>& getPostSpacing() const { return postSpacing; }
    float getPostArea() const { return postSpacing[0] * postSpacing[1]; }

    DynamicTerrainPageIndex toDynamicTerrainPageIndex(const gmtl::Vec3d& terrainLocal) const;
    /// South-west corner of a page.
    gmtl::Vec3d toTerrainLocal(const DynamicTerrainPageIndex& index) const;
    /// The page and post that global post (i, j) belongs to: the page holding it away from that page's
    /// east and north borders. Global post (i, j) lies at (i * spacingX, j * spacingY).
    DynamicTerrainPagePost toPagePost(int64_t i, int64_t j) const;
    /// Point relative to a page's corner.
    gmtl::Vec3d toPageLocal(const gmtl::Vec3d& terrainLocal, const DynamicTerrainPageIndex& index) const;
    /// The four terrain-local corners south-west, north-west, north-east, south-east of a parallelogram.
    static std::array<gmtl::Vec3d, 4>
    getLocalCorners(const gmtl::Vec3d& southWest, const gmtl::Vec3d& northWest, const gmtl::Vec3d& southEast);
    /// Pages whose interior the corners' bounding box reaches, in index order. The box is shrunk by a
    /// hundredth of a post spacing so that a page-sized box does not also list the neighbours that only
    /// share its border posts.
    std::vector<DynamicTerrainPageIndex> getIndices(const std::array<gmtl::Vec3d, 4>& corners) const;

protected:
    std::array<uint32_t, 2> gridDimensions;
    std::array<float, 2> pageBreadth;
    std::array<float, 2> postSpacing;
    /// Height tolerance used when border posts are copied between neighbours.
    float stitchTolerance = 1.0e-4f;
    /// Non-zero while a page is being created.
    uint8_t creatingPage = 0;
};

} // namespace dt
} // namespace quorvis
