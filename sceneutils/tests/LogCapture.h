// Records the messages of one log category while it is in scope.
#pragma once

#include "logging/testing/LogCapture.h"

#include <string>
#include <utility>
#include <vector>

namespace quorvis
{
namespace sceneutils
{
namespace test
{

class LogCapture : public logging::testing::LogCapture
{
public:
    explicit LogCapture(const std::string& category, logging::_Level level = logging::LEVEL_DEBUG)
        : logging::testing::LogCapture({category}, level), category(category)
    {
    }

    struct Message
    {
        std::string text;
    };
    // The messages logged at exactly `level`, in order.
    std::vector<Message> at(logging::_Level level) const
    {
        std::vector<Message> matching;
        for (std::string& text : messages(category, level))
            matching.push_back({std::move(text)});
        return matching;
    }

private:
    const std::string category;
};

} // namespace test
} // namespace sceneutils
} // namespace quorvis
