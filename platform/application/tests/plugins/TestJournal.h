// What the test plug-ins did, shared between them and the test program through one small library.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace quorvis
{
namespace application
{
namespace test
{

// Main-thread calls in order: frame hooks, scene hand-over, construction.
std::vector<std::string>& journal();

// Drops arrive on many threads: "<handler>:<path>" entries under a lock.
void recordDrop(const std::string& handler, const std::string& path);
std::vector<std::string> drops();
void clearDrops();

} // namespace test
} // namespace application
} // namespace quorvis
