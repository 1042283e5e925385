/*
 * Holds a plug-in's panel and tells whether a point is covered by a dialog. The panel starts
 * without a parent and may pass to a Qt parent; the QPointer turns null if Qt deletes it, so
 * getWidget() can then return null.
 */
#include "platform/widget/WidgetPlugin.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>

namespace quorvis
{
namespace widget
{
namespace plugin
{

WidgetPlugin::WidgetPlugin(const QString& text, const QIcon& icon)
    : text(text), icon(icon), panel(new QWidget)
{
}

WidgetPlugin::~WidgetPlugin()
{
    // A dock that took the panel deletes it; only a living panel still without a parent is ours.
    if (panel && panel->parent() == nullptr)
        delete panel.data();
}

QWidget* WidgetPlugin::getWidget()
{
    return panel.data();
}

void WidgetPlugin::initialize() {}

bool WidgetPlugin::isMouseWithinGuiDialog(int x, int y, QWidget* widget) const
{
    const QPoint point(x, y);
    // A given widget decides alone; scenes are not searched, even when it is hidden.
    if (widget != nullptr)
        return widget->isVisible() && widget->geometry().contains(point);
    for (QWidget* candidate : QApplication::allWidgets())
    {
        auto* view = qobject_cast<QGraphicsView*>(candidate);
        if (view == nullptr || view->scene() == nullptr)
            continue;
        // isWidget() must come before the static_cast, since plain graphics items are not
        // QGraphicsWidgets. The qobject_cast then accepts only embedded widgets.
        for (QGraphicsItem* item : view->items(point))
            if (item->isVisible() && item->isWidget() &&
                qobject_cast<QGraphicsProxyWidget*>(static_cast<QGraphicsWidget*>(item)) != nullptr)
                return true;
    }
    return false;
}

} // namespace plugin
} // namespace widget
} // namespace quorvis
