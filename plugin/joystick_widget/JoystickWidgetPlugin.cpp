/*
 * Runs the numbering of joysticks as a small state machine spread over frames. A click clears the
 * last run and starts the configuration thread; the frame update then polls that thread and either
 * numbers the reported device, sends the thread back for a repeated one, or refreshes the prompt.
 * nextNumber is both the next number to give and the count already given, so the run ends when it
 * reaches the number of joysticks.
 */
#include "plugin/joystick_widget/JoystickWidgetPlugin.h"

#include "platform/application/Application.h"
#include "utils/CoreConfiguration.h"

#include <fstream>

namespace quorvis
{
namespace plugin
{
namespace joystick_widget
{

namespace
{
application::Application* core()
{
    return application::Application::instance();
}
} // namespace

JoystickWidgetPlugin::JoystickWidgetPlugin()
    : WidgetPlugin("Joystick", QIcon(QString::fromStdString(utility::CoreConfiguration::getIconPath()) +
                                     "controller.png"))
{
    form.setupUi(getWidget());
    connect(form.configureButton, &QPushButton::clicked, this,
            &JoystickWidgetPlugin::on_configureButton_clicked);
}

JoystickWidgetPlugin::~JoystickWidgetPlugin() = default;

void JoystickWidgetPlugin::initialize()
{
    if (core()->getNumJoysticks() == 0)
        form.configureButton->setEnabled(false);
}

void JoystickWidgetPlugin::on_configureButton_clicked()
{
    // Stays disabled for the whole run, so a second click cannot clear a numbering half done.
    form.configureButton->setEnabled(false);
    form.promptLabel->show();
    mappedJoysticks.clear();
    nextNumber = 0;
    core()->resetJoystickMapping();
    configThread.setNumJoysticks(core()->getNumJoysticks());
    configThread.start();
}

void JoystickWidgetPlugin::frameUpdate()
{
    const int count = core()->getNumJoysticks();
    if (configThread.isDataReady())
    {
        const int device = configThread.getData();
        // Cleared at once, or the next frame would take the same press again.
        configThread.resetDataReady();
        // With 2 joysticks and device 3 pressed twice, nextNumber is 1 at the second press and the
        // thread is asked for 2 - 1 = 1 more.
        if (mappedJoysticks.count(device))
        {
            // The thread counted this press as one of the run's; it listens again for the ones still due.
            configThread.setNumJoysticks(count - nextNumber);
            configThread.start();
            return;
        }
        takePress(device);
        if (nextNumber == count)
            completeRun(count);
    }
    else if (configThread.getRunning())
    {
        form.promptLabel->setText(
            QString("Please press joystick number %1 of %2").arg(nextNumber + 1).arg(count));
    }
}

void JoystickWidgetPlugin::takePress(int device)
{
    core()->setJoystickRemapping(device, nextNumber);
    mappedJoysticks[device] = nextNumber;
    ++nextNumber;
}

void JoystickWidgetPlugin::completeRun(int count)
{
    form.promptLabel->setText(QString("Configuration complete for %1 joystick(s)").arg(count));
    configThread.stop();
    writeConfiguration();
    form.configureButton->setEnabled(true);
}

void JoystickWidgetPlugin::writeConfiguration() const
{
    std::ofstream file(utility::CoreConfiguration::getRootPath() + "joysticks.cfg", std::ios::trunc);
    // The numbering still holds in the core when the file cannot be opened.
    if (!file)
        return;
    file << mappedJoysticks.size() << std::endl;
    for (const auto& [device, number] : mappedJoysticks)
        file << device << " " << number << std::endl;
}

} // namespace joystick_widget
} // namespace plugin
} // namespace quorvis
