// The Lua module through which the installed scripts reach the on-screen text.
%module quorvis_vesk_plugin_module

%{
#include "plugin/vesk/TextMessageManager.h"
%}

%include <std_string.i>

// Lua sees the manager's text operations only; the singleton is never owned by Lua.
%ignore quorvis::plugin::vesk::TextMessageManager::TextMessageManager;
%ignore quorvis::plugin::vesk::TextMessageManager::operator=;
%ignore quorvis::plugin::vesk::TextMessageManager::kill;
%ignore quorvis::plugin::vesk::TextMessageManager::setTextPosition(const gmtl::Vec2d&);
%ignore quorvis::plugin::vesk::TextMessageManager::setTextColor(const gmtl::Vec4d&);
%ignore quorvis::plugin::vesk::TextMessageManager::setBackgroundColor(const gmtl::Vec4d&);
%ignore quorvis::plugin::vesk::TextMessageManager::update;
%rename("$ignore", regextarget=1, fullname=1) "TextMessageManager::get";

// The binding takes nil for any pointer; a method called on nil is refused instead of reaching null.
%typemap(check) quorvis::plugin::vesk::TextMessageManager* self
%{
  if (!$1)
    SWIG_fail_arg("$symname", $argnum, "$1_type");
%}

%include "plugin/vesk/TextMessageManager.h"
