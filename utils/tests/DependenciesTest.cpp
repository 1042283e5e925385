// Using the general utilities brings no Qt into a program; only the plug-in loading library does.
#include "utils/Stopwatch.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

TEST(UtilsDependencies, QtIsNotLoadedWithTheUtilities)
{
    quorvis::utility::Stopwatch stopwatch; // the program uses the library
    EXPECT_EQ(dlopen("libQt5Core.so.5", RTLD_LAZY | RTLD_NOLOAD), nullptr);
}
