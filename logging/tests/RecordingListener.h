// A listener that records what the facade tells it; safe to call from several threads.
#pragma once

#include "logging/LogListener.h"

#include <mutex>
#include <string>
#include <vector>

namespace quorvis
{
namespace logging
{

// One mutex guards both callbacks and logsOn, so a query sees either the whole of an entry or none
// of it.
class RecordingListener : public LogListener
{
public:
    struct Entry
    {
        std::string category;
        _Level level;
        std::string file;
        int line;
        std::string message;
    };

    void onLog(const std::string& category, _Level level, const std::string& file, int line,
               const std::string& message) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The braces fill Entry by position, so this order must follow its field declarations;
        // swapping file and message would still compile.
        logs.push_back({category, level, file, line, message});
    }

    void onReconfigure() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++reconfigurations;
    }

    // Returns copies in arrival order, which stay valid while other threads append. The level must
    // match exactly; more severe entries are left out.
    std::vector<Entry> logsOn(const std::string& category, _Level level) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Entry> matching;
        for (const Entry& entry : logs)
            if (entry.category == category && entry.level == level)
                matching.push_back(entry);
        return matching;
    }

    std::vector<Entry> logs;
    int reconfigurations = 0;

private:
    // Mutable so that the const logsOn can lock it.
    mutable std::mutex mutex;
};

} // namespace logging
} // namespace quorvis
