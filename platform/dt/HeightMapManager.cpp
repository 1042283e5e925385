/*
 * Keeps a grid of height pages, created on demand, and moves soil across their borders by global
 * post number. Tool and pouring operations share one path: a PostWorkspace gathers the posts, soil
 * is removed and deposited there, settle lets it slide, and flush ends the operation. What one
 * slide cannot finish waits in unsettled and seeds the next processGranularDisplacement. Received
 * records go another way, imported page by page and then committed. Posts on page borders have a
 * copy on each page that holds them, so writes, stitching and imports all have to keep those
 * copies equal.
 */
#include "platform/dt/HeightMapManager.h"

#include "logging/Logger.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMap.h"
#include "platform/dt/HeightMapFactory.h"
#include "platform/dt/HeightSampler.h"
#include "platform/dt/PageGrid.h"
#include "platform/dt/PageRecordSize.h"
#include "platform/dt/PostWorkspace.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/gmtl/VecOps.h"

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace dt
{

QUORVIS_LOG_CATEGORY(heightManagerCategory, "dt");

namespace
{
// Sliding reaches this many posts beyond the posts that changed in one call ...
constexpr int64_t SLIDE_MARGIN = 24;
// ... and makes at most this many transfers; what is left settles in the next calls.
constexpr std::size_t SLIDE_TRANSFERS = 10000;
// A tool this close above a post (metres) counts as resting on it.
constexpr double TOUCH_DISTANCE = 1.0e-6;

} // namespace

// A null sampler is replaced by one owned here, so both sampler and factory are set when
// construction ends. A sampler passed in stays the caller's and has to outlive the manager.
HeightMapManager::HeightMapManager(HeightSampler* heightSampler) : sampler(heightSampler), factory(nullptr)
{
    if (!sampler)
    {
        ownSampler = std::make_unique<HeightSampler>();
        sampler = ownSampler.get();
    }
    ownFactory = std::make_unique<HeightMapFactory>();
    factory = ownFactory.get();
    sampler->setPageBreadth(pageBreadth[0], pageBreadth[1]);
}

HeightMapManager::~HeightMapManager() = default;

// Repeating the present geometry succeeds even with pages loaded; a different one is refused until
// the grid is empty, because existing pages were built with the old post counts and spacing.
bool HeightMapManager::initialize(float breadthX, float breadthY, uint32_t columns, uint32_t rows)
{
    const bool same = gridDimensions[0] == columns && gridDimensions[1] == rows &&
                      pageBreadth[0] == breadthX && pageBreadth[1] == breadthY;
    if (same)
        return true;
    if (!heightMaps.empty())
    {
        QUORVIS_LOG(heightManagerCategory, LEVEL_ERROR,
                    "Page geometry cannot change while height pages exist");
        return false;
    }
    // Returning before the base call leaves the present geometry in force when the new one is
    // refused.
    if (PageRecordSize::heightBytes(columns, rows) > PageRecordSize::LIMIT)
    {
        QUORVIS_LOG(heightManagerCategory, LEVEL_ERROR,
                    "Refusing page geometry of "
                        << columns << " x " << rows << " posts: a height page record of "
                        << PageRecordSize::heightBytes(columns, rows) << " bytes exceeds the limit of "
                        << PageRecordSize::LIMIT << " bytes");
        return false;
    }
    if (!DynamicTerrainPageManager::initialize(breadthX, breadthY, columns, rows))
        return false;
    // The sampler learns the new breadth only after the base has accepted it, so the two cannot
    // disagree after a refusal.
    sampler->setPageBreadth(pageBreadth[0], pageBreadth[1]);
    return true;
}

void HeightMapManager::setHeightMapFactory(HeightMapFactory* newFactory)
{
    // Null brings back the built-in factory, so factory stays usable without checks elsewhere.
    factory = newFactory ? newFactory : ownFactory.get();
}

HeightMap* HeightMapManager::createHeightMap(const DynamicTerrainPageIndex& index)
{
    utility::Grid2d<float> heights(gridDimensions[0], gridDimensions[1]);
    sampler->sampleHeights(index, heights);
    HeightMap* page = factory->createHeightMap(index, postSpacing[0], postSpacing[1], heights);
    if (!page)
        return nullptr;
    page->setOrigin(DynamicTerrainPageManager::toTerrainLocal(index));
    // With push false the new page takes the border heights of pages already there, so soil moved
    // on them earlier is not overwritten by fresh samples. This has to follow the sampling, which
    // fills the borders too.
    stitchToNeighbors(page, false, stitchTolerance);
    addHeightMap(index, page);
    return page;
}

void HeightMapManager::addHeightMap(const DynamicTerrainPageIndex& index, HeightMap* page)
{
    heightMaps[index] = page;
}

HeightMap* HeightMapManager::getHeightMap(const DynamicTerrainPageIndex& index) const
{
    const auto found = heightMaps.find(index);
    return found == heightMaps.end() ? nullptr : found->second;
}

HeightMap* HeightMapManager::getOrCreateHeightMap(const DynamicTerrainPageIndex& index)
{
    if (HeightMap* page = getHeightMap(index))
        return page;
    HeightMap* page = createHeightMap(index);
    // An override may hand the page back without adding it; the grid must still know it.
    if (page && !getHeightMap(index))
        heightMaps[index] = page;
    return page;
}

HeightMap* HeightMapManager::removePage(const DynamicTerrainPageIndex& index)
{
    const auto found = heightMaps.find(index);
    if (found == heightMaps.end())
        return nullptr;
    HeightMap* page = found->second;
    heightMaps.erase(found);
    // Its posts need no settling any more; left as seeds they would bring the page back from the sampler.
    for (auto seed = unsettled.begin(); seed != unsettled.end();)
        seed = toPagePost(seed->first, seed->second).index == index ? unsettled.erase(seed) : std::next(seed);
    return page;
}

void HeightMapManager::clear()
{
    std::map<DynamicTerrainPageIndex, HeightMap*> pages;
    // The grid is emptied before the first release, so a lookup made while pages are being
    // released cannot return one that is already gone.
    pages.swap(heightMaps);
    unsettled.clear();
    for (const auto& entry : pages)
        factory->releaseHeightMap(entry.second);
}

void HeightMapManager::onDirty(HeightMap*) {}

void HeightMapManager::postProcessGranularDisplacement() {}

void HeightMapManager::erodeToPostCallback(bool, bool, float, const SoilAttributeSegment&,
                                           const DynamicTerrainPagePost&, float)
{
}

void HeightMapManager::applyHeightDisplacementCallback(float, float, HeightMap*) {}

void HeightMapManager::commit()
{
    for (const auto& entry : heightMaps)
    {
        HeightMap* page = entry.second;
        if (!page->getDirty())
            continue;
        onDirty(page);
        page->commitGrid();
    }
    // Soil maps follow once all dirty height pages are committed, so they are not updated against
    // a half-committed grid.
    SoilAttributeMapManager* soil = soilManager();
    if (soil && soil->getAttributesEnabled())
        soil->updateMaps();
}

SoilAttributeMapManager* HeightMapManager::soilManager() const
{
    return DynamicTerrainManager::instance()->getSoilAttributeMapManager();
}

void HeightMapManager::stitchToNeighbors(HeightMap* page, bool push, float tolerance)
{
    // The lookup is getHeightMap and not getOrCreateHeightMap: stitching one page must not create
    // its neighbours, which would be stitched in turn and create theirs.
    PageGrid::stitch(
        page, [this](const DynamicTerrainPageIndex& i) { return getHeightMap(i); }, push, false, tolerance);
}

HeightMapManager::Location HeightMapManager::locate(int64_t i, int64_t j)
{
    const DynamicTerrainPagePost post = toPagePost(i, j);
    return Location{getOrCreateHeightMap(post.index), post.column, post.row};
}

void HeightMapManager::writePost(const DynamicTerrainPagePost& primary, float height, float undisturbed)
{
    // Pages that do not exist are skipped; when one is created later, stitching gives it the
    // heights along the shared border.
    auto write = [&](const DynamicTerrainPageIndex& index, uint32_t c, uint32_t r)
    {
        if (HeightMap* page = getHeightMap(index))
        {
            page->setHeight(c, r, height, true, false, 0.0f);
            // The undisturbed surface travels with the height because the soil between the two
            // counts as loose; copying one alone would give the pages different loose depths at
            // the same post.
            page->setUndisturbedHeight(c, r, undisturbed);
        }
    };
    write(primary.index, primary.column, primary.row);
    PageGrid::forEachOtherHolder(primary, gridDimensions[0] - 1, gridDimensions[1] - 1, write);
}

// Neighbouring pages overlap by one post. With 5 posts a side, column 4 of page 0 is global post 0
// * 4 + 4 = 4, which toPagePost places at column 0 of page 1; writePost then brings all existing
// holders into line.
void HeightMapManager::shareBorderPost(const HeightMap& page, uint32_t column, uint32_t row)
{
    // The post as the grid knows it: on the page that holds it away from its east and north borders.
    writePost(toPagePost(int64_t(page.getIndex().x) * (gridDimensions[0] - 1) + column,
                         int64_t(page.getIndex().y) * (gridDimensions[1] - 1) + row),
              page.getHeight(column, row), page.getUndisturbedHeights()(column, row));
}

float HeightMapManager::getPostHeight(int64_t i, int64_t j)
{
    const Location at = locate(i, j);
    return at.page->getHeight(at.column, at.row);
}

// Each post stands for one cell of post area: a flat height of 2 over posts 0 to 1 both ways sums
// to 8, times the post area. Volume counts from height 0, so ground below it subtracts, and a
// reversed range gives 0. Asking about ground without pages creates them.
double HeightMapManager::getVolume(int64_t i0, int64_t j0, int64_t i1, int64_t j1)
{
    double sum = 0.0;
    for (int64_t j = j0; j <= j1; ++j)
        for (int64_t i = i0; i <= i1; ++i)
            sum += getPostHeight(i, j);
    return sum * getPostArea();
}

gmtl::Vec3d HeightMapManager::toTerrainLocal(const DynamicTerrainPagePost& post) const
{
    return DynamicTerrainPageManager::toTerrainLocal(post.index) +
           gmtl::Vec3d(post.column * double(postSpacing[0]), post.row * double(postSpacing[1]), 0.0);
}

std::array<gmtl::Vec3d, 4> HeightMapManager::getLocalCorners(const PageRecordFrame& update) const
{
    const DynamicTerrainManager* terrain = DynamicTerrainManager::instance();
    // All corners are summed while still geocentric and converted afterwards, because the
    // conversion is meant for positions and a bare edge vector is not one.
    const gmtl::Vec3d& southWest = update.getOrigin();
    const gmtl::Vec3d& northWest = update.getNorthWestVector();
    const gmtl::Vec3d& southEast = update.getSouthEastVector();
    return {terrain->convertGccToTerrainLocal(southWest),
            terrain->convertGccToTerrainLocal(southWest + northWest),
            terrain->convertGccToTerrainLocal(southWest + northWest + southEast),
            terrain->convertGccToTerrainLocal(southWest + southEast)};
}

TerrainModifiedResult HeightMapManager::pushDownTerrain(const TerrainModifier& modifier, bool testOnly)
{
    TerrainModifiedResult result;
    pushDownTerrain(modifier, result, testOnly);
    return result;
}

// Works in two passes. The first takes the overlap of tool and ground out of each post, puts the
// compacted share back and gathers the rest; the second spreads that rest over the ring around the
// tool and lets it slide. The ring must wait until every post in contact is known and locked, or
// the berm could land under the tool.
void HeightMapManager::pushDownTerrain(const TerrainModifier& modifier, TerrainModifiedResult& result,
                                       bool testOnly)
{
    // The caller may pass in a result used before, so its old values and contact points go first.
    result.heightChange = 0.0f;
    result.postsTouched = 0;
    result.contactPoints.clear();
    PostWorkspace ws(*this);
    const std::vector<PostWorkspace::ToolSpan> spans = ws.footprint(modifier);
    const double share = modifier.getCompactionPercentage();
    double pressed = 0.0;
    // What the tool presses aside: soil with attributes, else a volume.
    SoilAttributeSegment berm;
    double bermVolume = 0.0;
    std::vector<PostWorkspace::ToolSpan> touched;
    for (const PostWorkspace::ToolSpan& s : spans)
    {
        PostWorkspace::Post& p = ws.post(s.i, s.j);
        // Positive where the underside lies below the surface: ground at 1.2 and a tool at 1.0
        // give a depth of 0.2. Posts the tool only hovers over or just touches are skipped.
        const double depth = p.height - s.low;
        if (depth <= 0.0)
            continue;
        // Only where the tool is in the ground does it hold the soil in place.
        p.locked = true;
        touched.push_back(s);
        pressed += depth;
        ++result.postsTouched;
        result.contactPoints.offer(TerrainContactPoint{
            gmtl::Vec3d(s.i * ws.getSpacingX(), s.j * ws.getSpacingY(), s.low), float(depth)});
        if (testOnly)
            continue;
        // Splits the depth into loose soil and ground below the undisturbed surface. Height 1.2,
        // undisturbed 1.1 and depth 0.3 give 0.1 loose and 0.2 undisturbed. It is worked out
        // before remove acts on the post, since it needs the old height.
        const double loose = std::max(0.0, std::min(depth, p.height - p.undisturbed));
        const SoilAttributeSegment piece = ws.remove(s.i, s.j, depth);
        if (!ws.followsSoil())
        {
            // Heights alone cannot keep the pressed share: it is compacted into the ground unseen.
            bermVolume += (1.0 - share) * ws.dugVolume(loose, depth - loose);
            if (share > 0.0)
                ws.press(s.i, s.j, 0.0);
            continue;
        }
        // The pressed share goes back under the tool and the column is pressed until it fits beneath it;
        // the rest, and what a dense column cannot take, is pressed aside.
        if (share > 0.0)
        {
            // With depth 0.2 and a share of 0.25, 0.05 goes back under the tool here and 0.15
            // joins the berm below. The rise that deposit answers tells press how much has to be
            // pressed away again.
            const double rise = ws.deposit(s.i, s.j, share * depth, piece);
            berm.mixIn(ws.press(s.i, s.j, rise));
        }
        berm.mixIn(piece.part(float((1.0 - share) * depth)));
    }
    // A sum over posts, not a mean: depths of 0.1 and 0.2 give -0.3. A test run sets it too, and
    // leaves before anything is spread or flushed.
    result.heightChange = float(-pressed);
    if (testOnly || pressed <= 0.0)
        return;
    const std::vector<std::pair<int64_t, int64_t>> around = ws.ring(touched);
    if (!modifier.getRemoveTerrain() && !around.empty())
    {
        // Loosening changes the soil's length, so it comes before the length is shared out;
        // otherwise the ring would get the height of the denser soil.
        berm.loosen();
        const double each = (ws.followsSoil() ? berm.getLength() : bermVolume) / double(around.size());
        for (const auto& [i, j] : around)
            ws.deposit(i, j, each, berm);
        settle(ws, around);
    }
    // False leaves out the displacement callbacks, which belong to processGranularDisplacement;
    // pour does the same.
    lastPostsTouched = ws.flush(false);
}

void HeightMapManager::settle(PostWorkspace& ws, const std::vector<std::pair<int64_t, int64_t>>& seeds)
{
    // Whatever slide could not finish is kept for later. The set holds a post once even if several
    // calls leave it over.
    for (const auto& post : ws.slide(seeds, SLIDE_MARGIN, SLIDE_TRANSFERS))
        unsettled.insert(post);
}

void HeightMapManager::pour(const gmtl::Vec3d& position, double radius, float volume)
{
    // The comparisons are written as negations so that NaN fails them and is refused along with
    // zero and negative volumes.
    if (!(volume > 0.0f) || !(radius >= 0.0) || !std::isfinite(radius) || !std::isfinite(volume))
        return;
    PostWorkspace ws(*this);
    const double sx = ws.getSpacingX();
    const double sy = ws.getSpacingY();
    // Estimated in floating point before any cast to an integer, so a huge radius is refused and
    // cannot overflow the post numbers. Radius 2 at spacing 1 gives 5 * 5 = 25 posts.
    const double posts = (2.0 * radius / sx + 1.0) * (2.0 * radius / sy + 1.0);
    if (!(posts <= PostWorkspace::MAX_TOOL_POSTS) || !std::isfinite(position[0]) ||
        !std::isfinite(position[1]) || std::fabs(position[0]) > 1e12 || std::fabs(position[1]) > 1e12)
    {
        QUORVIS_LOG(heightManagerCategory, LEVEL_WARN,
                    "Refusing to pour at (" << position[0] << ", " << position[1] << ") over a radius of "
                                            << radius);
        return;
    }
    // Rounding inwards keeps the range within the radius on each axis: position 0.5, radius 1 and
    // spacing 1 give posts ceil(-0.5) = 0 to floor(1.5) = 1.
    const auto i0 = int64_t(std::ceil((position[0] - radius) / sx));
    const auto i1 = int64_t(std::floor((position[0] + radius) / sx));
    const auto j0 = int64_t(std::ceil((position[1] - radius) / sy));
    const auto j1 = int64_t(std::floor((position[1] + radius) / sy));
    std::vector<std::pair<std::pair<int64_t, int64_t>, double>> weights;
    double total = 0.0;
    for (int64_t j = j0; j <= j1; ++j)
        for (int64_t i = i0; i <= i1; ++i)
        {
            const double d = std::hypot(i * sx - position[0], j * sy - position[1]);
            // The weight falls from 1 at the centre to 0 at the rim, so half the radius away
            // counts 0.5. Radius 0 is handled apart to avoid dividing by zero.
            const double w = radius > 0.0 ? 1.0 - d / radius : 1.0;
            if (w <= 0.0)
                continue;
            weights.push_back({{i, j}, w});
            total += w;
        }
    // A cone narrower than the post spacing can miss every post; the nearest one then takes the
    // whole volume.
    if (weights.empty())
    {
        weights.push_back({ws.nearest(position[0], position[1]), 1.0});
        total = 1.0;
    }
    SoilAttributeMapManager* soil = soilManager();
    const SoilAttributeSegment material = soil ? soil->getPourSegment(1.0f) : SoilAttributeSegment();
    // Turns the volume into the height it would have on a single post: 2 m^3 on a post area of
    // 0.25 is 8 m.
    const double height = volume / getPostArea();
    std::vector<std::pair<int64_t, int64_t>> seeds;
    for (const auto& [post, w] : weights)
    {
        // Dividing by the total makes the shares add up to the full height whatever the cone
        // covers: weights 1, 0.5 and 0.5 split 8 m into 4, 2 and 2.
        ws.deposit(post.first, post.second, height * w / total, material);
        seeds.push_back(post);
    }
    settle(ws, seeds);
    lastPostsTouched = ws.flush(false);
}

namespace
{
using PostList = std::vector<std::pair<int64_t, int64_t>>;

// A closed tool pushes what it cut ahead of it (to the ring posts on the side it moves to).
void pushAhead(PostWorkspace& ws, const PostList& around, const TerrainModifier& modifier,
               const float direction[3], double cut, const SoilAttributeSegment& soil)
{
    if (cut <= 0.0 || around.empty())
        return;
    const gmtl::Vec3d centre = modifier.getCentroid();
    // A missing direction becomes the zero vector, whose product with any offset is 0, so no post
    // counts as ahead and the whole ring shares the soil.
    const gmtl::Vec3d dir(direction ? direction[0] : 0.0f, direction ? direction[1] : 0.0f, 0.0);
    // The sign of the product picks the side. For a tool moving along x, a post 1 m in front gives
    // a positive value and is kept; one level with the centre gives 0 and is left out, like those
    // behind.
    PostList ahead;
    for (const auto& [i, j] : around)
        if (gmtl::dot(gmtl::Vec3d(i * ws.getSpacingX() - centre[0], j * ws.getSpacingY() - centre[1], 0.0),
                      dir) > 0.0)
            ahead.emplace_back(i, j);
    const PostList& targets = ahead.empty() ? around : ahead;
    for (const auto& [i, j] : targets)
        ws.deposit(i, j, cut / double(targets.size()), soil);
}

// Where soil leaving through the mouth lands: the post under it, or the free post nearest it when the
// tool stands in the ground there.
std::pair<int64_t, int64_t> spillTarget(PostWorkspace& ws, const gmtl::Vec3d& mouth, const PostList& around)
{
    std::pair<int64_t, int64_t> target = ws.nearest(mouth[0], mouth[1]);
    // A locked post has the tool in its ground, so soil put there would end up inside the tool.
    // With an empty ring the post under the mouth is still the answer.
    if (!ws.post(target.first, target.second).locked)
        return target;
    double best = 1e300;
    for (const auto& [i, j] : around)
    {
        const double d = std::hypot(i * ws.getSpacingX() - mouth[0], j * ws.getSpacingY() - mouth[1]);
        if (d < best)
        {
            best = d;
            target = {i, j};
        }
    }
    return target;
}

// The soil surface in a tool rises or falls by a volume change spread over its horizontal area.
void raiseSurface(std::vector<utility::Triangle>& surface, double volume)
{
    // Sums the triangles' areas as seen from above; the absolute value makes the winding order
    // irrelevant. Legs of 2 and 3 along x and y give an area of 3, and a volume of 1.5 then lifts
    // each corner by 0.5.
    double area = 0.0;
    for (const utility::Triangle& t : surface)
        area += 0.5 * std::fabs((t[1][0] - t[0][0]) * (t[2][1] - t[0][1]) -
                                (t[2][0] - t[0][0]) * (t[1][1] - t[0][1]));
    // An empty or upright surface has no horizontal area to spread the volume over and stays as it
    // is.
    if (!(area > 1e-9))
        return;
    for (utility::Triangle& t : surface)
        for (unsigned k = 0; k < 3; ++k)
            t[k][2] += volume / area;
}
} // namespace

std::vector<std::pair<int64_t, int64_t>> HeightMapManager::takeSettleSeeds()
{
    // Copied before the set is emptied; settle puts back what is still out of balance after the
    // next slide. The list may name a post twice, for instance a border post found on two dirty
    // pages.
    std::vector<std::pair<int64_t, int64_t>> seeds(unsettled.begin(), unsettled.end());
    unsettled.clear();
    // Posts changed from outside (direct edits of pages) settle too.
    for (const auto& [index, page] : heightMaps)
    {
        if (!page->getDirty())
            continue;
        // Global number of the page's first column: with 5 posts a side, page 2 starts at 2 * 4 =
        // 8. The product is made in 64 bits.
        const int64_t bi = int64_t(index.x) * (gridDimensions[0] - 1);
        const int64_t bj = int64_t(index.y) * (gridDimensions[1] - 1);
        for (uint32_t r = 0; r < page->getNumRows(); ++r)
            for (uint32_t c = 0; c < page->getNumColumns(); ++c)
                if (page->getLooseSoilOffset(c, r) > 0.0f)
                    seeds.emplace_back(bi + c, bj + r);
    }
    return seeds;
}

// Runs one step in fixed order: collect seeds, cut with the tool, fill it or push soil ahead,
// spill from an upturned tool, slide, flush, then adjust the surface and amount. An empty modifier
// skips the tool's part and just settles the ground. Without an amount nothing can be held, so the
// answer is 0.
float HeightMapManager::processGranularDisplacement(float dt, const TerrainModifier& modifier,
                                                    const float direction[3],
                                                    std::vector<utility::Triangle>* surface, float* amount)
{
    PostWorkspace ws(*this);
    SoilAttributeMapManager* soil = soilManager();
    // Kept apart from held so the surface can be moved by the net change at the end. A negative
    // amount counts as an empty tool.
    const double before = amount ? std::max(0.0f, *amount) : 0.0;
    double held = before;
    PostList seeds = takeSettleSeeds();

    if (!modifier.empty())
    {
        // The tool cuts what it reaches; where it is above the ground, soil may slide and fall under it.
        SoilAttributeSegment taken;
        double cut = 0.0;
        double capacity = 0.0;
        std::vector<PostWorkspace::ToolSpan> touched;
        for (const PostWorkspace::ToolSpan& s : ws.footprint(modifier))
        {
            // Counted before the test below, so posts where the tool hangs above the ground add
            // room too: four spans 0.5 high make a capacity of 2.0.
            capacity += s.high - s.low;
            PostWorkspace::Post& p = ws.post(s.i, s.j);
            // The small allowance makes a tool at 1.0000005 over ground at 1.0 count as resting on
            // it. The post is then locked, so soil does not slide in beneath a tool lying on the
            // surface.
            if (s.low > p.height + TOUCH_DISTANCE)
                continue;
            p.locked = true;
            touched.push_back(s);
            seeds.emplace_back(s.i, s.j);
            cut += ws.cut(s.i, s.j, s.low, &taken);
        }
        const PostList around = ws.ring(touched);
        // The cut lowers the ground beside the ring posts, which may now be too steep, so they
        // seed the slide as well.
        seeds.insert(seeds.end(), around.begin(), around.end());
        // An open tool takes what fits in it (given an amount to hold it); the rest is pushed aside.
        const bool open = amount && modifier.hasOpenGranularEntrance();
        // Limited by the free room: with a cut of 0.6, a capacity of 2.0 and 1.7 held, 0.3 goes in
        // and the other 0.3 is pushed ahead. An overfull tool has negative room, which counts as
        // none.
        const double into = open ? std::max(0.0, std::min(cut, capacity - held)) : 0.0;
        if (into > 0.0)
        {
            held += into;
            // Takes the same fraction of the soil as of the cut, because the segment's length need
            // not equal the cut height. A positive into implies a positive cut, so the division is
            // sound.
            if (soil && taken.valid())
                soil->addGranularSoil(taken.part(float(taken.getLength() * into / cut)));
        }
        if (cut > into)
            pushAhead(ws, around, modifier, direction, cut - into, taken);
        if (open)
        {
            // An opening that faces down lets the soil out.
            const TerrainModifier::Entrance entrance = modifier.getGranularEntrance(0);
            // The middle of the first entrance's edge stands for the whole opening; lying below
            // the tool's centre means it is tipped far enough to spill.
            const gmtl::Vec3d mouth = (entrance.first + entrance.second) * 0.5;
            if (held > 0.0 && mouth[2] < modifier.getCentroid()[2] && dt > 0.0f)
            {
                // Converts the rate into post height and stops at what is held: 2 m^3/s for 0.1 s
                // on a post area of 0.25 is at most 0.8 in one step.
                const double spill = std::min(held, SPILL_RATE * dt / getPostArea());
                const auto target = spillTarget(ws, mouth, around);
                const bool layers = ws.followsSoil();
                SoilAttributeSegment out =
                    layers ? soil->takeGranularSoil(float(spill)) : SoilAttributeSegment();
                // The granular segment can hold less than the amount says. Pour soil fills the
                // gap, so a spill of 0.8 with 0.5 available is topped up by 0.3 and the deposit
                // has soil for its full height.
                if (layers && out.getLength() < spill)
                    out.mixIn(soil->getPourSegment(float(spill - out.getLength())));
                ws.deposit(target.first, target.second, spill, out);
                held -= spill;
                // Seeding the target lets the heap below the mouth spread in this same step.
                seeds.push_back(target);
            }
        }
    }
    // Sliding comes after all cutting, pushing and spilling, so one slide sees the final shape of
    // the ground and the locks of the tool.
    settle(ws, seeds);
    lastPostsTouched = ws.flush(true);

    // Held soil is in post heights, so the net change is multiplied by the post area: going from
    // 1.0 to 1.4 on an area of 0.25 raises the surface by 0.1 m^3.
    if (surface && held != before)
        raiseSurface(*surface, (held - before) * getPostArea());
    if (amount)
        *amount = float(held);
    postProcessGranularDisplacement();
    return float(held);
}

void HeightMapManager::onHeightMapUpdate(uint32_t columns, uint32_t rows, float scale,
                                         const gmtl::Vec3d& southWest, const gmtl::Vec3d& northWest,
                                         const gmtl::Vec3d& southEast, const std::vector<uint16_t>& heights)
{
    // The conversion works in place, so the caller's const vectors are copied first.
    gmtl::Vec3d corner = southWest, nw = northWest, se = southEast;
    PageGrid::recordToTerrainLocal(corner, nw, se);
    onHeightMapUpdateTerrainLocal(columns, rows, scale, corner, nw, se, heights);
}

void HeightMapManager::onHeightMapUpdateTerrainLocal(uint32_t columns, uint32_t rows, float scale,
                                                     const gmtl::Vec3d& southWest,
                                                     const gmtl::Vec3d& northWest,
                                                     const gmtl::Vec3d& southEast,
                                                     const std::vector<uint16_t>& heights)
{
    HeightMapUpdate update(columns, rows, southWest, northWest, southEast, scale, heights);
    if (!update.isValid())
    {
        QUORVIS_LOG(heightManagerCategory, LEVEL_ERROR,
                    "Refusing height page record of " << columns << " x " << rows << " posts carrying "
                                                      << heights.size() << " heights with scale " << scale);
        return;
    }
    updateHeightsTerrainLocal(update);
}

void HeightMapManager::updateHeightsTerrainLocal(HeightMapUpdate& update)
{
    // Snapping comes first because the covered pages are then found from the update's corners; a
    // slight offset could otherwise reach into a neighbouring page.
    update.snapToPage(*this);
    updateHeights(update);
}

void HeightMapManager::updateHeights(const HeightMapUpdate& update)
{
    if (!update.isValid())
        return;
    const auto corners =
        getLocalCorners(update.getOrigin(), update.getNorthWestVector(), update.getSouthEastVector());
    for (const DynamicTerrainPageIndex& index : getIndices(corners))
    {
        HeightMap* page = getOrCreateHeightMap(index);
        if (!page)
            continue;
        // When the import reports success, the received border is passed on to existing
        // neighbours, which would otherwise keep old heights along the seam.
        if (page->importPduData(update, update.getOrigin(), update.getNorthWestVector(),
                                update.getSouthEastVector()))
            PageGrid::pushReceivedBorder(
                page, [this](const DynamicTerrainPageIndex& i) { return getHeightMap(i); }, false,
                stitchTolerance);
    }
    // One commit after the loop, so the borders passed between pages are in place before any page
    // is committed.
    commit();
}

void HeightMapManager::reset()
{
    for (const auto& entry : heightMaps)
    {
        HeightMap* page = entry.second;
        for (uint32_t r = 0; r < page->getNumRows(); ++r)
            for (uint32_t c = 0; c < page->getNumColumns(); ++c)
            {
                const float original = page->getOriginalHeights()(c, r);
                page->setHeight(c, r, original, false, false, 0.0f);
                // With the undisturbed surface equal to the height, no loose soil remains that
                // could be taken as a seed.
                page->getUndisturbedHeights()(c, r) = original;
                // The changed marks are cleared after setHeight has written the post, and the
                // page's own mark after all its posts.
                page->updateChanged(c, r, false);
            }
        page->setChanged(false);
        // Set even though the page no longer counts as changed, so that the restored heights are
        // still due for export.
        page->setExportPending(true);
    }
    // The old seeds belong to slopes that have just been replaced by the original ground.
    unsettled.clear();
    commit();
}

} // namespace dt
} // namespace quorvis
