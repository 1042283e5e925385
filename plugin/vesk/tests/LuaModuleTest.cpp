/*
 * Drives the text message manager through its Lua binding and checks the result on the C++ side.
 * Each test gets a fresh Lua state on top of the shared fixture, runs small chunks in it and
 * compares the error text, where "" means success. Globals set by one chunk, such as m, stay
 * visible to later chunks of the same test. The tests cover object identity and ownership, default
 * arguments, binding errors and native strings.
 */
#include "plugin/vesk/VeskLuaModule.h"
#include "plugin/vesk/tests/VeskFixture.h"

#include <lua.hpp>

using namespace quorvis;
using namespace quorvis::plugin::vesk;

namespace
{

// A Lua 5.2 state with the standard libraries and the module opened as the plug-in opens it.
class LuaModuleTest : public test::VeskFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the Lua state lives entirely
        // within it.
        VeskFixture::SetUp();
        state = luaL_newstate();
        luaL_openlibs(state);
        // The return value 1 is the number of results left on the stack, here the module table. It
        // is popped below, yet the chunks still find the module by its global name, so opening it
        // must also register that global.
        EXPECT_EQ(luaopen_quorvis_vesk_plugin_module(state), 1);
        EXPECT_TRUE(lua_istable(state, -1));
        lua_pop(state, 1);
    }
    void TearDown() override
    {
        // Closing the state finalises the objects Lua still owns, before the base fixture goes
        // away.
        lua_close(state);
        VeskFixture::TearDown();
    }

    // Runs the chunk; answers its error message, or "" when it ran.
    std::string run(const std::string& code)
    {
        // Covers both compile errors and run-time errors, including a failed assert inside the
        // chunk.
        if (luaL_dostring(state, code.c_str()) == LUA_OK)
            return "";
        // Copied before the pop, because Lua may collect the string once it has left the stack.
        std::string message = lua_tostring(state, -1);
        lua_pop(state, 1);
        return message;
    }

    lua_State* state = nullptr;
};

TEST_F(LuaModuleTest, InstanceIsTheOneManagerAndNotOwnedByLua)
{
    // The three handles come from separate calls, two through the class table and one through the
    // flat function name. They must compare equal, and a text set through one must reach the
    // manager that C++ sees.
    ASSERT_EQ(run("m = quorvis_vesk_plugin_module.TextMessageManager.instance()\n"
                  "n = quorvis_vesk_plugin_module.TextMessageManager.instance()\n"
                  "o = quorvis_vesk_plugin_module.TextMessageManager_instance()\n"
                  "assert(m == n and n == o, 'three handles of one object')\n"
                  "n:setText('through n')\n"),
              "");
    EXPECT_EQ(shownText(), "through n");
    // Dropping and collecting every handle leaves the manager alive (AddressSanitizer would see a delete).
    ASSERT_EQ(run("m, n, o = nil, nil, nil collectgarbage('collect') collectgarbage('collect')"), "");
    TextMessageManager::instance()->setText("still there");
    EXPECT_EQ(shownText(), "still there");
}

TEST_F(LuaModuleTest, OverloadsTakeTheDefaults)
{
    TextMessageManager* manager = TextMessageManager::instance();
    // Only the text is given: no countdown, shown as -1 seconds left, and no background band.
    ASSERT_EQ(run("m = quorvis_vesk_plugin_module.TextMessageManager.instance() m:setText('a')"), "");
    EXPECT_EQ(manager->getSecondsLeft(), -1.0);
    EXPECT_EQ(manager->getBackground(), nullptr);
    // The second argument asks for the band; the time still takes its default.
    ASSERT_EQ(run("m:setText('b', true)"), "");
    EXPECT_NE(manager->getBackground(), nullptr);
    EXPECT_EQ(manager->getSecondsLeft(), -1.0);
    ASSERT_EQ(run("m:setText('c', false, 3.5)"), "");
    EXPECT_EQ(manager->getSecondsLeft(), 3.5);
    // Passing false removed the band of the previous call, which leaves the text as the only
    // child.
    EXPECT_EQ(manager->getContentTransform()->getNumChildren(), 1u);

    // Three components give an opaque colour, with alpha 1; the four-component form below sets
    // alpha itself.
    ASSERT_EQ(run("m:setTextColor(0.5, 0.25, 0)"), "");
    EXPECT_EQ(manager->getText()->getColor(), osg::Vec4(0.5f, 0.25f, 0.0f, 1.0f));
    ASSERT_EQ(run("m:setTextColor(0.5, 0.25, 0, 0.5)"), "");
    EXPECT_EQ(manager->getText()->getColor(), osg::Vec4(0.5f, 0.25f, 0.0f, 0.5f));
    // Only checked for running without an error; the colour itself is not read back here.
    ASSERT_EQ(run("m:setBackgroundColor(1, 0, 0) m:setText('red', true)"), "");
    // clearText runs after the text 'red' was set, so the empty text checked below shows that it
    // took effect through Lua.
    ASSERT_EQ(run("m:setTextFontSize(20) m:setTextPosition(0.1, 0.2) m:clearText() m:centerText()"), "");
    EXPECT_FLOAT_EQ(manager->getText()->getCharacterHeight(), 20.0f);
    EXPECT_EQ(shownText(), "");
}

