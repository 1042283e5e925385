// The application core's settings and their reader for the configuration section "/config/application".
#pragma once

#include "xml_parser/XMLHandler.h"

#include <functional>
#include <string>

namespace quorvis
{
namespace application
{

struct ApplicationSettings
{
    // Sound components farther than this from the camera fall silent (metres).
    float listenerRadius = 1000.0f;
    bool scenarioGenMode = false;
    bool fullScreen = false;
    bool useHMD = false;
    bool showWatermark = true;
    int watermarkWidth = 200;
    // The GUI layout file under the root's "plugins/" folder, and the widget plug-ins' folder.
    std::string guiLayoutFile = "gui_layout.xml";
    std::string widgetPluginPath = "plugins/widgets/";
};

// Element "/config/application", each attribute named as the field above; an attribute that is absent or
// does not convert keeps the value there.
class ApplicationXMLHandler : public xml_parser::XMLHandler
{
public:
    // `onRead` runs after each read section.
    ApplicationXMLHandler(ApplicationSettings& settings, std::function<void()> onRead);

protected:
    void setData() override;

private:
    ApplicationSettings& settings;
    std::function<void()> onRead;
};

} // namespace application
} // namespace quorvis
