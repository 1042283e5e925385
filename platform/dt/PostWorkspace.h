// The posts one soil operation works on, held in double precision and written back once.
#pragma once

#include "platform/dt/SoilAttributeSegment.h"
#include "platform/dt/TerrainModifier.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvis
{
namespace dt
{

class HeightMapManager;
class SoilAttributeMapManager;

/// Global post (i, j) lies at (i * spacingX, j * spacingY); pages share border posts, so every post is
/// held once here whichever pages contain it. Posts are read from the pages on first use; flush writes
/// the changed ones back through the pages' setHeight and reports erosion and displacement to the
/// manager's hooks.
class PostWorkspace
{
public:
    struct Post
    {
        double height = 0.0;
        double undisturbed = 0.0;
        double original = 0.0;
        double eroded = 0.0;
        bool locked = false;
        bool queued = false;
    };
    /// Where a tool reaches one post: its underside and top.
    struct ToolSpan
    {
        int64_t i;
        int64_t j;
        double low;
        double high;
    };

    /// Largest number of posts one tool triangle may cover (a 250 m square at the default spacing).
    static constexpr double MAX_TOOL_POSTS = 1.0e6;

    explicit PostWorkspace(HeightMapManager& manager);

    Post& post(int64_t i, int64_t j);
    /// Posts under the tool's triangles, in (j, i) order. Triangles that are not finite, or that would
    /// cover more than MAX_TOOL_POSTS posts, are skipped with a log message.
    std::vector<ToolSpan> footprint(const TerrainModifier& modifier) const;
    /// Global post nearest a terrain-local point.
    std::pair<int64_t, int64_t> nearest(double x, double y) const;
    /// Posts around (not in) a footprint: the 8-neighbour ring.
    std::vector<std::pair<int64_t, int64_t>> ring(const std::vector<ToolSpan>& spans) const;

    /// Lowers a post to `height`; answers the height taken (>= 0) and mixes the soil into `taken`.
    double cut(int64_t i, int64_t j, double height, SoilAttributeSegment* taken);
    /// Adds `metres` of soil on a post (loose unless `compact`).
    void deposit(int64_t i, int64_t j, double metres, const SoilAttributeSegment& soil);
    /// Marks the top of solid ground at a post's current height, compacted to `degree`.
    void compact(int64_t i, int64_t j, double degree, double depth);
    /// Lets loose soil slide from the seeds outward until no slope between neighbours (diagonals
    /// included) exceeds REPOSE_SLOPE; locked posts neither give nor take. Stays within `margin` posts of
    /// the seeds' bounding box.
    void slide(const std::vector<std::pair<int64_t, int64_t>>& seeds, int64_t margin);
    /// Writes the changed posts back and answers how many; with `reportToHooks` also tells the manager's
    /// erosion hook of every post that lost soil by sliding and its displacement hook of every changed page.
    std::size_t flush(bool reportToHooks);

    double getSpacingX() const { return spacingX; }
    double getSpacingY() const { return spacingY; }

private:
    using Key = std::pair<int64_t, int64_t>;
    struct KeyHash
    {
        std::size_t operator()(const Key& k) const
        {
            return std::hash<uint64_t>()(uint64_t(k.first) * 0x9E3779B97F4A7C15ull ^ uint64_t(k.second));
        }
    };
    static Key key(int64_t i, int64_t j) { return Key(i, j); }

    HeightMapManager& manager;
    SoilAttributeMapManager* soil;
    double spacingX;
    double spacingY;
    std::unordered_map<Key, Post, KeyHash> posts;
    std::vector<std::pair<int64_t, int64_t>> order;
};

} // namespace dt
} // namespace quorvis
