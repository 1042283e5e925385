/*
 * Keeps the actions of the interaction tool bar mutually exclusive and tells the core which dig
 * action is on. Each tool built with an action listens to the whole tool bar and records the
 * triggered action's text in its own currentTool. Only the tool with that same text goes on to
 * uncheck the others and to set the callback and the HUD label. isActive() compares the record
 * with the tool's own text, and the mouse wheel handler depends on it.
 */
#include "plugin/terrain_modifier_widget/TerrainModifierWidgetPlugin.h"

#include "platform/application/Application.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/MatrixOps.h"
#include "plugin/terrain_modifier_widget/TerrainModifierWidget.h"
#include "qtapplication/QtApplication.h"
#include "qtapplication/QtApplicationController.h"
#include "qtapplication/ui_QtApplicationMainWindowVESK.h"
#include "utils/CoreConfiguration.h"

#include <QAction>
#include <QLayout>
#include <QSpacerItem>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace quorvis
{
namespace plugin
{
namespace terrain_modifier_widget
{

namespace
{
qtapplication::QtApplication* shell()
{
    return qtapplication::QtApplicationController::instance()->getQtApplication();
}
} // namespace

TerrainModifierWidgetPlugin::TerrainModifierWidgetPlugin(QString text, const QIcon& icon,
                                                         terrain::DigUpdateCallback::ACTION action)
    : WidgetPlugin(text, icon), action(action)
{
    connect(shell()->getMainWindow()->interactionToolbar, &QToolBar::actionTriggered, this,
            &TerrainModifierWidgetPlugin::on_toolbar_change);
}

TerrainModifierWidgetPlugin::TerrainModifierWidgetPlugin()
    : WidgetPlugin("Terrain Modifier",
                   QIcon(QString::fromStdString(utility::CoreConfiguration::getIconPath()) + "shovel.png"))
{
    // Nothing is connected here, so currentTool stays empty and the wheel has no effect on this
    // object.
    addTerrainModifierWidget(new QVBoxLayout(getWidget()));
}

void TerrainModifierWidgetPlugin::onAnySliderChanged(int) {}

void TerrainModifierWidgetPlugin::on_toolbar_change(QAction* triggered)
{
    currentTool = triggered->text();
    if (currentTool == getText())
    {
        application::Application* core = application::Application::instance();
        QToolBar* toolbar = shell()->getMainWindow()->interactionToolbar;
        for (QAction* other : toolbar->findChildren<QAction*>())
        {
            // Actions are told apart by their text alone, so two tools with the same text would
            // both take this branch.
            if (other->text() == getText())
            {
                int state = terrain::DigUpdateCallback::NONE;
                if (triggered->isChecked())
                {
                    onAnySliderChanged(0);
                    state = action;
                }
                if (terrain::DigUpdateCallback* callback = core->getDigUpdateCallback())
                    callback->enable(state == terrain::DigUpdateCallback::PUSH_DOWN
                                         ? terrain::DigUpdateCallback::SHOW_MODIFIER
                                         : terrain::DigUpdateCallback::NONE);
                core->getDigActionLabel()->setEnumState(state);
            }
            else
            {
                // setChecked() does not emit triggered, so this slot is not entered again; for the
                // same reason the shell's handler has to be called by hand.
                other->setChecked(false);
                shell()->on_toolbar_action_triggered(other);
            }
        }
    }
    // Runs in every listening tool, whichever action was unchecked, so that none of them keeps a
    // current tool.
    if (!triggered->isChecked())
        currentTool.clear();
}

void TerrainModifierWidgetPlugin::handleMouseWheelEvent(QWheelEvent* event, QGraphicsScene*)
{
    const int delta = event->angleDelta().y();
    if (!isActive() || delta == 0)
        return;
    // The step is 0.1f widened to double, about 0.1000000015. A delta of -120 gives the positive
    // step and +120 the negative one; the size of the delta does not matter.
    const double step = delta < 0 ? double(0.1f) : -double(0.1f);
    // Multiplied on the right, so the step goes along the tool's own z axis.
    toolTransform = toolTransform * gmtl::makeTrans<gmtl::Matrix44d>(gmtl::Vec3d(0.0, 0.0, step));
    onAnySliderChanged(0);
}

void TerrainModifierWidgetPlugin::addTerrainModifierWidget(QLayout* layout)
{
    // The panel's widget is the Qt parent and deletes it; terrainModifierWidget only refers to it.
    terrainModifierWidget = new TerrainModifierWidget(getWidget());
    layout->addWidget(terrainModifierWidget);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

} // namespace terrain_modifier_widget
} // namespace plugin
} // namespace quorvis
