// The application's directory settings, set once by the host at start-up and read everywhere.
#pragma once

#include <string>

namespace quorvis
{
namespace utility
{

// Static members only. Every value is empty until set; the settings are written before other threads run
// and only read afterwards, so there is no lock.
class CoreConfiguration
{
public:
    CoreConfiguration() = delete;

    // Stores the root unchanged and derives the image, icon, sound, PDU-log and scenario paths from it by
    // appending, so the root must end with a separator. The configuration file and decal path stay.
    static void setRootPath(const std::string& rootPath);
    static void setConfigFileName(const std::string& configFileName);
    // The decal directory exactly as configured; independent of the root.
    static void setDecalPath(const std::string& decalPath);

    static const std::string& getRootPath();
    static const std::string& getConfigFileName();
    static const std::string& getImagePath();    // root + "assets/visualizers/images/"
    static const std::string& getIconPath();     // image path + "icons/pixmoss_silk/icons/"
    static const std::string& getSoundPath();    // root + "assets/visualizers/sounds/"
    static const std::string& getPduLogPath();   // root + "pduLogs/"
    static const std::string& getScenarioPath(); // root + "scenario/"
    static const std::string& getDecalPath();

private:
    struct Paths;
    static Paths& paths();
};

} // namespace utility
} // namespace quorvis
