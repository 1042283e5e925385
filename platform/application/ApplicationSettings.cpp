/*
 * Copies the attributes of one configuration section into a settings object owned elsewhere, then
 * tells the owner through a callback.
 */
#include "platform/application/ApplicationSettings.h"

namespace quorvis
{
namespace application
{

// Only a reference to the settings is kept, so they must outlive this reader.
ApplicationXMLHandler::ApplicationXMLHandler(ApplicationSettings& settings, std::function<void()> onRead)
    : xml_parser::XMLHandler("/config/application"), settings(settings), onRead(std::move(onRead))
{
}

void ApplicationXMLHandler::setData()
{
    const std::string path = getBasePath();
    getValue(path, "listenerRadius", settings.listenerRadius, 0);
    getValue(path, "scenarioGenMode", settings.scenarioGenMode, 0);
    getValue(path, "fullScreen", settings.fullScreen, 0);
    getValue(path, "useHMD", settings.useHMD, 0);
    getValue(path, "showWatermark", settings.showWatermark, 0);
    getValue(path, "watermarkWidth", settings.watermarkWidth, 0);
    getValue(path, "guiLayoutFile", settings.guiLayoutFile, 0);
    getValue(path, "widgetPluginPath", settings.widgetPluginPath, 0);
    // Runs last so the callback sees all eight values updated; an empty function is skipped.
    if (onRead)
        onRead();
}

} // namespace application
} // namespace quorvis
