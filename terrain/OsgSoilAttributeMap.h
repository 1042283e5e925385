// One soil page as the terrain draws it: painted into its block's images, bound to its height page,
// drawn as debug lines and written into terrain state records.
#pragma once

#include "platform/dt/SoilAttributeMap.h"

#include <osg/StateSet>
#include <osg/observer_ptr>

namespace KDIS
{
namespace UTILS
{
class DIS_Logger_Record;
}
} // namespace KDIS

namespace quorvis
{
namespace sceneutils
{
class SimpleGeometryGenerator;
}

namespace terrain
{

class ImageUpdater;
class OsgSoilAttributeMapManager;
class SoilAttributeMapImage;

/// Made and deleted by OsgSoilAttributeMapFactory. Works with the data model's soil manager, which must be
/// an OsgSoilAttributeMapManager (the terrain manager makes it so); without one it paints and binds
/// nothing. Messages go to "terrain.osgattributemap". Main thread only.
class OsgSoilAttributeMap : public dt::SoilAttributeMap
{
public:
    /// Binds the textures when the height page has come since, then the data model's update.
    void update() override;

    /// Binds the block's attribute texture on unit 8 and its water texture on unit 9 of the state set of
    /// the height page with this index (a scene node), with the uniform "SoilAttributeTextureOffset" =
    /// (column of the page in its block, its row, pages per block side), then repaints both images.
    /// Succeeds once; until the height page exists every call tries again.
    virtual void associateTextures();
    bool getTexturesAssociated() const { return texturesAssociated; }
    /// Takes the textures and the uniform off the height page again, if it is still there. The page stays
    /// bound (associateTextures does nothing afterwards).
    void detachTextures();

    /// One line per layer of every post, coloured (clay + sand, silt + sand, water, 1); the generator is
    /// then given a fogged shader.
    virtual void makeDebugGeometry(sceneutils::SimpleGeometryGenerator& generator) const;
    /// Adds a Soil_Attribute_Map_PDU of the page (geocentric corner and vectors) with time stamp 0 when the
    /// page differs from the terrain as loaded; an encoding error is logged (CRIT) and the record is left
    /// as it was.
    virtual void serialize(KDIS::UTILS::DIS_Logger_Record& record) const;
    /// Repaints the page's rectangle of its block's attribute (water) image as the draw mode says and
    /// clears the page's attributes- (water-) changed flag.
    virtual void updateAttributeImage();
    virtual void updateWaterImage();

protected:
    friend class OsgSoilAttributeMapFactory;
    OsgSoilAttributeMap(const dt::DynamicTerrainPageIndex& index, float spacingX, float spacingY,
                        unsigned numAttributes, const std::vector<uint8_t>& attributeTypes, float maxSegments,
                        const utility::Grid2d<dt::SoilAttributePost>& posts);

    /// Runs the updater over every post, row by row, at the page's place in the image; a page that does
    /// not fit the image (a geometry changed since the image was made) paints nothing.
    virtual void imageUpdateLoop(const ImageUpdater& updater, SoilAttributeMapImage& image,
                                 OsgSoilAttributeMapManager& manager);

private:
    bool texturesAssociated = false;
    osg::observer_ptr<osg::StateSet> boundStateSet;
};

} // namespace terrain
} // namespace quorvis
