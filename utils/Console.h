// Console set-up for programs that print diagnostics.
#pragma once

namespace quorvis
{
namespace utility
{

// On the first call only: makes standard input, output and error unbuffered and keeps the C++ streams
// synchronised with them. The process's terminal already serves as its console.
void RedirectIOToConsole();

} // namespace utility
} // namespace quorvis
