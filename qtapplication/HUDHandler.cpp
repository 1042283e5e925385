/*
 * Keeps the state labels in the order they were added and draws them as a column. Positions are
 * stored in the labels themselves by setStateLabelPositions, and paint only reads them, so a label
 * added while the HUD is showing has no place in the column until positions are set again.
 */
#include "qtapplication/HUDHandler.h"
#include "qtapplication/WindowSize.h"

#include "platform/application/EnumStateLabel.h"

#include <QPainter>

void HUDHandler::addStateLabel(quorvis::application::EnumStateLabel* label)
{
    if (label)
        labels.push_back(label);
}

void HUDHandler::toggleHUD()
{
    enabled = !enabled;
    if (enabled)
        setStateLabelPositions();
}

void HUDHandler::setStateLabelPositions()
{
    // The first label lands at y = 19, the second at 34 and the sixth at 94.
    for (std::size_t i = 0; i < labels.size(); ++i)
    {
        quorvis::application::hud::TextLabel& text = labels[i]->getTextLabel();
        text.x = 10;
        text.y = 19 + 15 * int(i);
    }
}

void HUDHandler::paint(QPainter& painter)
{
    painter.setPen(Qt::white);
    for (const quorvis::application::EnumStateLabel* label : labels)
    {
        const quorvis::application::hud::TextLabel& text = label->getTextLabel();
        painter.drawText(text.x, text.y, text.text);
    }
}

int HUDHandler::getWindowWidth() const
{
    const osg::GraphicsContext::Traits* traits = quorvis::qtapplication::firstValidTraits(viewer);
    return traits ? traits->width : 0;
}

int HUDHandler::getWindowHeight() const
{
    const osg::GraphicsContext::Traits* traits = quorvis::qtapplication::firstValidTraits(viewer);
    return traits ? traits->height : 0;
}
