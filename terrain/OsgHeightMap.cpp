/*
 * Keeps a terrain page's drawing, change textures and physics shape in step with the height grid
 * of its base class. setHeight and undoHeightChange alter the grid and refresh the texture buffers
 * at once, while the drawn height field and the shape's height range wait for commitGrid, which
 * acts only on a dirty page. A deep copy of the first heights serves as the baseline for digging
 * depth and the decal image. The texture updater is given a pointer to the page, so the destructor
 * must cut that link as well as release the physics shape.
 */
#include "terrain/OsgHeightMap.h"

#include "dis/DISInterface.h"
#include "dynamics/DynamicsCollisionShape.h"
#include "dynamics/DynamicsHeightFieldBody.h"
#include "logging/Logger.h"
#include "platform/dt/HeightMapUpdate.h"
#include "platform/gmtl/VecOps.h"
#include "platform/pdu/DIS_Logger_Record.h"
#include "platform/pdu/KException.h"
#include "platform/pdu/Scaled_Height_Map_PDU.h"
#include "sceneutils/SimpleGeometryGenerator.h"
#include "terrain/PageRecords.h"
#include "terrain/TextureUpdater.h"

#include <osg/Texture2D>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace terrain
{

QUORVIS_LOG_CATEGORY(heightPageCategory, "terrain.osgheightmap");

namespace
{
// Tolerance of the height changes made here (metres).
constexpr float HEIGHT_TOLERANCE = 0.0001f;
// Sentinels of getMinMaxHeight.
constexpr float MIN_START = 100000.0f;
// Starting the maximum low and the minimum high lets the first real height replace both; without
// any heights the sentinels themselves come back, with minimum above maximum.
constexpr float MAX_START = -100000.0f;
// Decal grey of an unchanged post.
constexpr double DECAL_ZERO = 127.0;

// Blends the four posts around a grid position. At x = 2.25, y = 3 both rows are 3 and fy is 0, so
// the result is 0.75 of post (2, 3) plus 0.25 of post (3, 3).
float bilinear(const osg::HeightField& field, double x, double y)
{
    const unsigned lastC = field.getNumColumns() - 1;
    const unsigned lastR = field.getNumRows() - 1;
    // Negative positions are raised to 0 first, since converting a negative double to unsigned is
    // undefined.
    x = std::max(0.0, x);
    y = std::max(0.0, y);
    // Past the last column both indices become lastC, so the weights fall on the same post and the
    // edge height is held.
    const unsigned c0 = std::min(unsigned(std::floor(x)), lastC);
    const unsigned c1 = std::min(unsigned(std::ceil(x)), lastC);
    const unsigned r0 = std::min(unsigned(std::floor(y)), lastR);
    const unsigned r1 = std::min(unsigned(std::ceil(y)), lastR);
    const double fx = x - std::floor(x);
    const double fy = y - std::floor(y);
    return float((1 - fx) * (1 - fy) * field.getHeight(c0, r0) + (1 - fx) * fy * field.getHeight(c0, r1) +
                 fx * (1 - fy) * field.getHeight(c1, r0) + fx * fy * field.getHeight(c1, r1));
}

osg::Vec3 toOsg(const gmtl::Vec3d& v)
{
    return osg::Vec3(float(v[0]), float(v[1]), float(v[2]));
}

// Edge clamping keeps samples at the page border from wrapping round to the opposite side.
osg::ref_ptr<osg::Texture2D> postTexture(osg::Texture::FilterMode filter)
{
    osg::ref_ptr<osg::Texture2D> texture = new osg::Texture2D;
    texture->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_EDGE);
    texture->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_EDGE);
    texture->setBorderColor(osg::Vec4d(1.0, 1.0, 1.0, 1.0));
    texture->setFilter(osg::Texture::MIN_FILTER, filter);
    texture->setFilter(osg::Texture::MAG_FILTER, filter);
    // The images point at the page's buffers: a resized copy would stop following them.
    texture->setResizeNonPowerOfTwoHint(false);
    return texture;
}
} // namespace

