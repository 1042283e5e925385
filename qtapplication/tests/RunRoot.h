// A run root entered and loaded as the host starts: its folder, its "config.xml", its data folder on OSG's
// path and its demo terrain under the core's scene. For the shell's tests and benchmarks.
#pragma once

#include "platform/application/Application.h"
#include "platform/registry/RegistryFile.h"
#include "terrain/TerrainManager.h"
#include "utils/CoreConfiguration.h"
#include "xml_parser/XMLReader.h"

#include <osgDB/Registry>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace quorvis
{
namespace qtapplication
{
namespace test
{

// The working folder and the core's root path (`root` ends in "/"), so that the root's relative names
// (layout, plug-in list) resolve; answers whether the folder could be entered.
inline bool enterRoot(const std::string& root)
{
    if (::chdir(root.c_str()) != 0)
        return false;
    utility::CoreConfiguration::setRootPath(root);
    return true;
}

// As enterRoot, with the root's "config.xml" as the configuration file, no terrain registry path from the
// environment and the root's data folder on OSG's path: as the host starts, before the core exists.
inline bool enterHostRoot(const std::string& root)
{
    if (!enterRoot(root))
        return false;
    utility::CoreConfiguration::setConfigFileName(root + "config.xml");
    ::unsetenv(registry::PATH_VARIABLE);
    osgDB::Registry::instance()->getDataFilePathList().push_front(root + "assets/data/");
    return true;
}

// The root's configuration read into the core and the terrain, and the terrain's start database under the
// core's scene, as the host loads them; answers whether the configuration could be read.
inline bool loadDemo(const std::string& root)
{
    application::Application* core = application::Application::instance();
    osg::ref_ptr<terrain::TerrainManager> terrain = terrain::TerrainManager::instance();
    xml_parser::XMLReader reader;
    reader.registerHandler(&core->getXMLHandler());
    reader.registerHandler(&terrain->getXMLHandler());
    if (!reader.parse(root + "config.xml"))
        return false;
    terrain->loadTerrains();
    terrain->loadStartDatabase();
    core->getSceneData()->addChild(terrain.get());
    return true;
}

} // namespace test
} // namespace qtapplication
} // namespace quorvis
