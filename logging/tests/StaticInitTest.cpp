// A library loaded by name logs from its static initialisation through the one facade.
#include "logging/Logger.h"
#include "logging/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>

using namespace quorvis::logging;

TEST(LoggerStaticInit, LibraryLoadedByNameLogsThroughTheSameFacade)
{
    // Must be listening before dlopen, because the probe logs while it is being loaded.
    quorvis::logging::testing::LogCapture listener({"test.staticprobe"}, LEVEL_WARN);

    const std::string library =
        std::string(std::getenv("QUORVIS_BIN_DIR")) + "/liblogging_static_init_probe.so";
    // The library's static initialisers run before dlopen returns, so the message is already
    // recorded when the handle is checked.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();

    const auto logs = listener.entriesOn("test.staticprobe", LEVEL_WARN);
    // An entry here means the library reached this program's facade; a second instance would not
    // know the listener.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].message, "probe library loaded");
    EXPECT_NE(logs[0].file.find("StaticInitProbe.cpp"), std::string::npos);
    dlclose(handle);
}
