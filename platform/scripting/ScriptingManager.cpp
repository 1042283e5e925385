/*
 * Hosts one Lua state in which loadFile runs scripts and execute hands text to a global function
 * that those scripts must have defined first. Both methods hold the mutex throughout, because they
 * share the state's stack, on which Lua also leaves the error that logError reports and removes.
 * The mutex is not recursive, so nothing called from a running script may call either method
 * again.
 */
#include "platform/scripting/ScriptingManager.h"
#include "logging/Logger.h"

#include <lua.hpp>

namespace quorvis
{
namespace scripting
{

QUORVIS_LOG_CATEGORY(scriptingLog, "scripting");

ScriptingManager* ScriptingManager::_instance = nullptr;

ScriptingManager* ScriptingManager::instance()
{
    if (_instance == nullptr)
        _instance = new ScriptingManager;
    return _instance;
}

void ScriptingManager::kill()
{
    delete _instance;
    _instance = nullptr;
}

ScriptingManager::ScriptingManager() : state(luaL_newstate())
{
    luaL_openlibs(state);
}

ScriptingManager::~ScriptingManager()
{
    lua_close(state);
}

void ScriptingManager::logError(const std::string& what)
{
    // Null when the error value is neither a string nor a number, such as a table. The text
    // belongs to the Lua value, so it is popped only after logging.
    const char* message = lua_tostring(state, -1);
    QUORVIS_LOG(scriptingLog, LEVEL_ERROR, what << ": " << (message ? message : "unknown error"));
    lua_pop(state, 1);
}

bool ScriptingManager::loadFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Whether compiling or running fails, exactly one error value is left on the stack for
    // logError.
    if (luaL_loadfile(state, path.c_str()) != LUA_OK || lua_pcall(state, 0, 0, 0) != LUA_OK)
    {
        logError("Cannot run script " + path);
        return false;
    }
    return true;
}

bool ScriptingManager::execute(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex);
    lua_getglobal(state, textHandler);
    if (!lua_isfunction(state, -1))
    {
        // lua_getglobal pushes a value even when the name is undefined, so it has to be removed
        // here.
        lua_pop(state, 1);
        QUORVIS_LOG(scriptingLog, LEVEL_ERROR,
                    "No script defines the function " << textHandler << " that takes the text");
        return false;
    }
    // The length is passed along, so text containing NUL characters arrives whole.
    lua_pushlstring(state, text.data(), text.size());
    if (lua_pcall(state, 1, 0, 0) != LUA_OK)
    {
        logError(std::string("Script function ") + textHandler + " failed");
        return false;
    }
    return true;
}

} // namespace scripting
} // namespace quorvis
