// One height page: a row-major grid of post heights with its loaded and undisturbed references.
#pragma once

#include "platform/dt/DynamicTerrainPage.h"
#include "platform/dt/DynamicTerrainPagePduData.h"
#include "utils/Grid2d.h"

#include <cstdint>
#include <vector>

namespace quorvis
{
namespace dt
{

class HeightMapUpdate;

/// Heights are terrain-local z in metres. Besides the current heights the page keeps two reference grids:
/// the heights as loaded (never changed by digging) and the undisturbed surface (the top of solid
/// ground); whatever lies above the undisturbed surface is loose soil.
///
/// The height grid is allocated once at construction and never moved: a physics height field may read
/// getHeights().getData() in place for the page's life.
///
/// Subclasses override the virtual operations to follow changes (textures, physics shapes); every height
/// change the data model makes goes through the virtual setHeight.
class HeightMap : public DynamicTerrainPage
{
public:
    /// A line of the per-post debug lists: a height and two flags (solid ground, loose soil on top).
    struct PostEntry
    {
        float height = 0.0f;
        uint8_t solid = 0;
        uint8_t loose = 0;
    };

    /// Takes the sampled heights as the loaded terrain.
    HeightMap(const DynamicTerrainPageIndex& index, float spacingX, float spacingY,
              const utility::Grid2d<float>& heights);
    ~HeightMap() override = default;

    /// Height of loose soil above the undisturbed surface at a post (>= 0, metres).
    virtual float getLooseSoilOffset(uint32_t column, uint32_t row) const;
    /// Degree of compaction of the ground at a post: that of the soil column's top layer when soil
    /// attributes are on (0 loose, 1 pressed to full compaction, the profile's bank value undisturbed);
    /// heights alone answer 0 over loose soil and the current profile's bank value elsewhere.
    float getSoilCompaction(uint32_t column, uint32_t row) const override;
    /// Fills a height record (dynamic type HeightMapPduData) with the page's own grid size, when the page
    /// differs from the loaded terrain; false for any other record type.
    virtual bool createPduData(DynamicTerrainPagePduData& data) const;
    /// Imports the posts of a terrain-local update that fall inside it. origin, northWest and southEast
    /// are the update's corner and vectors. Aligned updates (same grid as this page, corner within a tenth
    /// of a post spacing of the origin) are copied post for post, others resampled bilinearly. Refuses
    /// an invalid update (false, with a log message).
    virtual bool importPduData(const HeightMapUpdate& update, const gmtl::Vec3d& origin,
                               const gmtl::Vec3d& northWest, const gmtl::Vec3d& southEast);
    /// Marks one post as changed from the loaded terrain (or not) and raises the page's flags.
    virtual void updateChanged(uint32_t column, uint32_t row, bool changed);
    /// Post-for-post copy of an aligned update.
    virtual void importPduDataAlignedCallback(const HeightMapUpdate& update);
    /// Bilinear resampling of an update that does not share this page's grid.
    virtual void importPduDataUnalignedCallback(const HeightMapUpdate& update, const gmtl::Vec3d& origin,
                                                const gmtl::Vec3d& northWest, const gmtl::Vec3d& southEast);
    /// This page's post (c, r) takes the other page's post (oc, or): height and undisturbed surface.
    /// `update` and `tolerance` are passed on to setHeight.
    virtual void copyFrom(const HeightMap& other, uint32_t otherColumn, uint32_t otherRow, uint32_t column,
                          uint32_t row, bool update, float tolerance);
    /// The other page's post (oc, or) takes this page's post (c, r).
    virtual void copyTo(HeightMap& other, uint32_t otherColumn, uint32_t otherRow, uint32_t column,
                        uint32_t row, bool update, float tolerance);
    /// Current minus loaded height of a post.
    virtual float getHeightDeltaGridCoord(uint32_t column, uint32_t row) const;
    /// Bilinear current minus loaded height at a fractional grid coordinate (clamped into the page).
    virtual float getInterpolatedHeightDeltaGridCoord(double x, double y) const;
    float getInterpolatedHeightDeltaGridCoord(const gmtl::Vec2d& grid) const
    {
        return getInterpolatedHeightDeltaGridCoord(grid[0], grid[1]);
    }
    /// Ends a change: clears the dirty flag. Called by the manager's commit for dirty pages only.
    virtual void commitGrid();
    /// True when the post differs from the loaded terrain.
    virtual bool getChanged(uint32_t column, uint32_t row) const;
    /// Stores a post height and answers it. `markChanged` records the post as changed from the loaded
    /// terrain; the page becomes dirty when the height moved by more than `tolerance` or `update` is set.
    /// A height below the undisturbed surface lowers that surface (the cut exposes solid ground).
    virtual float setHeight(uint32_t column, uint32_t row, float height, bool markChanged, bool update,
                            float tolerance);
    /// Fills a record with the page's heights, encoded as HeightMapUpdate describes; the vectors are
    /// (0, breadthY, 0) and (breadthX, 0, 0). With `sinceLoaded` the page is encoded when it differs from
    /// the loaded terrain (terrain state files); without, only when it changed since it was last encoded
    /// this way (network export), which also clears that mark. False when there is nothing to encode or
    /// the page is larger than maxColumns x maxRows.
    virtual bool createPduData(uint32_t maxColumns, uint32_t maxRows, HeightMapPduData& data,
                               bool sinceLoaded) const;
    /// Adds delta to a post through setHeight; answers the new height.
    virtual float changePostHeight(uint32_t column, uint32_t row, float delta);

