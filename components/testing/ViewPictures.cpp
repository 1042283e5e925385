/*
 * Draws the application viewer's frames into a window and copies the pixels out. shared() makes
 * the window, and drawFrame hangs a ReadBack on the viewer's camera, draws one frame with the
 * context current and answers the image it filled. drawFrame and killCore use the window without a
 * test, so callers first check shared() for null.
 */
#include "components/testing/ViewPictures.h"

#include "agent/Input.h"
#include "platform/application/Application.h"

#include <osg/Camera>

namespace quorvis
{
namespace components::testing
{
namespace
{

struct ReadBack : public osg::Camera::DrawCallback
{
    void operator()(osg::RenderInfo& renderInfo) const override
    {
        const osg::Viewport* viewport = renderInfo.getCurrentCamera()->getViewport();
        image->readPixels(int(viewport->x()), int(viewport->y()), int(viewport->width()),
                          int(viewport->height()), GL_RGBA, GL_UNSIGNED_BYTE);
    }
    // The const callback can fill it, because only the image pointed to changes.
    osg::ref_ptr<osg::Image> image = new osg::Image;
};

} // namespace

ViewPictures* ViewPictures::shared()
{
    // As large as the core's window, so that its whole viewport is drawn.
    static ViewPictures* const pictures = new ViewPictures(1024, 768);
    // A failed attempt is not repeated: later calls find the same object without a window and
    // answer null again.
    return pictures->window ? pictures : nullptr;
}

ViewPictures::ViewPictures(int width, int height)
{
    osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits;
    // The test's own X server, not OSG's default ":0.0".
    traits->readDISPLAY();
    traits->x = 0;
    traits->y = 0;
    traits->width = width;
    traits->height = height;
    traits->windowDecoration = false;
    traits->doubleBuffer = true;
    window = osg::GraphicsContext::createGraphicsContext(traits.get());
    // A context can be created and still fail to open; dropping it makes both failures look alike
    // to shared().
    if (window && !window->realize())
        window = nullptr;
}

osg::ref_ptr<osg::Image> ViewPictures::drawFrame()
{
    application::Application* app = application::Application::instance();
    // A new callback brings a new image, so pictures from earlier frames keep their pixels.
    osg::ref_ptr<ReadBack> readBack = new ReadBack;
    app->getViewer()->getCamera()->setFinalDrawCallback(readBack.get());
    window->makeCurrent();
    app->getViewer()->frame();
    window->releaseContext();
    app->getViewer()->getCamera()->setFinalDrawCallback(nullptr);
    agent::Input::instance()->update();
    return readBack->image;
}

void ViewPictures::killCore()
{
    window->makeCurrent();
    application::Application::kill();
    window->releaseContext();
}

// For 1024 x 768 this is column 512, row 384. It reads four bytes, which fits the RGBA format that
// ReadBack asks for.
osg::Vec4ub ViewPictures::centre(const osg::Image& image)
{
    const unsigned char* pixel = image.data(image.s() / 2, image.t() / 2);
    return osg::Vec4ub(pixel[0], pixel[1], pixel[2], pixel[3]);
}

} // namespace components::testing
} // namespace quorvis
