/*
 * Holds the records that plug-ins and tests share: an unlocked journal for the main thread, and a
 * drop list guarded by a mutex.
 */
#include "platform/application/tests/plugins/TestJournal.h"

namespace quorvis
{
namespace application
{
namespace test
{

namespace
{
std::mutex dropsMutex;
std::vector<std::string> dropEntries;
} // namespace

std::vector<std::string>& journal()
{
    static std::vector<std::string> entries;
    return entries;
}

void recordDrop(const std::string& handler, const std::string& path)
{
    std::lock_guard<std::mutex> lock(dropsMutex);
    dropEntries.push_back(handler + ":" + path);
}

std::vector<std::string> drops()
{
    std::lock_guard<std::mutex> lock(dropsMutex);
    // Returns a copy made under the lock, so callers can sort it freely.
    return dropEntries;
}

void clearDrops()
{
    std::lock_guard<std::mutex> lock(dropsMutex);
    dropEntries.clear();
}

} // namespace test
} // namespace application
} // namespace quorvis
