/*
 * A draw callback on the camera reads the finished frame into one image, and draw returns a deep
 * copy of it, so a frame kept by the caller survives the next draw. withGlState takes the same
 * path with a function placed in the callback for one frame. In the single-threaded model frame
 * returns after the callback has run, so the image is complete when it is copied.
 */
#include "sceneutils/testing/FrameRenderer.h"

#include <osgDB/WriteFile>

#include <filesystem>

namespace quorvis
{
namespace sceneutils
{
namespace testing
{

struct FrameRenderer::Capture : public osg::Camera::DrawCallback
{
    void operator()(osg::RenderInfo& renderInfo) const override
    {
        // Runs before the pixels are read, so whatever it draws is in the image.
        if (work)
            work(*renderInfo.getState());
        image->readPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE);
    }
    int size = 0;
    osg::ref_ptr<osg::Image> image = new osg::Image;
    std::function<void(osg::State&)> work;
};

FrameRenderer::FrameRenderer(int size) : capture(new Capture), size(size)
{
    capture->size = size;
    viewer.setThreadingModel(osgViewer::Viewer::SingleThreaded);
    viewer.setUpViewInWindow(0, 0, size, size);
    viewer.setLightingMode(osg::View::NO_LIGHT);
    viewer.getCamera()->setClearColor(osg::Vec4(0, 0, 0, 1));
    viewer.getCamera()->setViewMatrix(osg::Matrixd::identity());
    viewer.getCamera()->setViewport(0, 0, size, size);
    // Otherwise OSG would derive near and far from the scene's bounds and override those given to
    // setProjection.
    viewer.getCamera()->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    viewer.getCamera()->setFinalDrawCallback(capture);
    viewer.realize();
}

FrameRenderer::~FrameRenderer() = default;

FrameRenderer& FrameRenderer::shared()
{
    static FrameRenderer* const renderer = new FrameRenderer(128);
    return *renderer;
}

void FrameRenderer::setProjection(const osg::Matrixd& projection)
{
    viewer.getCamera()->setProjectionMatrix(projection);
}

osg::ref_ptr<osg::Image> FrameRenderer::draw(osg::Node* scene)
{
    viewer.setSceneData(scene);
    viewer.getCamera()->setViewMatrix(osg::Matrixd::identity());
    viewer.frame();
    return new osg::Image(*capture->image, osg::CopyOp::DEEP_COPY_ALL);
}

void FrameRenderer::withGlState(osg::Node* scene, std::function<void(osg::State&)> work)
{
    capture->work = std::move(work);
    draw(scene);
    // Cleared so that later draws do not run a function whose captures may be gone.
    capture->work = nullptr;
}

int FrameRenderer::channel(const osg::Image& image, int x, int y, int c)
{
    // Relies on one byte per channel, as read back: channel 2 of pixel (1, 0) is byte 1 * 4 + 2 =
    // 6.
    return image.data(x, y)[c];
}

std::string FrameRenderer::keep(const osg::Image& image, const std::string& name)
{
    std::filesystem::create_directories("frames");
    const std::string path = "frames/" + name + ".png";
    osgDB::writeImageFile(image, path);
    return path;
}

} // namespace testing
} // namespace sceneutils
} // namespace quorvis
