// Records the messages of one log category while it is in scope.
#pragma once

#include "logging/LogListener.h"
#include "logging/Logger.h"

#include <mutex>
#include <string>
#include <vector>

namespace quorvis
{
namespace sceneutils
{
namespace test
{

class LogCapture : public logging::LogListener
{
public:
    explicit LogCapture(std::string category, logging::_Level level = logging::LEVEL_DEBUG)
        : category(std::move(category))
    {
        logging::Logger* logger = logging::Logger::instance();
        log4cpp::Category* cat = logger->getCategory(this->category, true);
        previousLevel = logger->getLevel(cat);
        logger->setLevel(cat, level);
        logger->addLogListener(this);
    }
    ~LogCapture()
    {
        logging::Logger* logger = logging::Logger::instance();
        logger->removeLogListener(this);
        logger->setLevel(logger->getCategory(category, true), previousLevel);
    }

    void onLog(const std::string& cat, logging::_Level level, const std::string&, int,
               const std::string& message) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (cat == category)
            messages.push_back({level, message});
    }
    void onReconfigure() override {}

    struct Message
    {
        logging::_Level level;
        std::string text;
    };
    std::vector<Message> at(logging::_Level level) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Message> matching;
        for (const Message& m : messages)
            if (m.level == level)
                matching.push_back(m);
        return matching;
    }

private:
    std::string category;
    logging::_Level previousLevel;
    mutable std::mutex mutex;
    std::vector<Message> messages;
};

} // namespace test
} // namespace sceneutils
} // namespace quorvis
