// Loading a library by name and looking up its symbols.
#include "utils/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>

using quorvis::utility::SharedLibrary;

TEST(SharedLibrary, LoadsByBareNameAndFindsItsSymbol)
{
    // Found beside libquorvis_utils, whatever the working directory.
    std::unique_ptr<SharedLibrary> library = SharedLibrary::loadLibrary("utils_test_symbols");
    ASSERT_NE(library, nullptr);
    // The function is declared extern "C", so its name is not mangled and the plain text finds it.
    auto answer = reinterpret_cast<int (*)()>(library->getSymbol("quorvisTestAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(library->getSymbol("noSuchSymbol"), nullptr);

    // The function pointer outlives the wrapper here; the call below would jump into unmapped code
    // if the reset unloaded the library.
    library.reset(); // the library stays loaded
    EXPECT_EQ(answer(), 42);
}

TEST(SharedLibrary, LoadsByPath)
{
    const char* binDir = std::getenv("QUORVIS_BIN_DIR");
    ASSERT_NE(binDir, nullptr);
    EXPECT_NE(SharedLibrary::loadLibrary(std::string(binDir) + "/utils_test_symbols"), nullptr);
    // The same library name in a folder that lacks it gives null, so a name with a path does not
    // fall back to the copy found above.
    EXPECT_EQ(SharedLibrary::loadLibrary(std::string(binDir) + "/plugins/utils_test_symbols"), nullptr);
}

TEST(SharedLibrary, MissingLibraryGivesNull)
{
    EXPECT_EQ(SharedLibrary::loadLibrary("no_such_library_here"), nullptr);
    EXPECT_EQ(SharedLibrary::loadLibrary(""), nullptr);
    EXPECT_EQ(SharedLibrary::loadLibrary("/no/such/folder/utils_test_symbols"), nullptr);
}
