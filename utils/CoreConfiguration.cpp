/*
 * Keeps the directory settings as strings in one shared instance that the setters write and the
 * getters hand out by reference. Setting the root also rebuilds five dependent paths by plain
 * concatenation, while the configuration file name and decal path change only through their own
 * setters.
 */
#include "utils/CoreConfiguration.h"

namespace quorvis
{
namespace utility
{

struct CoreConfiguration::Paths
{
    std::string rootPath;
    std::string configFileName;
    std::string imagePath;
    std::string iconPath;
    std::string soundPath;
    std::string pduLogPath;
    std::string scenarioPath;
    std::string decalPath;
};

// A function-local instance, so that other libraries' static initialisers may read the settings safely.
CoreConfiguration::Paths& CoreConfiguration::paths()
{
    static Paths instance;
    return instance;
}

void CoreConfiguration::setRootPath(const std::string& rootPath)
{
    Paths& p = paths();
    p.rootPath = rootPath;
    p.imagePath = rootPath + "assets/visualizers/images/";
    // Built from the imagePath just assigned, so it must come after that line: root "/opt/q/"
    // gives "/opt/q/assets/visualizers/images/icons/pixmoss_silk/icons/".
    p.iconPath = p.imagePath + "icons/pixmoss_silk/icons/";
    p.soundPath = rootPath + "assets/visualizers/sounds/";
    p.pduLogPath = rootPath + "pduLogs/";
    p.scenarioPath = rootPath + "scenario/";
}

void CoreConfiguration::setConfigFileName(const std::string& configFileName)
{
    paths().configFileName = configFileName;
}

void CoreConfiguration::setDecalPath(const std::string& decalPath)
{
    paths().decalPath = decalPath;
}

const std::string& CoreConfiguration::getRootPath()
{
    // The reference is bound to the shared string, so a caller that keeps it sees the text change
    // on a later setRootPath.
    return paths().rootPath;
}

const std::string& CoreConfiguration::getConfigFileName()
{
    return paths().configFileName;
}

const std::string& CoreConfiguration::getImagePath()
{
    return paths().imagePath;
}

const std::string& CoreConfiguration::getIconPath()
{
    return paths().iconPath;
}

const std::string& CoreConfiguration::getSoundPath()
{
    return paths().soundPath;
}

const std::string& CoreConfiguration::getPduLogPath()
{
    return paths().pduLogPath;
}

const std::string& CoreConfiguration::getScenarioPath()
{
    return paths().scenarioPath;
}

const std::string& CoreConfiguration::getDecalPath()
{
    return paths().decalPath;
}

} // namespace utility
} // namespace quorvis
