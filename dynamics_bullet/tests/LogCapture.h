// Collects the messages of one log category while a test runs, at every level.
#pragma once

#include "logging/testing/LogCapture.h"

namespace quorvis::dynamics_bullet::testing
{

struct LogCapture : logging::testing::LogCapture
{
    explicit LogCapture(const std::string& category = "dynamics") : logging::testing::LogCapture({category})
    {
    }
};

} // namespace quorvis::dynamics_bullet::testing
