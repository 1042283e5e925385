// Draws a scene in a real window (under Xvfb in the tests) and reads the frame back.
#pragma once

#include <osg/Camera>
#include <osg/Image>
#include <osgViewer/Viewer>

#include <functional>
#include <string>

namespace quorvis
{
namespace sceneutils
{
namespace testing
{

// One window of `size` x `size` pixels with an identity view matrix, so that scene coordinates are eye
// coordinates, and no light of the viewer's own.
class FrameRenderer
{
public:
    explicit FrameRenderer(int size = 128);
    ~FrameRenderer();

    // One window for the whole test program, never closed: closing a context unloads the GL driver, whose
    // allocations then show up as leaks of an unknown module.
    static FrameRenderer& shared();

    void setProjection(const osg::Matrixd& projection);
    // Draws one frame of `scene` and returns a copy of its colour buffer (RGBA, row 0 at the bottom).
    osg::ref_ptr<osg::Image> draw(osg::Node* scene);
    // Runs `work` with the window's GL state current, inside a frame.
    void withGlState(osg::Node* scene, std::function<void(osg::State&)> work);

    // Channel c (0..3) of pixel (x, y) in 0..255.
    static int channel(const osg::Image& image, int x, int y, int c);
    // Writes the frame as a PNG under "frames/" in the working directory; the path is returned.
    static std::string keep(const osg::Image& image, const std::string& name);

private:
    struct Capture;
    osgViewer::Viewer viewer;
    osg::ref_ptr<Capture> capture;
    int size;
};

} // namespace testing
} // namespace sceneutils
} // namespace quorvis
