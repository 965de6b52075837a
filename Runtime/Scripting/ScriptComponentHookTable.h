#pragma once
// Fills the object model's script-component table (ScriptComponentHooks.h)
// with the scripting runtime's functions: script classes, their checks and
// attributes, script components (ScriptBehaviour) and the scripting
// manager's script set.
//
// Thread: main thread, start-up.

void InstallScriptComponentHooks();
