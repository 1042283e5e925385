// Joystick panel: numbers the connected joysticks one press at a time and saves the numbering.
#pragma once

#include "platform/application/FrameUpdatePlugin.h"
#include "platform/application/JoystickConfigThread.h"
#include "platform/widget/WidgetPlugin.h"

#include "plugin/joystick_widget/ui_JoystickWidgetPlugin.h"

#include <QObject>

#include <map>

namespace quorvis
{
namespace plugin
{
namespace joystick_widget
{

// "Configure" starts a run: the panel asks for joystick 1 of N, 2 of N, ...; the device on which a button
// is pressed gets that number in the application core, and the finished numbering is written to the root's
// "joysticks.cfg" (the count of entries, then "device number" lines by ascending device). A further press on
// a device already numbered in the run is ignored, so a run ends only when every joystick has a number.
// GUI thread only.
class JoystickWidgetPlugin : public QObject,
                             public widget::plugin::WidgetPlugin,
                             public application::plugin::FrameUpdatePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "quorvis::widget::plugin::WidgetPlugin")
    Q_INTERFACES(quorvis::widget::plugin::WidgetPlugin quorvis::application::plugin::FrameUpdatePlugin)

public:
    JoystickWidgetPlugin();
    ~JoystickWidgetPlugin() override;

    // Without joysticks declared by the controls files the button stays disabled.
    void initialize() override;
    // Takes the press the configuration thread reports, if any, and updates the prompt.
    void frameUpdate() override;
    void postFrameUpdate() override {}

    // Device index to assigned number, of the current or last run.
    const std::map<int, int>& getMappedJoysticks() const { return mappedJoysticks; }

private slots:
    void on_configureButton_clicked();

private:
    void takePress(int device);
    void completeRun(int count);
    void writeConfiguration() const;

    Ui_JoystickWidgetPlugin form;
    application::JoystickConfigThread configThread;
    int nextNumber = 0;
    std::map<int, int> mappedJoysticks;
};

} // namespace joystick_widget
} // namespace plugin
} // namespace quorvis
