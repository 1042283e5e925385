// What the facade does before any configuration: alone in its program, so no other test has set one.
#include "logging/Logger.h"
#include "logging/testing/LogCapture.h"

#include <gtest/gtest.h>

using namespace quorvis::logging;

TEST(FreshFacade, RefreshBeforeAnyPropertyFileDoesNothing)
{
    quorvis::logging::testing::LogCapture log({"logger"});
    Logger::instance()->refreshProperties();
    EXPECT_EQ(log.reconfigurations(), 0);
    EXPECT_TRUE(log.all().empty());
}
