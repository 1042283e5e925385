// Test helper: records what the logging facade lets through on chosen categories while it lives, and how
// often the facade was reconfigured meanwhile.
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
        std::string file; // as the log statement gave it
        int line;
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

    void onLog(const std::string& category, _Level level, const std::string& file, int line,
               const std::string& message) override
    {
        if (!categories.count(category))
            return;
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back({category, level, message, file, line});
    }
    void onReconfigure() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++reconfigurationCount;
    }

    // Every message recorded so far, in order.
    std::vector<Entry> all() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return entries;
    }

    // The messages logged on `category` at exactly `level`.
    std::vector<Entry> entriesOn(const std::string& category, _Level level) const
    {
        std::vector<Entry> found;
        for (const Entry& entry : all())
            if (entry.category == category && entry.level == level)
                found.push_back(entry);
        return found;
    }

    // Their texts.
    std::vector<std::string> messages(const std::string& category, _Level level) const
    {
        std::vector<std::string> found;
        for (const Entry& entry : entriesOn(category, level))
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

    // Whether a message at any level contains `text`.
    bool contains(const std::string& text) const { return count(text) > 0; }

    // How many messages, at any level, contain `text`.
    int count(const std::string& text) const
    {
        const std::vector<Entry> recorded = all();
        return int(std::count_if(recorded.begin(), recorded.end(),
                                 [&](const Entry& entry)
                                 { return entry.message.find(text) != std::string::npos; }));
    }

    // How many successful reconfigurations the facade announced.
    int reconfigurations() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return reconfigurationCount;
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
    int reconfigurationCount = 0;
};

} // namespace testing
} // namespace logging
} // namespace quorvis
