// One soil page: a column of soil layers at every post of the page grid.
#pragma once

#include "platform/dt/DynamicTerrainPage.h"
#include "platform/dt/DynamicTerrainPagePduData.h"
#include "platform/dt/SoilAttributePost.h"
#include "utils/Grid2d.h"

#include <cstdint>
#include <vector>

namespace quorvis
{
namespace dt
{

class SoilAttributeMapUpdate;

/// Soil pages share the grid of the height pages. The data model raises the attributes-changed and
/// water-changed flags when it changes layers; whoever repaints the page clears them.
class SoilAttributeMap : public DynamicTerrainPage
{
public:
    /// numAttributes codes per layer of the given types (SoilAttributeCodec) in page records; posts keep at
    /// most `maxSegments` layers (a float setting of the manager, truncated).
    SoilAttributeMap(const DynamicTerrainPageIndex& index, float spacingX, float spacingY,
                     unsigned numAttributes, const std::vector<uint8_t>& attributeTypes, float maxSegments,
                     const utility::Grid2d<SoilAttributePost>& posts);
    ~SoilAttributeMap() override = default;

    /// Thickness of the loose layers at the top of a post (metres).
    virtual float getLooseSoilOffset(uint32_t column, uint32_t row) const;
    /// Degree of compaction of the post's top layer (0 without layers).
    float getSoilCompaction(uint32_t column, uint32_t row) const override;
    /// Fills a soil record (dynamic type SoilAttributeMapPduData) with the page's own size; false for
    /// other record types.
    virtual bool createPduData(DynamicTerrainPagePduData& data) const;
    /// Imports the posts of a terrain-local soil update that fall inside the page (aligned: post for
    /// post; otherwise the nearest update post). Refuses an invalid update (false, with a log message).
    virtual bool importPduData(const SoilAttributeMapUpdate& update, const gmtl::Vec3d& origin,
                               const gmtl::Vec3d& northWest, const gmtl::Vec3d& southEast);
    /// Marks a post as changed (or not) and raises the attributes- and water-changed flags.
    virtual void updateChanged(uint32_t column, uint32_t row, bool changed);
    virtual void importPduDataAlignedCallback(const std::vector<SoilAttributePost>& posts);
    virtual void importPduDataUnalignedCallback(const SoilAttributeMapUpdate& update,
                                                const std::vector<SoilAttributePost>& posts,
                                                const gmtl::Vec3d& origin, const gmtl::Vec3d& northWest,
                                                const gmtl::Vec3d& southEast);
    /// This page's post (c, r) takes the other page's post (oc, or).
    virtual void copyFrom(const SoilAttributeMap& other, uint32_t otherColumn, uint32_t otherRow,
                          uint32_t column, uint32_t row, bool update, float tolerance);
    /// The other page's post (oc, or) takes this page's post (c, r).
    virtual void copyTo(SoilAttributeMap& other, uint32_t otherColumn, uint32_t otherRow, uint32_t column,
                        uint32_t row, bool update, float tolerance);
    /// Called by the manager's updateMaps once per committed update; does nothing here.
    virtual void update();
    /// Fills a record: per post its layer count, per layer its length in millimetres and its attribute
    /// codes. `sinceLoaded` as for height pages. False when nothing is to be encoded, the page is larger
    /// than maxColumns x maxRows, or a post has more than 255 layers.
    virtual bool createPduData(uint32_t maxColumns, uint32_t maxRows, SoilAttributeMapPduData& data,
                               bool sinceLoaded) const;
    /// Weather follows no model here; the hook is for subclasses.
    virtual void updateWeather();
    /// Applies decoded posts of an import to post (c, r); a column of more than getMaxSegments() layers
    /// keeps its lower ones and merges the rest into its top layer. A post that the record carries as
    /// this page would encode it stays as it is (no quantised copy, no change).
    virtual void importPduDataCallback(uint32_t column, uint32_t row, const SoilAttributePost& post);

    SoilAttributePost& getPost(uint32_t column, uint32_t row) { return posts(column, row); }
    const SoilAttributePost& getPost(uint32_t column, uint32_t row) const { return posts(column, row); }
    const utility::Grid2d<SoilAttributePost>& getPosts() const { return posts; }
    /// The post nearest a fractional grid coordinate.
    const SoilAttributePost& getInterpolatedSoilAttributePost(const gmtl::Vec2d& grid) const;
    /// Bottom and top (terrain-local z) of layer `segment` of a post, measured down from the surface of
    /// the height page of the same index; false when there is no such layer or height page.
    bool getSegmentStartHeight(uint32_t column, uint32_t row, unsigned segment, float& z) const;
    bool getSegmentEndHeight(uint32_t column, uint32_t row, unsigned segment, float& z) const;
    /// Depth of free water standing on a post (metres).
    float getWaterHeightDelta(uint32_t column, uint32_t row) const;
    float getWaterHeightDelta(const gmtl::Vec2d& grid) const;

    unsigned getNumAttributes() const { return numAttributes; }
    const std::vector<uint8_t>& getAttributeTypes() const { return attributeTypes; }
    unsigned getMaxSegments() const { return maxSegments; }

    bool getAttributesChanged() const { return attributesChanged; }
    void setAttributesChanged(bool value) { attributesChanged = value; }
    bool getWaterChanged() const { return waterChanged; }
    void setWaterChanged(bool value) { waterChanged = value; }
    /// Marks the page for the next network export.
    void setExportPending(bool value) const { exportPending = value; }
    bool getExportPending() const { return exportPending; }

protected:
    /// True when the received column is what `local` encodes to in this page's records.
    bool encodesAs(const SoilAttributePost& local, const SoilAttributePost& received) const;
    bool segmentTop(uint32_t column, uint32_t row, unsigned segment, float& top) const;

    utility::Grid2d<SoilAttributePost> posts;
    unsigned numAttributes;
    std::vector<uint8_t> attributeTypes;
    unsigned maxSegments;
    bool attributesChanged = false;
    bool waterChanged = false;
    mutable bool exportPending = false;
};

} // namespace dt
} // namespace quorvis
