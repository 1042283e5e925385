// Start and end of the shell's test programs, which bring their own main().
#pragma once

#include "dis/DISInterface.h"
#include "platform/application/Application.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

namespace quorvis
{
namespace qtapplication
{
namespace test
{

// Takes gtest's flags out of the command line.
inline void startTestProgram(int& argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Mesa's software driver leaks at exit; kept loaded, the leak report names it and is suppressed.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
}

// The core and the DIS interface destroyed, once the shell is gone.
inline void endTestProgram()
{
    application::Application::kill();
    dis::DISInterface::kill();
}

// The tests of a program built with TemporaryRootMain.cpp, run on a fresh temporary root (its path ends in
// "/") between the start and the end of the program; answers the program's exit status.
int runTests(int& argc, char** argv, const std::string& root);

} // namespace test
} // namespace qtapplication
} // namespace quorvis
