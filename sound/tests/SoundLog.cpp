/*
 * Collects log messages so that tests can count and compare them. Construction opens the category
 * and registers the listener, onLog then stores matching entries, and destruction undoes both
 * steps.
 */
#include "sound/tests/SoundLog.h"

#include "logging/Logger.h"

namespace quorvis
{
namespace sound
{
namespace test
{

SoundLog::SoundLog()
    : category(logging::Logger::instance()->getCategory("sound", true)),
      previousLevel(logging::Logger::instance()->getLevel(category))
{
    logging::Logger::instance()->setLevel(category, logging::LEVEL_INFO);
    logging::Logger::instance()->addLogListener(this);
}

// Logs may be nested if destroyed in reverse order, since each restores the level it found.
SoundLog::~SoundLog()
{
    logging::Logger::instance()->removeLogListener(this);
    logging::Logger::instance()->setLevel(category, previousLevel);
}

// A message shorter than the prefix does not match, and an empty prefix matches each message at
// the level.
int SoundLog::count(logging::_Level level, const std::string& prefix) const
{
    int n = 0;
    for (const Entry& entry : entries)
        if (entry.level == level && entry.message.compare(0, prefix.size(), prefix) == 0)
            ++n;
    return n;
}

std::vector<std::string> SoundLog::messages(logging::_Level level) const
{
    std::vector<std::string> result;
    for (const Entry& entry : entries)
        if (entry.level == level)
            result.push_back(entry.message);
    return result;
}

void SoundLog::onLog(const std::string& categoryName, logging::_Level level, const std::string&, int,
                     const std::string& message)
{
    if (categoryName == "sound")
        entries.push_back({level, message});
}

} // namespace test
} // namespace sound
} // namespace quorvis
