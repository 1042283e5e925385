// Records what the logging facade lets through on the agent library's categories while it lives.
#pragma once

#include "logging/Logger.h"

#include <string>
#include <vector>

namespace quorvis
{
namespace agent
{
namespace test
{

class LogCapture : public logging::LogListener
{
public:
    struct Entry
    {
        std::string category;
        logging::_Level level;
        std::string message;
    };

    LogCapture()
    {
        for (int i = 0; i < 2; ++i)
        {
            previous[i] = logger()->getLevel(category(i));
            logger()->setLevel(category(i), logging::LEVEL_DEBUG);
        }
        logger()->addLogListener(this);
    }
    ~LogCapture()
    {
        logger()->removeLogListener(this);
        for (int i = 0; i < 2; ++i)
            logger()->setLevel(category(i), previous[i]);
    }

    void onLog(const std::string& category, logging::_Level level, const std::string&, int,
               const std::string& message) override
    {
        entries.push_back({category, level, message});
    }
    void onReconfigure() override {}

    std::vector<std::string> messages(const std::string& category, logging::_Level level) const
    {
        std::vector<std::string> found;
        for (const Entry& entry : entries)
            if (entry.category == category && entry.level == level)
                found.push_back(entry.message);
        return found;
    }

    std::vector<Entry> entries;

private:
    static logging::Logger* logger() { return logging::Logger::instance(); }
    static log4cpp::Category* category(int i)
    {
        return logger()->getCategory(i == 0 ? "agent" : "input", true);
    }

    logging::_Level previous[2];
};

} // namespace test
} // namespace agent
} // namespace quorvis
