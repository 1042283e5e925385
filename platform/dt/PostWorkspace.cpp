/*
 * Works on a private copy of the terrain posts that an operation touches: post loads each one on
 * first use, cut, deposit, press and slide change the copies, and flush writes the changed ones to
 * the pages. Soil layers are not copied; takeSoil, putSoil and pressSoil act on the soil manager
 * at once. Pages therefore match their soil layers again only after flush. Posts are addressed by
 * global indices (i, j), so work runs across page borders without special cases.
 */
#include "platform/dt/PostWorkspace.h"

#include "logging/Logger.h"
#include "platform/dt/HeightMap.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilAttributeMapManager.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <unordered_map>

namespace quorvis
{
namespace dt
{

QUORVIS_LOG_CATEGORY(workspaceCategory, "dt");

namespace
{
// Transfers smaller than this (metres) end the sliding.
constexpr double MIN_TRANSFER = 1.0e-6;
// Saturated loose soil flows out flatter than any dry soil stands: 5 degrees.
constexpr double LIQUID_REPOSE_SLOPE = 0.087488663525924;
// A face is followed this many posts down its slope.
constexpr int MAX_FACE_POSTS = 64;

// Opposite directions sit side by side, so k ^ 1 turns one into the other. The distances in slide
// follow the same order: along x, along y, then the diagonals.
const int NEIGHBOURS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
} // namespace

PostWorkspace::PostWorkspace(HeightMapManager& manager)
    : manager(manager), soil(manager.soilManager()),
      terrain(soil ? soil->getCurrentSoilProfile() : &SoilProfile::all().front()),
      spacingX(manager.getPostSpacing()[0]), spacingY(manager.getPostSpacing()[1])
{
    posts.reserve(512);
    order.reserve(512);
    // Cleared only after terrain has taken the current profile, which thus still sets the slopes
    // when attributes are disabled. From here on a null soil means that only heights are tracked.
    if (soil && !soil->getAttributesEnabled())
        soil = nullptr;
}

// Looks up how steep and how high the post's top soil stands. transfer calls it only when
// soilKnown is false, and remove, deposit and press clear that flag whenever they change the
// layers.
void PostWorkspace::knowSoil(int64_t i, int64_t j, Post& p)
{
    p.soilKnown = true;
    const SoilProfile* profile = terrain;
    bool liquid = false;
    if (soil)
    {
        const SoilAttributeSegment top = soil->getTopSegment(i, j);
        liquid = top.isLiquid();
        // Ground without a valid top segment, or with water on top, falls back to the terrain's
        // profile.
        if (top.valid() && !top.isWater())
            profile = &SoilProfile::forTexture(top.getClayPercentage(), top.getSiltPercentage(),
                                               top.getSandPercentage());
    }
    p.reposeSlope = liquid ? LIQUID_REPOSE_SLOPE : profile->getReposeSlope();
    // A critical height of 0 lets saturated soil slide from any dug face, however low.
    p.criticalHeight = liquid ? 0.0 : profile->getCriticalHeight();
}

PostWorkspace::Post& PostWorkspace::post(int64_t i, int64_t j)
{
    auto found = posts.find(key(i, j));
    if (found != posts.end())
        return found->second;
    const HeightMapManager::Location at = manager.locate(i, j);
    Post p;
    p.height = at.page->getHeight(at.column, at.row);
    p.undisturbed = at.page->getUndisturbedHeights()(at.column, at.row);
    // original is the height at first use, against which flush measures change; loaded comes from
    // the page's original heights and tells faceDrop whether the ground was dug into.
    p.original = p.height;
    p.loaded = at.page->getOriginalHeights()(at.column, at.row);
    if (!soil)
    {
        // Heights alone: the terrain's soil everywhere.
        p.soilKnown = true;
        p.reposeSlope = terrain->getReposeSlope();
        p.criticalHeight = terrain->getCriticalHeight();
    }
    // Remembers the order of first use, so that flush walks the posts in a repeatable order.
    order.emplace_back(i, j);
    // slide keeps references to posts while further calls add new ones, so the container must not
    // move its elements when it grows, as std::unordered_map guarantees.
    return posts.emplace(key(i, j), p).first->second;
}

// Finds the posts under the tool as seen from above, each with the lowest and highest tool surface
// over it, sorted row by row.
std::vector<PostWorkspace::ToolSpan> PostWorkspace::footprint(const TerrainModifier& modifier) const
{
    std::unordered_map<Key, ToolSpan, KeyHash> spans;
    for (const utility::Triangle& t : modifier.getTriangles())
    {
        const double ax = t[0][0], ay = t[0][1], bx = t[1][0], by = t[1][1], cx = t[2][0], cy = t[2][1];
        const double area = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
        if (!(std::fabs(area) >= 1e-12))
            continue; // seen edge-on from above, or not a number
        // With spacing 0.5, a triangle from x = 0.3 to 1.2 covers ceil(0.6) = 1 to floor(2.4) = 2,
        // the posts at 0.5 and 1.0. The small offsets keep posts that lie exactly on an edge.
        const double fi0 = std::ceil(std::min({ax, bx, cx}) / spacingX - 1e-9);
        const double fi1 = std::floor(std::max({ax, bx, cx}) / spacingX + 1e-9);
        const double fj0 = std::ceil(std::min({ay, by, cy}) / spacingY - 1e-9);
        const double fj1 = std::floor(std::max({ay, by, cy}) / spacingY + 1e-9);
        const double limit = 1.0e15;
        // Checked while still in doubles, since casting an oversized value to int64_t is
        // undefined. The negated comparisons also catch NaN.
        if (!((fi1 - fi0 + 1.0) * (fj1 - fj0 + 1.0) <= MAX_TOOL_POSTS) || !(std::fabs(fi0) < limit) ||
            !(std::fabs(fj0) < limit) || !std::isfinite(t[0][2] + t[1][2] + t[2][2]))
        {
            QUORVIS_LOG(workspaceCategory, LEVEL_WARN,
                        "Skipping a tool triangle from (" << ax << ", " << ay << ") to (" << bx << ", " << by
                                                          << ") and (" << cx << ", " << cy << ")");
            continue;
        }
        const auto i0 = int64_t(fi0), i1 = int64_t(fi1), j0 = int64_t(fj0), j1 = int64_t(fj1);
        for (int64_t j = j0; j <= j1; ++j)
            for (int64_t i = i0; i <= i1; ++i)
            {
                const double px = i * spacingX;
                const double py = j * spacingY;
                // Barycentric weights; dividing by the signed area makes them independent of the
                // winding. For corners (0, 0), (2, 0), (0, 2) and the point (1, 0.5), w1 is 0.5
                // and w2 and w0 are 0.25.
                const double w1 = ((px - ax) * (cy - ay) - (cx - ax) * (py - ay)) / area;
                const double w2 = ((bx - ax) * (py - ay) - (px - ax) * (by - ay)) / area;
                const double w0 = 1.0 - w1 - w2;
                const double eps = -1e-9;
                if (w0 < eps || w1 < eps || w2 < eps)
                    continue;
                const double z = w0 * t[0][2] + w1 * t[1][2] + w2 * t[2][2];
                // emplace leaves an existing span alone, so a post under several triangles has its
                // span widened by each.
                auto inserted = spans.emplace(key(i, j), ToolSpan{i, j, z, z});
                ToolSpan& span = inserted.first->second;
                span.low = std::min(span.low, z);
                span.high = std::max(span.high, z);
            }
    }
    std::vector<ToolSpan> result;
    result.reserve(spans.size());
    for (const auto& entry : spans)
        result.push_back(entry.second);
    // The hash map has no dependable order; sorting makes the result repeatable.
    std::sort(result.begin(), result.end(),
              [](const ToolSpan& a, const ToolSpan& b) { return a.j < b.j || (a.j == b.j && a.i < b.i); });
    return result;
}

std::pair<int64_t, int64_t> PostWorkspace::nearest(double x, double y) const
{
    // Halves round away from zero: x = 0.75 at spacing 0.5 gives 1.5 and so post 2.
    return {int64_t(std::llround(x / spacingX)), int64_t(std::llround(y / spacingY))};
}

// Collects the posts that touch the footprint, diagonals included, without belonging to it.
std::vector<std::pair<int64_t, int64_t>> PostWorkspace::ring(const std::vector<ToolSpan>& spans) const
{
    // (j, i) pairs sort row by row, like the spans.
    std::vector<std::pair<int64_t, int64_t>> inside;
    inside.reserve(spans.size());
    for (const ToolSpan& s : spans)
        inside.emplace_back(s.j, s.i);
    // binary_search below needs this order, whatever order the caller's spans come in.
    std::sort(inside.begin(), inside.end());
    std::vector<std::pair<int64_t, int64_t>> around;
    around.reserve(spans.size() * 2);
    for (const ToolSpan& s : spans)
        for (const auto& n : NEIGHBOURS)
        {
            const std::pair<int64_t, int64_t> jn(s.j + n[1], s.i + n[0]);
            if (!std::binary_search(inside.begin(), inside.end(), jn))
                around.push_back(jn);
        }
    std::sort(around.begin(), around.end());
    // Neighbouring spans share surrounding posts; unique drops these repeats only because equal
    // pairs now stand together.
    around.erase(std::unique(around.begin(), around.end()), around.end());
    std::vector<std::pair<int64_t, int64_t>> result;
    result.reserve(around.size());
    for (const auto& [j, i] : around)
        result.emplace_back(i, j);
    return result;
}

SoilAttributeSegment PostWorkspace::remove(int64_t i, int64_t j, double metres)
{
    Post& p = post(i, j);
    if (metres <= 0.0)
        return SoilAttributeSegment();
    p.height -= metres;
    // Digging into undisturbed ground lowers its level too. From height 10 with undisturbed 9.5,
    // removing 0.8 leaves both at 9.2, while removing 0.3 leaves 9.7 over 9.5.
    p.undisturbed = std::min(p.undisturbed, p.height);
    if (!soil)
        return SoilAttributeSegment();
    p.soilKnown = false;
    return soil->takeSoil(i, j, float(metres));
}

// Lowers the post to height and returns the depth of soil gained, counted after loosening. A post
// already at or below height stays as it is. taken, which may be null, is filled only when soil
// attributes are tracked.
double PostWorkspace::cut(int64_t i, int64_t j, double height, SoilAttributeSegment* taken)
{
    Post& p = post(i, j);
    const double removed = p.height - height;
    if (removed <= 0.0)
        return 0.0;
    // Must be worked out before remove, which changes both p.height and p.undisturbed.
    const double loose = std::max(0.0, std::min(removed, p.height - p.undisturbed));
    SoilAttributeSegment dug = remove(i, j, removed);
    if (!soil)
        return dugVolume(loose, removed - loose);
    dug.loosen();
    if (taken)
        taken->mixIn(dug);
    return dug.getLength();
}

double PostWorkspace::deposit(int64_t i, int64_t j, double metres, const SoilAttributeSegment& material)
{
    if (metres <= 0.0)
        return 0.0;
    Post& p = post(i, j);
    double rise = metres;
    if (soil)
    {
        p.soilKnown = false;
        // Without valid material the soil manager's pour segment is laid down instead.
        SoilAttributeSegment layer = material.valid() ? material : soil->getPourSegment(0.0f);
        layer.setLength(float(metres));
        // The surface follows the rise that putSoil reports, not the metres asked for, and the
        // caller gets the same figure.
        rise = soil->putSoil(i, j, layer);
    }
    p.height += rise;
    return rise;
}

SoilAttributeSegment PostWorkspace::press(int64_t i, int64_t j, double metres)
{
    Post& p = post(i, j);
    SoilAttributeSegment squeezed;
    if (soil && metres > 0.0)
    {
        p.soilKnown = false;
        // left is the part that could not be compacted and is dug out instead. Pressing 0.2 with
        // 0.05 left lowers the post by 0.15 here and by 0.05 in remove, 0.2 altogether.
        const float left = soil->pressSoil(i, j, float(metres));
        p.height -= metres - left;
        squeezed = remove(i, j, left);
    }
    // Pressed ground has no loose soil any more, so slide can move it only where a face exceeds
    // its critical height.
    p.undisturbed = p.height;
    return squeezed;
}

// Lets steep ground settle, starting from the seeds, by moving soil between neighbouring posts
// through a work queue. Soil stays within the seeds' bounding box widened by margin. Returns the
// posts still waiting when the budget ran out, ready to serve as seeds again.
std::vector<std::pair<int64_t, int64_t>>
PostWorkspace::slide(const std::vector<std::pair<int64_t, int64_t>>& seeds, int64_t margin,
                     std::size_t budget)
{
    std::vector<std::pair<int64_t, int64_t>> unsettled;
    if (seeds.empty())
        return unsettled;
    int64_t i0 = seeds[0].first, i1 = seeds[0].first, j0 = seeds[0].second, j1 = seeds[0].second;
    for (const auto& s : seeds)
    {
        i0 = std::min(i0, s.first);
        i1 = std::max(i1, s.first);
        j0 = std::min(j0, s.second);
        j1 = std::max(j1, s.second);
    }
    i0 -= margin;
    i1 += margin;
    j0 -= margin;
    j1 += margin;
    auto inside = [&](int64_t i, int64_t j) { return i >= i0 && i <= i1 && j >= j0 && j <= j1; };

    const double straightX = spacingX;
    const double straightY = spacingY;
    const double diagonal = std::sqrt(spacingX * spacingX + spacingY * spacingY);
    const double distances[8] = {straightX, straightX, straightY, straightY,
                                 diagonal,  diagonal,  diagonal,  diagonal};

    std::deque<std::pair<int64_t, int64_t>> queue;
    auto enqueue = [&](int64_t i, int64_t j, Post& p)
    {
        // The flag keeps a post from standing in the queue more than once at a time.
        if (!p.queued)
        {
            p.queued = true;
            queue.emplace_back(i, j);
        }
    };
    for (const auto& s : seeds)
        enqueue(s.first, s.second, post(s.first, s.second));

    // Drop of the face that falls from post a along neighbour direction k: the posts down that way for as
    // long as each step is steeper than a's soil stands. 0 for a face whose foot was not dug into.
    auto faceDrop = [&](int64_t ai, int64_t aj, unsigned k, double slope)
    {
        const double step = slope * distances[k];
        const double top = post(ai, aj).height;
        const Post* foot = &post(ai, aj);
        int64_t i = ai, j = aj;
        for (int n = 0; n < MAX_FACE_POSTS; ++n)
        {
            const int64_t ni = i + NEIGHBOURS[k][0], nj = j + NEIGHBOURS[k][1];
            if (!inside(ni, nj))
                break;
            const Post& next = post(ni, nj);
            if (foot->height - next.height <= step)
                break;
            foot = &next;
            i = ni;
            j = nj;
        }
        // With a step of 0.5 and heights 3, 2, 1, 0.8, the walk stops at 1, as the last drop is
        // only 0.2. The face is 2 high, provided the foot lies below its loaded height.
        return foot->height < foot->loaded - MIN_TRANSFER ? top - foot->height : 0.0;
    };

    // Moves soil from a down to b until their slope is at a's repose slope, or a has no soil left that may
    // go: loose soil always, undisturbed soil where it stands in a face higher than it can hold.
    auto transfer = [&](Post& a, Post& b, int64_t ai, int64_t aj, int64_t bi, int64_t bj, unsigned k) -> bool
    {
        // Tested first because it spares the soil lookup for a post that is no higher than its
        // neighbour.
        if (a.height - b.height <= MIN_TRANSFER)
            return false;
        if (!a.soilKnown)
            knowSoil(ai, aj, a);
        const double excess = a.height - b.height - a.reposeSlope * distances[k];
        if (excess <= MIN_TRANSFER)
            return false;
        const double loose = std::max(0.0, a.height - a.undisturbed);
        // Half, because what a loses b gains. With a difference of 2.0, slope 0.8 and distance 1,
        // the excess is 1.2; moving 0.6 leaves a difference of 0.8, if the soil keeps its volume.
        double amount = 0.5 * excess;
        if (amount > loose && faceDrop(ai, aj, k, a.reposeSlope) <= a.criticalHeight)
            amount = loose;
        if (amount <= MIN_TRANSFER)
            return false;
        // The part taken from undisturbed ground is split off, since dugVolume treats it apart
        // from soil that is already loose.
        const double bank = std::max(0.0, amount - loose);
        a.eroded += amount;
        if (!soil)
        {
            a.height -= amount;
            a.undisturbed = std::min(a.undisturbed, a.height);
            b.height += dugVolume(amount - bank, bank);
            return true;
        }
        SoilAttributeSegment moved = remove(ai, aj, amount);
        moved.loosen();
        // The soil that left the post is gathered here so that flush can hand it to the erosion
        // hook.
        a.slid.mixIn(moved);
        deposit(bi, bj, moved.getLength(), moved);
        return true;
    };

    std::size_t transfers = 0;
    // The budget is tested between posts, and one post can make up to eight transfers, so the
    // count may pass it by at most seven.
    while (!queue.empty() && transfers < budget)
    {
        // Copied, not bound by reference, because pop_front destroys the front element.
        const auto [i, j] = queue.front();
        queue.pop_front();
        Post* p = &post(i, j);
        p->queued = false;
        // Locked posts neither give nor take soil.
        if (p->locked)
            continue;
        for (unsigned k = 0; k < 8; ++k)
        {
            const int64_t ni = i + NEIGHBOURS[k][0];
            const int64_t nj = j + NEIGHBOURS[k][1];
            // Posts changed at the region's edge seed the next call (flush), which reaches further.
            if (!inside(ni, nj))
                continue;
            Post& n = post(ni, nj);
            if (n.locked)
                continue;
            const unsigned back = k ^ 1u; // the opposite direction
            // Soil moves only downhill, so at most one of the two directions can succeed.
            if (transfer(*p, n, i, j, ni, nj, k) || transfer(n, *p, ni, nj, i, j, back))
            {
                ++transfers;
                // Both heights changed, so the slopes to all their other neighbours must be looked
                // at again.
                enqueue(ni, nj, n);
                enqueue(i, j, *p);
            }
        }
    }
    // Out of budget: what is still queued goes on in a later call.
    for (const auto& [i, j] : queue)
    {
        // Without this reset a later slide on the same workspace would take the post for queued
        // and never enqueue it.
        post(i, j).queued = false;
        unsettled.emplace_back(i, j);
    }
    return unsettled;
}

// Writes every changed post to its page and returns how many were written; with reportToHooks it
// then reports erosion post by post and displacement page by page.
std::size_t PostWorkspace::flush(bool reportToHooks)
{
    // By page index, so that the hooks see the pages in the same order on every run.
    std::map<DynamicTerrainPageIndex, std::pair<HeightMap*, double>> displacement;
    std::size_t written = 0;
    for (const auto& [i, j] : order)
    {
        Post& p = posts[key(i, j)];
        const HeightMapManager::Location at = manager.locate(i, j);
        const float storedUndisturbed = at.page->getUndisturbedHeights()(at.column, at.row);
        // The undisturbed height is compared as a float because that is how the page stores it; a
        // difference lost in that rounding is no change.
        if (p.height == p.original && float(p.undisturbed) == storedUndisturbed)
            continue;
        manager.writePost(DynamicTerrainPagePost(at.page->getIndex(), at.column, at.row), float(p.height),
                          float(p.undisturbed));
        auto& moved = displacement[at.page->getIndex()];
        moved.first = at.page;
        // Absolute changes are summed, so cutting and filling on one page do not cancel out.
        moved.second += std::fabs(p.height - p.original);
        // Each written post is noted with the manager as a possible start for further sliding.
        manager.unsettled.emplace(i, j);
        ++written;
    }
    if (!reportToHooks)
        return written;
    // A second pass, so that the hooks run only after all the heights have been written.
    for (const auto& [i, j] : order)
    {
        const Post& p = posts[key(i, j)];
        // Soil passing through a post on its way down is not lost there; report the net loss.
        const double lost = p.original - p.height;
        // If 0.5 slid off a post and 0.5 slid onto it, lost is 0 and nothing is reported; the same
        // holds for a post that was only dug, since eroded grows in slide alone.
        if (p.eroded <= 0.0 || lost <= 0.0)
            continue;
        const HeightMapManager::Location at = manager.locate(i, j);
        manager.erodeToPostCallback(true, false, float(lost), p.slid,
                                    DynamicTerrainPagePost(at.page->getIndex(), at.column, at.row),
                                    float(p.original));
    }
    for (const auto& entry : displacement)
        manager.applyHeightDisplacementCallback(float(entry.second.second), 0.0f, entry.second.first);
    return written;
}

} // namespace dt
} // namespace quorvis