// The order matters: the drawable needs the height field, and the baseline must be copied before
// any edit is committed.
OsgHeightMap::OsgHeightMap(const dt::DynamicTerrainPageIndex& index, float spacingX, float spacingY,
                           const utility::Grid2d<float>& heights, int depthTexUnit, int looseSoilTexUnit,
                           int layerTexUnit, int, int)
    : dt::HeightMap(index, spacingX, spacingY, heights), layerTexUnit(layerTexUnit),
      depthTexUnit(depthTexUnit), looseSoilTexUnit(looseSoilTexUnit)
{
    setName("OsgHeightMap");
    createHeightField();
    original = new osg::Geode;
    createTextureFromHeights();
    drawable = new osg::ShapeDrawable(heightField.get());
    addDrawable(drawable.get());
    // A deep copy gives the baseline its own height array; a shallow one would share the array
    // that commitGrid overwrites.
    originalHeightField = new osg::HeightField(*heightField, osg::CopyOp::DEEP_COPY_ALL);
    originalDrawable = new osg::ShapeDrawable(originalHeightField.get());
    original->addDrawable(originalDrawable.get());
    std::fill(postFlags.begin(), postFlags.end(), 0);
}

// The updater is also held by a texture that the original geode shares, so it can outlive the page
// and must be told that the page is gone.
OsgHeightMap::~OsgHeightMap()
{
    releaseDynamics();
    if (textureUpdater)
        textureUpdater->forgetPage();
}

void OsgHeightMap::createHeightField()
{
    heightField = new osg::HeightField;
    heightField->allocate(columns, rows);
    heightField->setXInterval(spacingX);
    heightField->setYInterval(spacingY);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
            heightField->setHeight(c, r, heights(c, r));
}

// Creates one texture per unit and binds the same objects on the page and on the original geode,
// so both drawings see the same post data.
void OsgHeightMap::createTextureFromHeights()
{
    const struct
    {
        int unit;
        osg::Texture::FilterMode filter;
    } textures[] = {{depthTexUnit, osg::Texture::LINEAR},
                    {looseSoilTexUnit, osg::Texture::NEAREST},
                    {layerTexUnit, osg::Texture::NEAREST}};
    osg::ref_ptr<osg::Texture2D> marks;
    for (const auto& t : textures)
    {
        osg::ref_ptr<osg::Texture2D> texture = postTexture(t.filter);
        getOrCreateStateSet()->setTextureAttributeAndModes(unsigned(t.unit), texture.get(),
                                                           osg::StateAttribute::ON);
        original->getOrCreateStateSet()->setTextureAttributeAndModes(unsigned(t.unit), texture.get(),
                                                                     osg::StateAttribute::ON);
        // Keeps the first texture, the one on the depth unit, to carry the callback. One carrier
        // is enough, as the single updater is given all three units.
        if (!marks)
            marks = texture;
    }
    textureUpdater =
        new TextureUpdater(index, this, columns, rows, depthTexUnit, looseSoilTexUnit, layerTexUnit);
    marks->setUpdateCallback(textureUpdater);
}

// The page is marked dirty whatever the base import returns, so the next commitGrid rebuilds the
// drawing.
bool OsgHeightMap::importPduData(const dt::HeightMapUpdate& update, const gmtl::Vec3d& updateOrigin,
                                 const gmtl::Vec3d& northWest, const gmtl::Vec3d& southEast)
{
    const bool imported = dt::HeightMap::importPduData(update, updateOrigin, northWest, southEast);
    dirty = true;
    return imported;
}

// Copies one post from another page: the base class handles the height, then the change mark,
// loose-soil and depth values follow.
void OsgHeightMap::copyFrom(const dt::HeightMap& other, uint32_t otherColumn, uint32_t otherRow,
                            uint32_t column, uint32_t row, bool update, float tolerance)
{
    dt::HeightMap::copyFrom(other, otherColumn, otherRow, column, row, update, tolerance);
    // A page of another kind has no such buffers, so it supplies its height only.
    const auto* source = dynamic_cast<const OsgHeightMap*>(&other);
    if (!source)
        return;
    // Runs after the base call, so the source's values replace any that the call wrote for this
    // post.
    for (auto buffer : {TextureUpdater::MARKS, TextureUpdater::LOOSE_SOIL, TextureUpdater::DEPTH})
        textureUpdater->set(buffer, column, row, source->textureUpdater->get(buffer, otherColumn, otherRow));
}

