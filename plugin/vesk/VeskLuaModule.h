// The Lua module "quorvis_vesk_plugin_module" (generated from quorvis_vesk_plugin_module.i): the text
// manager's operations and a native string class. Leaves the module table on the stack (answers 1) and
// also stores it as the global of that name.
#pragma once

struct lua_State;

extern "C" int luaopen_quorvis_vesk_plugin_module(lua_State* state);
