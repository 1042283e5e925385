// One height page of the deformable terrain: drawn as a height field, with its heights as loaded, its
// per-post change textures, its physics shape, its page record and its decal image.
#pragma once

#include "platform/dt/HeightMap.h"

#include <osg/Geode>
#include <osg/Image>
#include <osg/ShapeDrawable>
#include <osg/ref_ptr>

#include <string>

namespace KDIS
{
namespace UTILS
{
class DIS_Logger_Record;
}
} // namespace KDIS

namespace quorvis
{
namespace dynamics
{
class DynamicsCollisionShape;
class DynamicsHeightFieldBody;
class DynamicsWorld;
} // namespace dynamics
namespace sceneutils
{
class SimpleGeometryGenerator;
}

namespace terrain
{

class TextureUpdater;

/// Made by HeightMapGroup, the data model's page factory; reference counted, so the scene graph decides
/// its life (the data model only points at it). Every height change goes through setHeight, which marks
/// the post in the change textures; commitGrid moves the heights into the drawn field once per commit.
/// Messages go to "terrain.osgheightmap". Main thread only, except writeImage (see there).
class OsgHeightMap : public osg::Geode, public dt::HeightMap
{
public:
    /// Units of the change marks ("DepthTex"), the loose soil ("LooseSoilTex") and the depth ("LayerTex");
    /// the soil attribute and water units are bound by the soil pages, not here.
    OsgHeightMap(const dt::DynamicTerrainPageIndex& index, float spacingX, float spacingY,
                 const utility::Grid2d<float>& heights, int depthTexUnit, int looseSoilTexUnit,
                 int layerTexUnit, int soilAttributeTexUnit, int waterTexUnit);

    /// The data model's import, then the page is dirty.
    bool importPduData(const dt::HeightMapUpdate& update, const gmtl::Vec3d& origin,
                       const gmtl::Vec3d& northWest, const gmtl::Vec3d& southEast) override;
    /// The data model's copy, then the three texture values of the post follow it.
    void copyFrom(const dt::HeightMap& other, uint32_t otherColumn, uint32_t otherRow, uint32_t column,
                  uint32_t row, bool update, float tolerance) override;
    void copyTo(dt::HeightMap& other, uint32_t otherColumn, uint32_t otherRow, uint32_t column, uint32_t row,
                bool update, float tolerance) override;
    /// Against the drawn heights as loaded.
    float getHeightDeltaGridCoord(uint32_t column, uint32_t row) const override;
    float getInterpolatedHeightDeltaGridCoord(double x, double y) const override;
    /// Only while dirty: heights into the drawn field, the physics shape's range refreshed.
    void commitGrid() override;
    /// The post carries a change mark.
    bool getChanged(uint32_t column, uint32_t row) const override;
    /// The data model's setHeight; a post that moved (or `update`) gets its loose soil and change marks.
    float setHeight(uint32_t column, uint32_t row, float height, bool markChanged, bool update,
                    float tolerance) override;

    /// Adds the page as a height-page PDU (time stamp 0) to a terrain state record when it differs from
    /// the loaded terrain; nothing otherwise. Encoding errors are logged (CRIT) and leave the record.
    virtual void serialize(KDIS::UTILS::DIS_Logger_Record& record) const;

    /// The undeformed page, drawn by the original-pages group.
    osg::ref_ptr<osg::Geode> getOriginal() const { return original; }
    osg::HeightField* getHeightField() const { return heightField.get(); }
    osg::HeightField* getOriginalHeightField() const { return originalHeightField.get(); }
    TextureUpdater* getTextureUpdater() const { return textureUpdater; }

    /// Null until setupDynamics.
    dynamics::DynamicsCollisionShape* getDynamicsHeightFieldShape() const { return dynamicsShape; }
    /// Puts the page on the height-field body; the heights are read in place.
    void setupDynamics(dynamics::DynamicsHeightFieldBody* body, dynamics::DynamicsWorld* world);
    /// Refreshes the shape's height range.
    void updateDynamics();
    /// Takes the shape off its body and deletes it (also done when the page dies).
    void releaseDynamics();
    /// Deletes the shape without touching its body, which is already gone.
    void forgetDynamics();

    /// From 100000 down and -100000 up over the current heights.
    void getMinMaxHeight(float& minimum, float& maximum) const;
    /// Raises a post by delta through setHeight; answers the new height.
    float deltaHeight(uint32_t column, uint32_t row, float delta, bool markChanged);
    float getChangedTexVal(uint32_t column, uint32_t row) const;
    void setChangedTexVal(uint32_t column, uint32_t row, float value);
    /// Lowers a post by delta and marks it again.
    void undoHeightChange(uint32_t column, uint32_t row, float delta);
    /// Heights from an image: red + green + blue (0 to 1 each), bilinear over the page; true when a post
    /// changed. Without an image, "Images/elevations.png" is read and kept.
    bool loadHeightMapTexture(osg::Image* image);
    bool loadHeightMapTexture();
    /// Lines of the per-post debug lists, while the page's debug flag is set.
    void makeDebugGeometry(sceneutils::SimpleGeometryGenerator& generator) const;
    /// A grey-scale RGBA image of the height changes, (change x decal colour scale + 127), transparent where
    /// nothing changed; the file format follows the extension. The decal thread calls it too: it only
    /// reads. False when the file could not be written.
    bool writeImage(const std::string& path) const;

protected:
    ~OsgHeightMap() override;

private:
    void createHeightField();
    void createTextureFromHeights();
    /// Change marks of a post and its neighbours, and its depth, for a height delta (current - loaded).
    void markPost(uint32_t column, uint32_t row, float delta);

    osg::ref_ptr<osg::HeightField> heightField;
    TextureUpdater* textureUpdater = nullptr;
    int layerTexUnit;
    int depthTexUnit;
    int looseSoilTexUnit;
    osg::ref_ptr<osg::HeightField> originalHeightField;
    osg::ref_ptr<osg::ShapeDrawable> drawable;
    osg::ref_ptr<osg::ShapeDrawable> originalDrawable;
    osg::ref_ptr<osg::Geode> original;
    osg::ref_ptr<osg::Image> elevationImage;
    dynamics::DynamicsCollisionShape* dynamicsShape = nullptr;
    dynamics::DynamicsHeightFieldBody* dynamicsBody = nullptr;
};

} // namespace terrain
} // namespace quorvis
