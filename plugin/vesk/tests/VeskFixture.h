// A core with its 1024 x 768 embedded window and a fresh text manager for each test.
#pragma once

#include "platform/application/Application.h"
#include "plugin/vesk/TextMessageManager.h"

#include <gtest/gtest.h>

namespace quorvis
{
namespace plugin
{
namespace vesk
{
namespace test
{

class VeskFixture : public ::testing::Test
{
protected:
    void SetUp() override { application::Application::instance(); }
    void TearDown() override
    {
        TextMessageManager::kill();
        application::Application::kill();
    }

    static std::string shownText()
    {
        return TextMessageManager::instance()->getText()->getText().createUTF8EncodedString();
    }
};

} // namespace test
} // namespace vesk
} // namespace plugin
} // namespace quorvis
