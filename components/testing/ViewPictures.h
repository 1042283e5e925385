// Draws frames of the application core's viewer in a real window (under Xvfb in the tests) and reads them
// back. The core's embedded window makes no context current, so each frame runs with this window's current.
#pragma once

#include <osg/GraphicsContext>
#include <osg/Image>
#include <osg/ref_ptr>

namespace quorvis
{
namespace components::testing
{

class ViewPictures
{
public:
    // The one window of the test program, made on first use and never closed: closing the context unloads
    // the GL driver, whose allocations then show up as leaks. Null when no window can be made (no X display).
    static ViewPictures* shared();

    // One frame of the core's viewer (Application::instance()), then agent::Input::update(); answers the
    // colour buffer (RGBA, row 0 at the bottom) as the frame's final draw left it.
    osg::ref_ptr<osg::Image> drawFrame();
    // Application::kill() with the context current, so the core releases its GL objects in it.
    void killCore();

    // The colour (0..255 per channel) of the pixel at the middle of the image.
    static osg::Vec4ub centre(const osg::Image& image);

private:
    ViewPictures(int width, int height);

    osg::ref_ptr<osg::GraphicsContext> window;
};

} // namespace components::testing
} // namespace quorvis
