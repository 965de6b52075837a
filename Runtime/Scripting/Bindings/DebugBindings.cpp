// Internal calls of KeltoEngine.Debug: log entries written for scripts, the
// build's debug flag, and the line drawing that the player does not do.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Serialization/BuildSettings.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <string>

namespace
{
// Script entries: the script bit plus the level's kind; the hook attaches the
// calling script stack without a source line of its own.
int ModeOfLevel(int32_t level)
{
    if (level == 0)
        return kModeNoSourcePosition | kModeScriptLog;
    if (level == 1)
        return kModeNoSourcePosition | kModeWarning;
    return kModeNoSourcePosition | kModeScriptError;
}

void Debug_CUSTOM_Internal_Log(int32_t level, ScriptingStringPtr message, ScriptingObjectPtr context)
{
    const std::string text = ScriptingStringToCppString(message);
    // The binding's own place, as every script log names it (a script frame
    // found by the log's stack hook may replace it).
    LogMessage(text.c_str(), 0, "Runtime/Scripting/Bindings/DebugBindings", 56, ModeOfLevel(level),
               GetInstanceIDFromScriptingObject(context));
}

void Debug_CUSTOM_Internal_LogException(ScriptingObjectPtr exception, ScriptingObjectPtr context)
{
    LogScriptingException(exception, GetInstanceIDFromScriptingObject(context), "");
}

bool Debug_Get_Custom_PropIsDebugBuild()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings && settings->isDebugBuild;
}

void Debug_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*, const ColorRGBA*, float, bool) {}
} // namespace

KELTO_REGISTER_ICALL(Debug, Internal_Log, Debug_CUSTOM_Internal_Log)
KELTO_REGISTER_ICALL(Debug, Internal_LogException, Debug_CUSTOM_Internal_LogException)
KELTO_REGISTER_ICALL(Debug, get_isDebugBuild, Debug_Get_Custom_PropIsDebugBuild)
KELTO_REGISTER_ICALL(Debug, INTERNAL_CALL_DrawLine, Debug_CUSTOM_INTERNAL_CALL_DrawLine)
