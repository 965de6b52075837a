/*
 * Converts the held managed string anew on each call.
 */
#include "Runtime/Scripting/ICallString.h"

#include "Runtime/Scripting/ScriptingRuntime.h"

std::string ICallStringArg::ToUTF8() const { return ScriptingStringToCppString(m_String); }