// The reverse of copyFrom: reads this page at (column, row) and writes the other page at
// (otherColumn, otherRow).
void OsgHeightMap::copyTo(dt::HeightMap& other, uint32_t otherColumn, uint32_t otherRow, uint32_t column,
                          uint32_t row, bool update, float tolerance)
{
    dt::HeightMap::copyTo(other, otherColumn, otherRow, column, row, update, tolerance);
    auto* target = dynamic_cast<OsgHeightMap*>(&other);
    if (!target)
        return;
    for (auto buffer : {TextureUpdater::MARKS, TextureUpdater::LOOSE_SOIL, TextureUpdater::DEPTH})
        target->textureUpdater->set(buffer, otherColumn, otherRow, textureUpdater->get(buffer, column, row));
}

// Negative where the ground lies below its first height, positive where it was raised.
float OsgHeightMap::getHeightDeltaGridCoord(uint32_t column, uint32_t row) const
{
    return heights(column, row) - originalHeightField->getHeight(column, row);
}

float OsgHeightMap::getInterpolatedHeightDeltaGridCoord(double x, double y) const
{
    return getInterpolatedHeightGridCoord(x, y) - bilinear(*originalHeightField, x, y);
}

// Copies the grid into the drawn field before anything is invalidated, so the rebuilt display list
// and bounds use the new heights. The physics range is refreshed next, and the base commit comes
// last.
void OsgHeightMap::commitGrid()
{
    if (!dirty)
        return;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
            heightField->setHeight(c, r, heights(c, r));
    drawable->dirtyDisplayList();
    drawable->dirtyBound();
    dirtyBound();
    updateDynamics();
    dt::HeightMap::commitGrid();
}

// Neighbours of an edited post carry 0.5, so they count as changed too.
bool OsgHeightMap::getChanged(uint32_t column, uint32_t row) const
{
    return textureUpdater->get(TextureUpdater::MARKS, column, row) > 0.0f;
}

// The base class stores the height first, because both the loose-soil offset and the delta from
// the baseline are read back from the updated page. With update set, the textures are refreshed
// even when the height did not change.
float OsgHeightMap::setHeight(uint32_t column, uint32_t row, float height, bool markChanged, bool update,
                              float tolerance)
{
    const float stored = dt::HeightMap::setHeight(column, row, height, markChanged, update, tolerance);
    if (hasHeightChanged(stored, tolerance) || update)
    {
        textureUpdater->set(TextureUpdater::LOOSE_SOIL, column, row, getLooseSoilOffset(column, row));
        markPost(column, row, getHeightDeltaGridCoord(column, row));
    }
    return stored;
}

