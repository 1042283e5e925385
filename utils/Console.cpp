/*
 * Flushes pending output before the standard streams lose their buffers, so text already written
 * keeps its order; a static flag makes later calls return at once.
 */
#include "utils/Console.h"

#include <cstdio>
#include <ios>

namespace quorvis
{
namespace utility
{

void RedirectIOToConsole()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    std::fflush(stdout);
    std::fflush(stderr);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::ios::sync_with_stdio(true);
}

} // namespace utility
} // namespace quorvis
