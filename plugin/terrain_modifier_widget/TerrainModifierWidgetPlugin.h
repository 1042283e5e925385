// Base of the terrain tools on the interaction tool bar: a widget plug-in that is also a mouse handler.
#pragma once

#include "platform/application/MouseHandlerPlugin.h"
#include "platform/gmtl/Matrix.h"
#include "platform/widget/WidgetPlugin.h"
#include "terrain/DigUpdateCallback.h"

#include <QObject>

class QAction;
class QLayout;

namespace quorvis
{
namespace plugin
{
namespace terrain_modifier_widget
{

class TerrainModifierWidget;

// Each tool is one checkable action of the main window's interaction tool bar, named by the plug-in's
// text. Choosing it unchecks every other action there (hiding their docks), sets the dig update callback's
// action (1 when the tool's own action is PUSH_DOWN, else 0) and shows the tool's action on the HUD's dig
// label; unchecking it shows 0 there and leaves no current tool. While the tool is the current one the
// mouse wheel moves its transform up and down. GUI thread only.
class TerrainModifierWidgetPlugin : public QObject,
                                    public widget::plugin::WidgetPlugin,
                                    public application::plugin::MouseHandlerPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "quorvis::widget::plugin::WidgetPlugin")
    Q_INTERFACES(quorvis::widget::plugin::WidgetPlugin quorvis::application::plugin::MouseHandlerPlugin)

public:
    // A tool: follows the interaction tool bar of the shell's main window (the shell must exist).
    TerrainModifierWidgetPlugin(QString text, const QIcon& icon, terrain::DigUpdateCallback::ACTION action);
    // The library's own plug-in object, "Terrain Modifier": the parameter panel alone, following no tool
    // bar and setting no dig action.
    TerrainModifierWidgetPlugin();

    void handleMouseMoveEvent(QMouseEvent*, QGraphicsScene*) override {}
    void handleMousePressEvent(QMouseEvent*, QGraphicsScene*) override {}
    void handleMouseReleaseEvent(QMouseEvent*, QGraphicsScene*) override {}
    // While active, a turn away from the user lowers the transform by 0.1, towards the user raises it.
    void handleMouseWheelEvent(QWheelEvent* event, QGraphicsScene* scene) override;

    const gmtl::Matrix44d& getToolTransform() const { return toolTransform; }
    const QString& getCurrentTool() const { return currentTool; }

protected slots:
    // Called when the tool is chosen and after each wheel step; empty here.
    virtual void onAnySliderChanged(int value);

public slots:
    void on_toolbar_change(QAction* triggered);

protected:
    bool isActive() const { return currentTool == getText(); }
    // The parameter panel in the plug-in's panel, followed by an expanding spacer.
    void addTerrainModifierWidget(QLayout* layout);

    TerrainModifierWidget* terrainModifierWidget = nullptr;
    gmtl::Matrix44d toolTransform;
    terrain::DigUpdateCallback::ACTION action = terrain::DigUpdateCallback::NONE;
    QString currentTool;
};

} // namespace terrain_modifier_widget
} // namespace plugin
} // namespace quorvis