    float getHeight(uint32_t column, uint32_t row) const { return heights(column, row); }
    utility::Grid2d<float>& getHeights() { return heights; }
    const utility::Grid2d<float>& getHeights() const { return heights; }
    const utility::Grid2d<float>& getOriginalHeights() const { return originalHeights; }
    utility::Grid2d<float>& getOriginalHeights() { return originalHeights; }
    const utility::Grid2d<float>& getUndisturbedHeights() const { return undisturbedHeights; }
    utility::Grid2d<float>& getUndisturbedHeights() { return undisturbedHeights; }
    /// Sets the top of solid ground at a post (clamped to the current height): compaction makes loose
    /// soil solid.
    void setUndisturbedHeight(uint32_t column, uint32_t row, float height);

    /// Per-post bytes: 1 where the post differs from the loaded terrain. Owners may reset them.
    std::vector<uint8_t>& getPostFlags() { return postFlags; }
    const std::vector<uint8_t>& getPostFlags() const { return postFlags; }
    /// Per-post debug lists (filled while the debug flag is set): solid top, then loose top.
    const std::vector<PostEntry>& getPostEntries(uint32_t column, uint32_t row) const;
    bool getDebug() const { return debug; }
    void setDebug(bool value);

    /// Bilinear height at a fractional grid coordinate, clamped into the page.
    float getInterpolatedHeightGridCoord(double x, double y) const;
    float getInterpolatedHeightPageLocalCoord(const gmtl::Vec3d& pageLocal) const;
    /// True when `height` differs by more than `tolerance` from the value the last setHeight replaced.
    bool hasHeightChanged(float height, float tolerance) const;
    /// Adds delta to the post nearest a page-local point (through setHeight), in every page of the
    /// data model's height manager that holds the post.
    void push(const gmtl::Vec3f& pageLocal, float delta);
    /// Minimum and maximum of the current heights.
    void getMinMax(float& minimum, float& maximum) const;
    /// Marks the page for the next network export.
    void setExportPending(bool value) const { exportPending = value; }
    bool getExportPending() const { return exportPending; }

protected:
    void refreshEntries(uint32_t column, uint32_t row);

    utility::Grid2d<float> heights;
    utility::Grid2d<float> originalHeights;
    utility::Grid2d<float> undisturbedHeights;
    std::vector<uint8_t> postFlags;
    std::vector<std::vector<PostEntry>> postEntries;
    bool debug = false;
    float previousHeight = 0.0f;
    mutable bool exportPending = false;
};

} // namespace dt
} // namespace quorvis