// (chunk, the start of the error it raises)
struct BadCall
{
    const char* code;
    const char* error;
};

TEST_F(LuaModuleTest, WrongArgumentsRaiseTheBindingErrors)
{
    ASSERT_EQ(run("m = quorvis_vesk_plugin_module.TextMessageManager.instance()"), "");
    const std::string manager = "quorvis::plugin::vesk::TextMessageManager";
    // The cases cover a wrong argument count, a wrong argument type and a call that fits no
    // overload. A colon call passes the object as argument 1, so m:clearText(1) counts as 2
    // arguments and 'left' is reported as arg 2. The dot calls supply that first argument
    // themselves, which lets them pass nil or an object of another type.
    const BadCall calls[] = {
        {"m:clearText(1)",
         "Error in quorvis::plugin::vesk::TextMessageManager::clearText expected 1..1 args, got 2"},
        {"m:setTextPosition(1)",
         "Error in quorvis::plugin::vesk::TextMessageManager::setTextPosition expected 3..3 args, got 2"},
        {"m:setTextPosition('left', 2)",
         "Error in quorvis::plugin::vesk::TextMessageManager::setTextPosition (arg 2), expected 'double' got "
         "'string'"},
        // nil converts to a null pointer in the binding: refused, not called.
        {"m.setTextFontSize(nil, 3)", "Error in TextMessageManager_setTextFontSize (arg 1), expected "
                                      "'quorvis::plugin::vesk::TextMessageManager *' got 'nil'"},
        {"m.clearText(quorvis_vesk_plugin_module.string('x'))",
         "Error in TextMessageManager_clearText (arg 1), expected 'quorvis::plugin::vesk::TextMessageManager "
         "*' "
         "got 'std::string *'"},
        {"m:setText({}, 'yes', 'long')",
         "Wrong arguments for overloaded function 'TextMessageManager_setText'\n"
         "  Possible C/C++ prototypes are:\n"},
        {"m:setTextColor('r', 'g', 'b')",
         "Wrong arguments for overloaded function 'TextMessageManager_setTextColor'\n"},
        {"m:setBackgroundColor(1, 2)",
         "Wrong arguments for overloaded function 'TextMessageManager_setBackgroundColor'\n"},
        {"quorvis_vesk_plugin_module.string(1, 2)", "Wrong arguments for overloaded function 'new_string'\n"},
    };
    for (const BadCall& call : calls)
    {
        // An accepted call would return "", which contains none of the expected texts, so it fails
        // the check too.
        const std::string error = run(call.code);
        // The message follows the chunk's position ("[string \"...\"]:1: ").
        EXPECT_NE(error.find(call.error), std::string::npos) << call.code << " raised: " << error;
    }
    // With the object this makes five arguments, more than the longest overload takes. The message
    // must then list all three forms.
    const std::string overload = run("m:setText(1, 2, 3, 4)");
    for (const char* form : {"setText(std::string const &,bool,double)", "setText(std::string const &,bool)",
                             "setText(std::string const &)"})
        EXPECT_NE(overload.find(manager + "::" + form), std::string::npos) << overload;
}

TEST_F(LuaModuleTest, StringsAreLuaOwnedNativeStrings)
{
    // The native string must report the new size after assign, 5 for 'three', and the constructor
    // without arguments must give an empty one.
    EXPECT_EQ(run("local s = quorvis_vesk_plugin_module.string('a')\n"
                  "assert(s:size() == 1 and s:length() == 1 and not s:empty())\n"
                  "assert(s:c_str() == 'a' and s:data() == 'a')\n"
                  "s:assign('three')\n"
                  "assert(s:size() == 5 and s:c_str() == 'three')\n"
                  "local e = quorvis_vesk_plugin_module.string()\n"
                  "assert(e:empty() and e:size() == 0)\n"),
              "");
    // Many strings freed by the collector (AddressSanitizer reports leaks and double frees).
    EXPECT_EQ(run("for i = 1, 1000 do local s = quorvis_vesk_plugin_module.string(tostring(i)) end\n"
                  "collectgarbage('collect')"),
              "");
}

} // namespace
