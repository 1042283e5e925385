// Collects the messages of chosen log categories while a test runs.
#pragma once

#include "logging/LogListener.h"
#include "logging/Logger.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace testsupport
{

// The constructor registers the object with the logger, which then calls onLog for each message;
// tests query the stored entries afterwards. The mutex guards the entries, as messages may come
// from other threads.
class LogCapture : public quorvis::logging::LogListener
{
public:
    struct Entry
    {
        std::string category;
        quorvis::logging::_Level level;
        std::string message;
    };

    // Sets each category to `level` and listens until destruction.
    LogCapture(std::set<std::string> categories, quorvis::logging::_Level level)
        : categories(std::move(categories))
    {
        auto* logger = quorvis::logging::Logger::instance();
        // Goes through the member because the parameter of the same name has been moved from. The
        // levels set here stay in force after the capture is destroyed.
        for (const auto& c : this->categories)
            logger->setLevel(logger->getCategory(c, true), level);
        logger->addLogListener(this);
    }
    ~LogCapture() { quorvis::logging::Logger::instance()->removeLogListener(this); }

    void onLog(const std::string& category, quorvis::logging::_Level level, const std::string&, int,
               const std::string& message) override
    {
        // Read without the lock, which works because the set does not change after construction.
        if (!categories.count(category))
            return;
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back({category, level, message});
    }
    void onReconfigure() override {}

    // Whether a message at `level` contains `text`.
    bool contains(quorvis::logging::_Level level, const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The level must match exactly: an error is not found when asking for a warning.
        return std::any_of(entries.begin(), entries.end(),
                           [&](const Entry& e)
                           { return e.level == level && e.message.find(text) != std::string::npos; });
    }
    // Returns a copy, so the caller can walk it while logging continues.
    std::vector<Entry> all() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return entries;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        entries.clear();
    }

private:
    std::set<std::string> categories;
    // Mutable so that the const queries can lock it.
    mutable std::mutex mutex;
    std::vector<Entry> entries;
};

} // namespace testsupport
