// The core's viewer and embedded window: the update traversal runs the frame driver, resizes reach the
// view's event state.
#pragma once

#include <osgViewer/GraphicsWindow>
#include <osgViewer/Viewer>

namespace quorvis
{
namespace application
{

class Application;

class ApplicationViewer : public osgViewer::Viewer
{
public:
    explicit ApplicationViewer(Application& application) : application(application) {}

    // The frame driver (Application::updateFrame), which runs the plain traversal in its step 4.
    void updateTraversal() override;
    void baseUpdateTraversal() { osgViewer::Viewer::updateTraversal(); }
    // Notes that OpenGL was used, so the context must be released with the viewer.
    void renderingTraversals() override;
    bool hasDrawn() const { return drawn; }

protected:
    ~ApplicationViewer() override = default;

private:
    Application& application;
    bool drawn = false;
};

class ApplicationWindow : public osgViewer::GraphicsWindowEmbedded
{
public:
    ApplicationWindow(osg::GraphicsContext::Traits* traits, Application& application)
        : osgViewer::GraphicsWindowEmbedded(traits), application(application)
    {
    }
    void resizedImplementation(int x, int y, int width, int height) override;

protected:
    ~ApplicationWindow() override = default;

private:
    Application& application;
};

} // namespace application
} // namespace quorvis
