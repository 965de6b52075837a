#pragma once
// The scripting manager's class table: one named entry per engine managed
// class or method the engine calls directly (CommonScriptingClassList.h gives
// them all, in lookup order). An entry is null when the class or method was
// not found; every method entry and every optional entry must be tested
// before use.
//
// Filled once when the scripting manager is loaded, read-only afterwards, so
// any thread may read it.

#include "Runtime/Objects/ScriptingFwd.h"

struct CommonScriptingClasses
{
#define KELTO_COMMON_CLASS(member, assembly, nameSpace, className, lookup) ScriptingClass* member = nullptr;
#define KELTO_COMMON_METHOD(member, assembly, nameSpace, className, methodName, lookup) ScriptingMethod member;
#include "Runtime/Scripting/CommonScriptingClassList.h"
#undef KELTO_COMMON_CLASS
#undef KELTO_COMMON_METHOD
};
