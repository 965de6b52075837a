// Internal calls of KeltoEngine.Debug: script log entries and exceptions into
// the engine log. Lines drawn for the editor do nothing in the player.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Serialization/BuildSettings.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>
#include <string>

namespace
{
// The source label and line every script entry carries.
constexpr const char* kDebugBindingLabel = "DebugBindings.gen.cpp";
constexpr int kDebugBindingLine = 56;

int DebugLogMode(int32_t level)
{
    if (level == 0)
        return kModeNoSourcePosition | kModeScriptLog; // 0x4400
    if (level == 1)
        return kModeNoSourcePosition | kModeWarning; // 0x4200
    return kModeNoSourcePosition | kModeScriptError; // 0x4100
}

void Debug_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*, const ColorRGBA*, float, bool) {}

void Debug_CUSTOM_Internal_Log(int32_t level, System::String* message, System::Object* context)
{
    const std::string text = ICallStringArg(message).ToUTF8();
    LogMessage(text.c_str(), 0, kDebugBindingLabel, kDebugBindingLine, DebugLogMode(level),
               GetInstanceIDFromScriptingObject(context));
}

void Debug_CUSTOM_Internal_LogException(System::Object* exception, System::Object* context)
{
    LogScriptingException(exception, GetInstanceIDFromScriptingObject(context), nullptr);
}

bool Debug_Get_Custom_PropIsDebugBuild()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings ? settings->isDebugBuild : false;
}
} // namespace

void Register_KeltoEngine_Debug_INTERNAL_CALL_DrawLine()
{
    RegisterInternalCall("KeltoEngine.Debug::INTERNAL_CALL_DrawLine", &Debug_CUSTOM_INTERNAL_CALL_DrawLine);
}

void Register_KeltoEngine_Debug_Internal_Log()
{
    RegisterInternalCall("KeltoEngine.Debug::Internal_Log", &Debug_CUSTOM_Internal_Log);
}

void Register_KeltoEngine_Debug_Internal_LogException()
{
    RegisterInternalCall("KeltoEngine.Debug::Internal_LogException", &Debug_CUSTOM_Internal_LogException);
}

void Register_KeltoEngine_Debug_get_isDebugBuild()
{
    RegisterInternalCall("KeltoEngine.Debug::get_isDebugBuild", &Debug_Get_Custom_PropIsDebugBuild);
}
