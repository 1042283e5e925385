// Directory settings derived from the root.
#include "utils/CoreConfiguration.h"

#include <gtest/gtest.h>

using quorvis::utility::CoreConfiguration;

TEST(CoreConfiguration, RootDerivesItsPathsAndLeavesTheOthers)
{
    // Must come before the setters: the settings are static, so a root set earlier in the same
    // process would still be there.
    EXPECT_EQ(CoreConfiguration::getRootPath(), ""); // empty until the host sets it
    // This and the decal path are set before the root, so that the later checks show that
    // setRootPath leaves both alone.
    CoreConfiguration::setConfigFileName("config.xml");
    CoreConfiguration::setDecalPath("/tmp/decals");
    CoreConfiguration::setRootPath("/app/");

    EXPECT_EQ(CoreConfiguration::getRootPath(), "/app/");
    EXPECT_EQ(CoreConfiguration::getImagePath(), "/app/assets/visualizers/images/");
    EXPECT_EQ(CoreConfiguration::getIconPath(), "/app/assets/visualizers/images/icons/pixmoss_silk/icons/");
    EXPECT_EQ(CoreConfiguration::getSoundPath(), "/app/assets/visualizers/sounds/");
    EXPECT_EQ(CoreConfiguration::getPduLogPath(), "/app/pduLogs/");
    EXPECT_EQ(CoreConfiguration::getScenarioPath(), "/app/scenario/");
    EXPECT_EQ(CoreConfiguration::getConfigFileName(), "config.xml");
    EXPECT_EQ(CoreConfiguration::getDecalPath(), "/tmp/decals");

    // A second root must replace the derived paths, not extend the first ones; a path set on its
    // own still stays.
    CoreConfiguration::setRootPath("/other/");
    EXPECT_EQ(CoreConfiguration::getScenarioPath(), "/other/scenario/");
    EXPECT_EQ(CoreConfiguration::getDecalPath(), "/tmp/decals");
}
