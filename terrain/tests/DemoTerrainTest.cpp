// The application root's demo: its configuration and installed terrain load as the host loads them.
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/registry/RegistryFile.h"
#include "terrain/TerrainManager.h"
#include "utils/CoreConfiguration.h"
#include "xml_parser/XMLReader.h"

#include <osgDB/Registry>

#include <gtest/gtest.h>

#include <cmath>

namespace quorvis
{
namespace terrain
{
namespace
{

// Brings up the demo terrain from the application's own configuration in the order the steps
// depend on: root and config paths, parsing through the terrain manager's XML handler, loading the
// terrain list, then loading the start database. Two ground clamps then probe the loaded surface,
// one on the flat and one in the hills.
TEST(DemoTerrainTest, TheVansPlaceClampsToTheFlatGround)
{
    const std::string root = QUORVIS_RUN_ROOT "/";
    utility::CoreConfiguration::setRootPath(root);
    utility::CoreConfiguration::setConfigFileName(root + "config.xml");
    ::unsetenv(registry::PATH_VARIABLE);
    osgDB::Registry::instance()->getDataFilePathList().push_front(root + "assets/data/");

    osg::ref_ptr<TerrainManager> terrain = TerrainManager::instance();
    xml_parser::XMLReader reader;
    reader.registerHandler(&terrain->getXMLHandler());
    ASSERT_TRUE(reader.parse(root + "config.xml"));
    // Parsing alone already selects the terrain by name; the database behind the name is looked
    // for only after loadTerrains.
    EXPECT_EQ(terrain->getCurrentTerrainName(), "demo");
    terrain->loadTerrains();
    ASSERT_EQ(terrain->getTerrainNameToTerrainDatabaseMap().count("demo"), 1u);
    terrain->loadStartDatabase();
    EXPECT_EQ(terrain->getOverlayNode()->getNumChildren(), 2u);
    EXPECT_NE(terrain->getDynamicsWorld(), nullptr);

    osg::Node* loaded = terrain->getOverlayNode()->getChild(1);
    // The placeholder grid would also give two children, so the name and the size tell the real
    // terrain from a failed load.
    EXPECT_NE(loaded->getName(), "Grid");
    EXPECT_GT(loaded->getBound().radius(), 200.0f);
    gmtl::Vec3d van(-33.0, -30.0, 50.0);
    // The clamp rewrites the point in place: the van starts 50 m up and must end at height 0.
    ASSERT_TRUE(terrain->groundClamp(van, true));
    EXPECT_NEAR(van[2], 0.0, 0.01);
    gmtl::Vec3d hill(150.0, 150.0, 100.0);
    ASSERT_TRUE(terrain->groundClamp(hill, true));
    EXPECT_GT(std::abs(hill[2]), 1.0) << "hills rise away from the flat";
    dt::DynamicTerrainManager::instance()->clear();
}

} // namespace
} // namespace terrain
} // namespace quorvis
