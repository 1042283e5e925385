// The scripting host: one Lua 5.2 state, installed scripts loaded into it, text handed to them.
#pragma once

#include <mutex>
#include <string>

struct lua_State;

namespace quorvis
{
namespace scripting
{

// Any thread; the operations take one lock, so scripts never run on two threads at once. Code that works
// on getLuaState directly must run before other threads use the host (as module registration does).
class ScriptingManager
{
public:
    // Created on first use with the standard libraries open.
    static ScriptingManager* instance();
    // Closes the state; a later instance() starts a fresh one.
    static void kill();

    ScriptingManager(const ScriptingManager&) = delete;
    ScriptingManager& operator=(const ScriptingManager&) = delete;

    lua_State* getLuaState() { return state; }

    // Runs the script file (installed scripts are the application's own code). False, with an ERROR on
    // "scripting", when it does not compile or raises an error.
    bool loadFile(const std::string& path);

    // Calls the global script function named by textHandler with the text as its one argument: the text is
    // data and is never compiled. False, with an ERROR, when no script defined the function or it raises.
    bool execute(const std::string& text);

    static constexpr const char* textHandler = "execute";

private:
    ScriptingManager();
    ~ScriptingManager();
    // Pops the error message on top of the stack into the log.
    void logError(const std::string& what);

    std::mutex mutex;
    lua_State* state;
    static ScriptingManager* _instance;
};

} // namespace scripting
} // namespace quorvis
