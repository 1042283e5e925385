// Base of the widget plug-ins: a panel with its text and icon for the shell's tool bars and docks.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QtPlugin>

#include <QWidget>

namespace quorvis
{
namespace widget
{
namespace plugin
{

// Main thread only; needs a QApplication before construction.
class WidgetPlugin
{
public:
    WidgetPlugin(const QString& text, const QIcon& icon);
    virtual ~WidgetPlugin();
    WidgetPlugin(const WidgetPlugin&) = delete;
    WidgetPlugin& operator=(const WidgetPlugin&) = delete;

    // The panel, owned by this base (the shell puts it in a dock, which then owns it).
    QWidget* getWidget();
    // Called once before the panel is first shown; empty here.
    virtual void initialize();
    const QString& getText() const { return text; }
    const QIcon& getIcon() const { return icon; }

    // Whether the 3D view's point (x, y), in window pixels with y down, lies on a GUI dialog over the view:
    // on the given widget (its geometry in its parent's coordinates) or, without one, on any visible proxy
    // widget of a graphics view's scene.
    bool isMouseWithinGuiDialog(int x, int y, QWidget* widget = nullptr) const;

private:
    QString text;
    QIcon icon;
    QPointer<QWidget> panel;
};

} // namespace plugin
} // namespace widget
} // namespace quorvis

Q_DECLARE_INTERFACE(quorvis::widget::plugin::WidgetPlugin, "quorvis::widget::plugin::WidgetPlugin")
