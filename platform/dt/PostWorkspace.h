// The posts one soil operation works on, held in double precision and written back once.
#pragma once

#include "platform/dt/SoilAttributeSegment.h"
#include "platform/dt/SoilProfile.h"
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
        /// Height as loaded: faces whose foot lies below it were exposed by digging.
        double loaded = 0.0;
        double eroded = 0.0;
        bool locked = false;
        bool queued = false;
        /// The soil that slid off this post (with soil attributes).
        SoilAttributeSegment slid;
        /// Repose slope and critical height of the soil on top; read when first needed after a change.
        bool soilKnown = false;
        double reposeSlope = 0.0;
        double criticalHeight = 0.0;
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

    /// Lowers a post to `height` and answers the volume the soil taken has once dug (post-height units,
    /// >= 0): undisturbed soil swells by the phase relations (heights alone: by the terrain profile's
    /// swell). With soil attributes the dug soil, loosened, is mixed into `taken`.
    double cut(int64_t i, int64_t j, double height, SoilAttributeSegment* taken);
    /// Lowers a post by `metres` and answers the soil as it lay (with soil attributes; else invalid).
    SoilAttributeSegment remove(int64_t i, int64_t j, double metres);
    /// Puts `metres` of soil of a material (the pour composition when it is invalid) on a post; the post
    /// rises by what the column grows, which it answers.
    double deposit(int64_t i, int64_t j, double metres, const SoilAttributeSegment& soil);
    /// Volume (post-height units) that heights-only soil has once dug: the part that lay below the
    /// undisturbed surface swells by the terrain profile's swell.
    double dugVolume(double loose, double bank) const
    {
        return loose + bank * (1.0 + terrain->getParameters().swell);
    }
    /// True when soil attributes are followed.
    bool followsSoil() const { return soil != nullptr; }
    /// Presses the top of a post's column so that it gives back `metres` it just received (with soil
    /// attributes; see SoilAttributePost::pressTop) and marks the surface as solid ground; answers the
    /// soil taken off the top again because the column could not give that much.
    SoilAttributeSegment press(int64_t i, int64_t j, double metres);
    /// Lets soil slide from the seeds outward until no slope between neighbours (diagonals included)
    /// exceeds the repose slope of the soil that would slide. Loose soil slides; undisturbed soil too where
    /// it stands in a face higher than its critical height whose foot digging has lowered below the loaded
    /// terrain (the loaded terrain's own slopes are taken as they are). Locked posts neither give nor take.
    /// Works within `margin` posts of the seeds' bounding box and at most `budget` transfers; posts left out
    /// of balance are answered, to go on in a later call.
    std::vector<std::pair<int64_t, int64_t>> slide(const std::vector<std::pair<int64_t, int64_t>>& seeds,
                                                   int64_t margin, std::size_t budget);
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
    /// Fills the post's repose slope and critical height from the soil on top.
    void knowSoil(int64_t i, int64_t j, Post& p);

    HeightMapManager& manager;
    SoilAttributeMapManager* soil;
    /// The profile of the terrain's soil, for heights without soil attributes.
    const SoilProfile* terrain;
    double spacingX;
    double spacingY;
    std::unordered_map<Key, Post, KeyHash> posts;
    std::vector<std::pair<int64_t, int64_t>> order;
};

} // namespace dt
} // namespace quorvis
