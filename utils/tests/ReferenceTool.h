// Runs a reference conversion program over lines of input, for comparing our conversions with it.
#pragma once

#include <string>
#include <vector>

namespace quorvis
{
namespace utility
{
namespace test
{

// Feeds `input` to `command` (a fixed command line) one item per line and answers its output lines.
// Fails the current test, answering nothing, when the program is missing or gives the wrong count.
std::vector<std::string> runReferenceTool(const std::string& command, const std::vector<std::string>& input);

// The whitespace-separated fields of a line.
std::vector<std::string> fields(const std::string& line);

} // namespace test
} // namespace utility
} // namespace quorvis
