// Records the messages of the "sound" log category, which it opens down to INFO while it lives.
#pragma once

#include "logging/LogListener.h"

#include <string>
#include <vector>

namespace log4cpp
{
class Category;
}

namespace quorvis
{
namespace sound
{
namespace test
{

class SoundLog : public logging::LogListener
{
public:
    SoundLog();
    ~SoundLog();

    // How many messages at `level` begin with `prefix`.
    int count(logging::_Level level, const std::string& prefix) const;
    // The messages at `level`, in order.
    std::vector<std::string> messages(logging::_Level level) const;

    void onLog(const std::string& category, logging::_Level level, const std::string& file, int line,
               const std::string& message) override;
    void onReconfigure() override {}

private:
    struct Entry
    {
        logging::_Level level;
        std::string message;
    };
    log4cpp::Category* category;
    logging::_Level previousLevel;
    std::vector<Entry> entries;
};

} // namespace test
} // namespace sound
} // namespace quorvis
