// The HUD: a column of state labels at the top left of the 3D view, hidden until toggled.
#pragma once

#include <vector>

class QPainter;

namespace osgViewer
{
class Viewer;
}

namespace quorvis
{
namespace application
{
class EnumStateLabel;
}
} // namespace quorvis

// Main thread only. The labels are not owned.
class HUDHandler
{
public:
    explicit HUDHandler(osgViewer::Viewer* viewer) : viewer(viewer) {}

    // Appends the label; a null one is ignored.
    void addStateLabel(quorvis::application::EnumStateLabel* label);
    bool isEnabled() const { return enabled; }
    // Shows or hides the HUD; showing it places the labels.
    void toggleHUD();
    // Label i at x = 10, y = 19 + 15 i (window pixels from the top left).
    void setStateLabelPositions();
    // Each label's text at its position in white.
    void paint(QPainter& painter);
    // The size of the viewer's first valid graphics context; 0 without one.
    int getWindowWidth() const;
    int getWindowHeight() const;

private:
    osgViewer::Viewer* viewer;
    std::vector<quorvis::application::EnumStateLabel*> labels;
    bool enabled = false;
};
