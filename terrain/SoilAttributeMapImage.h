// The RGBA image, and its texture, that one block of soil pages paints into.
#pragma once

#include <osg/Texture2D>
#include <osg/ref_ptr>

#include <cstdint>
#include <vector>

namespace quorvis
{
namespace terrain
{

/// Owns width x height x 4 bytes (every byte 179 until a page paints it) and a texture (clamped to edge,
/// linear filters) whose image reads those bytes in place. The image is handed to GL with the legacy
/// internal format 4 (four components), which needs a compatibility context; Mesa's llvmpipe and Qt 5's
/// default context give one. Main thread only.
class SoilAttributeMapImage
{
public:
    static constexpr uint8_t INITIAL_BYTE = 179;

    SoilAttributeMapImage(uint32_t width, uint32_t height);
    /// Takes the pixels away from the texture first, so that a texture still bound somewhere never reads
    /// freed memory.
    virtual ~SoilAttributeMapImage();
    SoilAttributeMapImage(const SoilAttributeMapImage&) = delete;
    SoilAttributeMapImage& operator=(const SoilAttributeMapImage&) = delete;

    virtual uint32_t getBytesPerPixel() const { return 4; }
    virtual uint32_t getImageWidth() const { return width; }
    virtual uint32_t getImageHeight() const { return height; }
    /// Row-major from the image's first row, getBytesPerPixel() bytes a pixel.
    virtual uint8_t* getImageData() { return pixels.data(); }
    virtual osg::ref_ptr<osg::Texture2D> getTexture() const { return texture; }
    /// Hands the current bytes to the texture; the GPU copy follows at the texture's next apply. The unit
    /// is not used.
    virtual void upload(int unit);

private:
    uint32_t width;
    uint32_t height;
    std::vector<uint8_t> pixels;
    osg::ref_ptr<osg::Texture2D> texture;
};

} // namespace terrain
} // namespace quorvis
