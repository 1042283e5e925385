/*
 * Pairs a proxy widget with a QObject and deletes it only while no scene owns it.
 */
#include "qtapplication/GuiElement.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>

namespace quorvis
{
namespace qtapplication
{
namespace hud
{

GuiElement::GuiElement(Qt::WindowFlags flags, QObject* parent)
    : QObject(parent), proxy(new QGraphicsProxyWidget(nullptr, flags))
{
}

GuiElement::~GuiElement()
{
    // Reads the proxy, so an element must be destroyed before the scene that owns its proxy.
    if (!proxy->scene())
        delete proxy;
}

} // namespace hud
} // namespace qtapplication
} // namespace quorvis
