// Runs the test program itself again as a child, to watch a sanitizer report a planted fault.
#pragma once

#include <string>

namespace quorvis
{
namespace sanitizers
{
namespace test
{

struct ChildResult
{
    int exitCode;       // -1 when the child did not exit normally
    std::string output; // standard output and standard error
};

// Runs this program with `argument`, in the test's environment.
ChildResult runSelf(const std::string& argument);

} // namespace test
} // namespace sanitizers
} // namespace quorvis
