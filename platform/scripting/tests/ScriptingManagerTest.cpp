// Text reaches scripts as data, whatever it holds; broken scripts are reported, not run.
#include "platform/scripting/ScriptingManager.h"
#include "logging/testing/LogCapture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>
#include <fstream>
#include <unistd.h>

using quorvis::logging::LEVEL_ERROR;
using quorvis::logging::testing::LogCapture;
using quorvis::scripting::ScriptingManager;

namespace
{

// Each test loads scripts into the process-wide manager through a temporary file and reads results
// back as Lua globals.
class ScriptingManagerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The second test expects no handler at its start, so an `execute` defined by an earlier
        // test must not survive.
        ScriptingManager::kill();
        std::remove(path.c_str());
    }
    // Writes a script file and answers its path.
    const std::string& script(const std::string& source)
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // loadFile() opens it. Each call overwrites the previous script.
        std::ofstream(path) << source;
        return path;
    }
    std::string global(const char* name)
    {
        lua_State* state = ScriptingManager::instance()->getLuaState();
        lua_getglobal(state, name);
        std::size_t length = 0;
        // lua_isstring also accepts numbers, and lua_tolstring converts them, so `count` can be
        // compared as text. The explicit length keeps bytes after an embedded zero.
        const char* text = lua_isstring(state, -1) ? lua_tolstring(state, -1, &length) : nullptr;
        // The copy must come before the pop, because Lua may free the string once it leaves the
        // stack.
        const std::string value = text ? std::string(text, length) : "<none>";
        lua_pop(state, 1);
        return value;
    }

    std::string path = "/tmp/scripting_test_" + std::to_string(::getpid()) + ".lua";
    LogCapture log{{"scripting"}};
};

TEST_F(ScriptingManagerTest, TextArrivesUnchangedAndNothingInItRuns)
{
    ScriptingManager* host = ScriptingManager::instance();
    ASSERT_TRUE(host->loadFile(script("count = 0\n"
                                      "function execute(text) received = text; count = count + 1 end\n")));
    // Quotes, a closing long bracket and whole statements would change or end the run if the text
    // were pasted into Lua source. The length 10 (3 + 1 + 6) keeps the zero byte and what follows
    // it.
    const std::string texts[] = {
        "plain",
        "say \"hi\" and 'bye'",
        "]] os.exit(3) --[[",
        "os.exit()",
        "received = 'overwritten'",
        "Gr\xc3\xbc\xc3\x9f"
        "e \xe2\x82\xac \xe6\x97\xa5\xe6\x9c\xac",
        std::string("nul\0inside", 10),
        "",
    };
    int calls = 0;
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        ASSERT_TRUE(host->execute(text));
        EXPECT_EQ(global("received"), text);
        EXPECT_EQ(global("count"), std::to_string(++calls)) << "only the handler ran";
    }
    EXPECT_TRUE(log.all().empty());
}

TEST_F(ScriptingManagerTest, BrokenScriptsAndMissingHandlersAnswerFalseAndLog)
{
    ScriptingManager* host = ScriptingManager::instance();
    // The surplus `end` is a syntax error, so the chunk never defines `execute`; the check for a
    // missing handler below depends on that.
    EXPECT_FALSE(host->loadFile(script("function execute(text) end end")));
    EXPECT_TRUE(log.contains(LEVEL_ERROR, "Cannot run script " + path));
    EXPECT_FALSE(host->loadFile("/nonexistent/script.lua"));
    EXPECT_FALSE(host->execute("hello")) << "no handler was defined";
    EXPECT_TRUE(log.contains(LEVEL_ERROR, "No script defines the function execute"));

    ASSERT_TRUE(host->loadFile(script("function execute(text) error('refused: ' .. text) end")));
    EXPECT_FALSE(host->execute("abc"));
    // Lua puts the script position before the message, hence a search for a part of it.
    EXPECT_TRUE(log.contains(LEVEL_ERROR, "refused: abc"));
    // This script parses but raises an error as its top level runs, so loadFile() must report
    // run-time failures too.
    EXPECT_FALSE(host->loadFile(script("error('at load')")));
    EXPECT_TRUE(log.contains(LEVEL_ERROR, "at load"));
}

} // namespace
