// The key help: 26 lines listing the keyboard commands at the top right of the 3D view.
#pragma once

#include "platform/application/EnumStateLabel.h"

#include <vector>

class QPainter;

namespace osgViewer
{
class Viewer;
}

// Main thread only.
class HelpHandler
{
public:
    explicit HelpHandler(osgViewer::Viewer* viewer);

    bool isEnabled() const { return enabled; }
    // Shows or hides the help; showing it places the lines.
    void toggleHelp();
    // Line i at x = w - 240 (120 when the window is less than 301 pixels wide), y = 19 + 15 i; nothing
    // moves without a valid graphics context.
    void setLabelPositions();
    // Each line's text at its position in white.
    void paint(QPainter& painter);
    const std::vector<quorvis::application::hud::TextLabel>& getLines() const { return lines; }

private:
    osgViewer::Viewer* viewer;
    bool enabled = false;
    std::vector<quorvis::application::hud::TextLabel> lines;
};
