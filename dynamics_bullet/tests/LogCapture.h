// Collects the messages of one log category while a test runs, at every level.
#pragma once

#include "logging/LogListener.h"
#include "logging/Logger.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quorvis::dynamics_bullet::testing
{

class LogCapture : public logging::LogListener
{
public:
    explicit LogCapture(const std::string& category = "dynamics") : category(category)
    {
        logging::Logger* logger = logging::Logger::instance();
        log4cpp::Category* cat = logger->getCategory(category, true);
        previous = logger->getLevel(cat);
        logger->setLevel(cat, logging::LEVEL_DEBUG);
        logger->addLogListener(this);
    }
    ~LogCapture()
    {
        logging::Logger* logger = logging::Logger::instance();
        logger->removeLogListener(this);
        logger->setLevel(logger->getCategory(category, true), previous);
    }

    void onLog(const std::string& from, logging::_Level level, const std::string&, int,
               const std::string& message) override
    {
        if (from == category)
            messages.push_back({level, message});
    }
    void onReconfigure() override {}

    /// Whether a message containing text was logged at level.
    bool has(logging::_Level level, const std::string& text) const
    {
        return std::any_of(messages.begin(), messages.end(),
                           [&](const auto& m)
                           { return m.first == level && m.second.find(text) != std::string::npos; });
    }
    int count(const std::string& text) const
    {
        return int(std::count_if(messages.begin(), messages.end(),
                                 [&](const auto& m) { return m.second.find(text) != std::string::npos; }));
    }

    std::vector<std::pair<logging::_Level, std::string>> messages;

private:
    std::string category;
    logging::_Level previous;
};

} // namespace quorvis::dynamics_bullet::testing
