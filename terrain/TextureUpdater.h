// The per-post textures of a height page: where the ground changed, how much loose soil lies on it and
// how deep it was dug.
#pragma once

#include "platform/dt/Types.h"

#include <osg/StateAttributeCallback>

#include <cstdint>
#include <vector>

namespace quorvis
{
namespace terrain
{

class OsgHeightMap;

/// The update callback of a page's change-mark texture. Holds three row-major float buffers of one value
/// per post and, on the update traversal after a change, hands them to the page's three textures (the
/// images point at the buffers, which stay here), then lets the soil manager repaint the page's soil and
/// water images when the data model reports changes there.
class TextureUpdater : public osg::StateAttributeCallback
{
public:
    /// Which buffer: A change marks ("DepthTex"), B loose soil ("LooseSoilTex"), C half the depth below
    /// the loaded terrain ("LayerTex").
    enum Buffer
    {
        MARKS = 0,
        LOOSE_SOIL = 1,
        DEPTH = 2
    };

    /// The page is not owned: it owns this callback through its texture.
    TextureUpdater(const dt::DynamicTerrainPageIndex& index, OsgHeightMap* page, uint32_t columns,
                   uint32_t rows, int marksUnit, int looseSoilUnit, int depthUnit);

    void operator()(osg::StateAttribute* attribute, osg::NodeVisitor* visitor) override;

    float get(Buffer buffer, uint32_t column, uint32_t row) const
    {
        return buffers[buffer][std::size_t(row) * columns + column];
    }
    void set(Buffer buffer, uint32_t column, uint32_t row, float value)
    {
        buffers[buffer][std::size_t(row) * columns + column] = value;
    }
    const std::vector<float>& getBuffer(Buffer buffer) const { return buffers[buffer]; }
    bool isDirty() const { return dirty != 0; }
    void setDirty() { dirty = 1; }
    /// The page was destroyed; the callback, kept alive by OSG a little longer, does nothing more.
    void forgetPage() { page = nullptr; }

private:
    void uploadBuffers();

    dt::DynamicTerrainPageIndex index;
    OsgHeightMap* page;
    int dirty = 1;
    uint32_t columns;
    uint32_t rows;
    std::vector<float> buffers[3];
    int units[3];
};

} // namespace terrain
} // namespace quorvis