// Gives the post a full mark and its surrounding posts a half mark, then records how deep it was
// dug.
void OsgHeightMap::markPost(uint32_t column, uint32_t row, float delta)
{
    textureUpdater->set(TextureUpdater::MARKS, column, row, 1.0f);
    const int neighbours[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
    for (const auto& n : neighbours)
    {
        // Signed 64-bit sums let column 0 minus 1 become -1 and be skipped; in unsigned arithmetic
        // it would wrap to a huge index.
        const int64_t c = int64_t(column) + n[0];
        const int64_t r = int64_t(row) + n[1];
        if (c < 0 || r < 0 || c >= int64_t(columns) || r >= int64_t(rows))
            continue;
        // Only unmarked neighbours are raised to 0.5, so a post already edited keeps its 1.
        if (textureUpdater->get(TextureUpdater::MARKS, uint32_t(c), uint32_t(r)) == 0.0f)
            textureUpdater->set(TextureUpdater::MARKS, uint32_t(c), uint32_t(r), 0.5f);
    }
    // Stores half the digging depth: a delta of -0.4 gives 0.2, and raised ground gives 0.
    textureUpdater->set(TextureUpdater::DEPTH, column, row, delta < 0.0f ? -delta * 0.5f : 0.0f);
    textureUpdater->setDirty();
}

// Takes the delta straight out of the grid without passing through setHeight, then refreshes the
// marks and depth from the restored height.
void OsgHeightMap::undoHeightChange(uint32_t column, uint32_t row, float delta)
{
    updateChanged(column, row, true);
    heights(column, row) -= delta;
    markPost(column, row, getHeightDeltaGridCoord(column, row));
}

// Returns the requested sum of old height and delta, not the value that setHeight reports.
float OsgHeightMap::deltaHeight(uint32_t column, uint32_t row, float delta, bool markChanged)
{
    const float height = delta + heights(column, row);
    setHeight(column, row, height, markChanged, false, HEIGHT_TOLERANCE);
    return height;
}

float OsgHeightMap::getChangedTexVal(uint32_t column, uint32_t row) const
{
    return textureUpdater->get(TextureUpdater::MARKS, column, row);
}

// Overwrites this post's mark alone; its neighbours and depth value stay as they are.
void OsgHeightMap::setChangedTexVal(uint32_t column, uint32_t row, float value)
{
    textureUpdater->set(TextureUpdater::MARKS, column, row, value);
    textureUpdater->setDirty();
}

void OsgHeightMap::getMinMaxHeight(float& minimum, float& maximum) const
{
    minimum = MIN_START;
    maximum = MAX_START;
    for (float h : heights.getValues())
    {
        minimum = std::min(minimum, h);
        maximum = std::max(maximum, h);
    }
}

// Releases any earlier shape first, so calling this again does not leave an old page in a body.
void OsgHeightMap::setupDynamics(dynamics::DynamicsHeightFieldBody* body, dynamics::DynamicsWorld*)
{
    releaseDynamics();
    float minimum = 0.0f;
    float maximum = 0.0f;
    getMinMaxHeight(minimum, maximum);
    dynamicsShape =
        body->addPage(static_cast<dt::HeightMap*>(this), origin, gmtl::Vec2f(getBreadthX(), getBreadthY()),
                      gmtl::Vec2i(int(columns), int(rows)), heights.getData(), minimum, maximum);
    // The body is remembered only when it accepted the page, which keeps the two pointers either
    // both set or both null.
    dynamicsBody = dynamicsShape ? body : nullptr;
}

// Passes the new height range to the existing shape after edits; a page without physics does
// nothing.
void OsgHeightMap::updateDynamics()
{
    if (!dynamicsShape)
        return;
    float minimum = 0.0f;
    float maximum = 0.0f;
    getMinMaxHeight(minimum, maximum);
    dynamicsShape->setRange(minimum, maximum);
}

// The body drops the page while the shape still exists, because forgetDynamics deletes it straight
// after.
void OsgHeightMap::releaseDynamics()
{
    if (dynamicsShape && dynamicsBody)
        dynamicsBody->deletePage(dynamicsShape);
    forgetDynamics();
}

// Deletes the shape without calling the body, so it suits a body that no longer needs to be told.
void OsgHeightMap::forgetDynamics()
{
    delete dynamicsShape;
    dynamicsShape = nullptr;
    dynamicsBody = nullptr;
}

// Sets each post from the image, stretched over the page, with the blended red, green and blue
// added up as the height. An 8-bit image therefore yields heights from 0 to 3.
bool OsgHeightMap::loadHeightMapTexture(osg::Image* image)
{
    if (!image || image->s() < 1 || image->t() < 1)
        return false;
    const int lastX = image->s() - 1;
    const int lastY = image->t() - 1;
    bool changedAny = false;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
        {
            // Samples at post centres: with 4 pixels over 8 columns, column 0 falls at 0.25 and
            // blends pixels 0 and 1 by 0.75 and 0.25. Column 7 falls at 3.75, where the upper
            // pixel is held at 3.
            const double y = image->t() * (r + 0.5) / rows;
            const double x = image->s() * (c + 0.5) / columns;
            const int x0 = std::min(int(std::floor(x)), lastX), x1 = std::min(int(std::ceil(x)), lastX);
            const int y0 = std::min(int(std::floor(y)), lastY), y1 = std::min(int(std::ceil(y)), lastY);
            const double fx = x - std::floor(x);
            const double fy = y - std::floor(y);
            const osg::Vec4 colour =
                image->getColor(unsigned(x0), unsigned(y0)) * float((1 - fx) * (1 - fy)) +
                image->getColor(unsigned(x0), unsigned(y1)) * float((1 - fx) * fy) +
                image->getColor(unsigned(x1), unsigned(y1)) * float(fx * fy) +
                image->getColor(unsigned(x1), unsigned(y0)) * float(fx * (1 - fy));
            const float stored =
                setHeight(c, r, colour.r() + colour.g() + colour.b(), true, false, HEIGHT_TOLERANCE);
            if (hasHeightChanged(stored, HEIGHT_TOLERANCE))
                changedAny = true;
        }
    if (changedAny)
        dirty = true;
    return changedAny;
}

// A failed read passes null on, which the other overload answers with false.
bool OsgHeightMap::loadHeightMapTexture()
{
    elevationImage =
        osgDB::readRefImageFile("Images/elevations.png", osgDB::Registry::instance()->getOptions());
    return loadHeightMapTexture(elevationImage.get());
}

void OsgHeightMap::makeDebugGeometry(sceneutils::SimpleGeometryGenerator& generator) const
{
    if (!debug)
        return;
    const osg::Vec4 red(1, 0, 0, 1), yellow(1, 1, 0, 1), blue(0, 0, 1, 1);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
        {
            // Posts with one entry or none have no layering to show and are skipped.
            const std::vector<PostEntry>& entries = getPostEntries(c, r);
            if (entries.size() <= 1)
                continue;
            const bool border = c == 0 || r == 0 || c == columns - 1 || r == rows - 1;
            // Loose lines on a border post move 0.2 of a cell into the page, which separates them
            // from lines drawn on the edge itself.
            const double dx = c == 0 ? 0.2 : c == columns - 1 ? -0.2 : 0.0;
            const double dy = r == 0 ? 0.2 : r == rows - 1 ? -0.2 : 0.0;
            double z0 = 0.0;
            for (const PostEntry& entry : entries)
            {
                if (entry.loose == 1)
                {
                    generator.addLine(toOsg(gridCoordToTerrainLocal(c + dx, r + dy, z0)),
                                      toOsg(gridCoordToTerrainLocal(c + dx, r + dy, entry.height)),
                                      border ? yellow : red);
                    // Skips the z0 update, so a loose entry does not raise the base of the next
                    // line. Entries solid to 2 and loose to 3 draw blue from 0 to 2, then red or
                    // yellow from 2 to 3.
                    continue;
                }
                if (entry.solid == 1)
                    generator.addLine(toOsg(gridCoordToTerrainLocal(c, r, z0)),
                                      toOsg(gridCoordToTerrainLocal(c, r, entry.height)), blue);
                // Advances for entries that draw nothing as well, which leaves a visible gap in
                // the column.
                z0 = entry.height;
            }
        }
}

// Paints height change as grey around 127. With a scale of 100, a post dug by 0.5 gives 77, and
// one raised by 2 is capped at 255.
bool OsgHeightMap::writeImage(const std::string& path) const
{
    const double scale = dis::DISInterface::instance()->getHeightMapDecalColorScale();
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(int(columns), int(rows), 1, GL_RGBA, GL_UNSIGNED_BYTE);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
        {
            const double delta = double(heights(c, r)) - originalHeightField->getHeight(c, r);
            const double v = std::min(255.0, std::max(0.0, delta * scale + DECAL_ZERO));
            unsigned char* pixel = image->data(c, r);
            // An unchanged post becomes fully transparent black. The test is on the unrounded
            // value, so 127.4 is still drawn as opaque grey 127.
            const unsigned char grey = v == DECAL_ZERO ? 0 : (unsigned char)(v);
            pixel[0] = pixel[1] = pixel[2] = grey;
            pixel[3] = v == DECAL_ZERO ? 0 : 255;
        }
    return osgDB::writeImageFile(*image, path, osgDB::Registry::instance()->getOptions());
}

// Appends nothing when no PDU can be made from the page.
void OsgHeightMap::serialize(KDIS::UTILS::DIS_Logger_Record& record) const
{
    KDIS::PDU::Scaled_Height_Map_PDU pdu;
    if (!makeHeightPagePdu(*this, pdu))
        return;
    try
    {
        // DIS data is big-endian on the wire, so the stream is set up that way.
        KDIS::KDataStream stream(KDIS::Big_Endian);
        pdu.Encode(stream);
        // Recording follows a complete encode, so an exception from Encode leaves the record
        // untouched; the error is logged and not passed to the caller.
        record.Record(0, stream);
    }
    catch (const KDIS::KException& error)
    {
        QUORVIS_LOG(heightPageCategory, LEVEL_CRIT,
                    "Failed to serialize deforming height map : " << error.GetText());
    }
}

} // namespace terrain
} // namespace quorvis
