// Records what the logging facade lets through on the agent library's categories while it lives.
#pragma once

#include "logging/testing/LogCapture.h"

namespace quorvis
{
namespace agent
{
namespace test
{

struct LogCapture : logging::testing::LogCapture
{
    LogCapture() : logging::testing::LogCapture({"agent", "input"}) {}
};

} // namespace test
} // namespace agent
} // namespace quorvis
