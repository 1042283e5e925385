// Test helper: records what the logging facade lets through on chosen categories while it lives.
#pragma once

#include "logging/Logger.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace quorvis
{
namespace logging
{
namespace testing
{

class LogCapture : public LogListener
{
public:
    struct Entry
    {
        std::string category;
        _Level level;
        std::string message;
    };

    // Opens each category to `level` and listens; the earlier levels come back on destruction.
    explicit LogCapture(std::set<std::string> categories, _Level level = LEVEL_DEBUG)
        : categories(std::move(categories))
    {
        Logger* logger = Logger::instance();
        for (const std::string& name : this->categories)
        {
            log4cpp::Category* category = logger->getCategory(name, true);
            previousLevels[name] = logger->getLevel(category);
            logger->setLevel(category, level);
        }
        logger->addLogListener(this);
    }

    ~LogCapture()
    {
        Logger* logger = Logger::instance();
        logger->removeLogListener(this);
        for (const auto& [name, level] : previousLevels)
            logger->setLevel(logger->getCategory(name, true), level);
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void onLog(const std::string& category, _Level level, const std::string&, int,
               const std::string& message) override
    {
        if (!categories.count(category))
            return;
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back({category, level, message});
    }
    void onReconfigure() override {}

    // Every message recorded so far, in order.
    std::vector<Entry> all() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return entries;
    }

    // The texts logged on `category` at exactly `level`.
    std::vector<std::string> messages(const std::string& category, _Level level) const
    {
        std::vector<std::string> found;
        for (const Entry& entry : all())
            if (entry.category == category && entry.level == level)
                found.push_back(entry.message);
        return found;
    }

    // Whether a message at `level` contains `text`.
    bool contains(_Level level, const std::string& text) const
    {
        const std::vector<Entry> recorded = all();
        return std::any_of(recorded.begin(), recorded.end(),
                           [&](const Entry& entry)
                           { return entry.level == level && entry.message.find(text) != std::string::npos; });
    }

    // How many messages, at any level, contain `text`.
    int count(const std::string& text) const
    {
        const std::vector<Entry> recorded = all();
        return int(std::count_if(recorded.begin(), recorded.end(),
                                 [&](const Entry& entry)
                                 { return entry.message.find(text) != std::string::npos; }));
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        entries.clear();
    }

private:
    const std::set<std::string> categories;
    std::map<std::string, _Level> previousLevels;
    mutable std::mutex mutex;
    std::vector<Entry> entries;
};

} // namespace testing
} // namespace logging
} // namespace quorvis
