/*
 * Holds the fixed key help as text lines and draws them at stored positions. The constructor fills
 * the lines at (0, 0); turning the help on computes their places from the current window width,
 * and paint uses them as they are. A later change of width therefore needs another
 * setLabelPositions call.
 */
#include "qtapplication/HelpHandler.h"
#include "qtapplication/WindowSize.h"

#include <QPainter>

namespace
{

// Descriptions only: the keys are handled elsewhere, so a changed command needs its line changed
// here too.
const char* const helpTexts[] = {
    "ESC     Quit",
    "h       Toggle Help Menu",
    "u       Toggle HUD",
    "f       Toggle Fullscreen",
    "b       Toggle Statistics",
    "j       Configure Joysticks",
    "n       Toggle Wireframe Mode",
    "t       Toggle Translate Edit Mode",
    "r       Enable Rotate Edit Mode",
    "k       Toggle Qt Widgets",
    "w       Move Forward",
    "a       Move Left",
    "s       Move Backwards",
    "d       Move Right",
    "q       Move Upwards",
    "z       Move Downwards",
    "Shift   Speed Boost",
    "Alt     Tether Mode",
    "Up      Increase LOD Scale",
    "Down    Decrease LOD Scale",
    "ScrlUp  Move Camera In",
    "ScrlDn  Move Camera Out",
    "Home    Toggle Cab Mode",
    ".       Zoom Camera In",
    ",       Zoom Camera Out",
    "F7      Reload Logger Properties",
};

} // namespace

HelpHandler::HelpHandler(osgViewer::Viewer* viewer) : viewer(viewer)
{
    for (const char* text : helpTexts)
        lines.push_back({0, 0, QString::fromLatin1(text)});
}

void HelpHandler::toggleHelp()
{
    enabled = !enabled;
    if (enabled)
        setLabelPositions();
}

void HelpHandler::setLabelPositions()
{
    const osg::GraphicsContext::Traits* traits = quorvis::qtapplication::firstValidTraits(viewer);
    if (!traits)
        return;
    // A width of 1024 gives x = 784 and 301 gives 61, while 300 falls back to 120.
    const int x = traits->width < 301 ? 120 : traits->width - 240;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        lines[i].x = x;
        lines[i].y = 19 + 15 * int(i);
    }
}

void HelpHandler::paint(QPainter& painter)
{
    painter.setPen(Qt::white);
    for (const quorvis::application::hud::TextLabel& line : lines)
        painter.drawText(line.x, line.y, line.text);
}
