/*
 * Routes the viewer's update traversal and the window's resizes to Application.
 */
#include "platform/application/ApplicationViewer.h"
#include "platform/application/Application.h"

namespace quorvis
{
namespace application
{

void ApplicationViewer::updateTraversal()
{
    // updateFrame must reach the plain traversal through baseUpdateTraversal, since calling
    // updateTraversal would come straight back here.
    application.updateFrame();
}

void ApplicationViewer::renderingTraversals()
{
    drawn = true;
    osgViewer::Viewer::renderingTraversals();
}

void ApplicationWindow::resizedImplementation(int x, int y, int width, int height)
{
    osgViewer::GraphicsWindowEmbedded::resizedImplementation(x, y, width, height);
    application.windowResized(x, y, width, height);
}

} // namespace application
} // namespace quorvis
