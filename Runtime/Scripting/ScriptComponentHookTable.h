#pragma once
// Fills the object model's script-component table (ScriptComponentHooks.h)
// with the scripting runtime's functions: script classes, their checks and
// attributes, and the scripting manager's script set. A script component's
// script class is the class of its script instance (its managed wrapper).
//
// Thread: main thread, start-up.

void InstallScriptComponentHooks();
