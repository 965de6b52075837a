#pragma once
// KeltoEngine.Debug: logging from scripts. The engine writes each message as
// one log entry (level 0 log, 1 warning, anything else error) with the
// context object's instance ID, and on the main thread attaches the calling
// script stack. The line-drawing calls draw nothing in the player.
//
// Thread: any thread that runs script code.

#include "ScriptingApi/Core/Object.h"
#include "ScriptingApi/Math/Color.h"

namespace KeltoEngine
{
class Debug : public System::Object
{
    KELTO_MANAGED_CLASS(Debug, System::Object)

    // A null message writes "Null".
    KELTO_METHOD(public_static, void, Log, (Ref<System::Object> message));
    KELTO_METHOD(public_static, void, Log, (Ref<System::Object> message, Ref<Object> context));
    // A null message raises NullReferenceException and logs nothing.
    KELTO_METHOD(public_static, void, LogWarning, (Ref<System::Object> message));
    KELTO_METHOD(public_static, void, LogWarning, (Ref<System::Object> message, Ref<Object> context));
    // A null message writes "Null".
    KELTO_METHOD(public_static, void, LogError, (Ref<System::Object> message));
    // A null message raises NullReferenceException and logs nothing.
    KELTO_METHOD(public_static, void, LogError, (Ref<System::Object> message, Ref<Object> context));
    // One exception entry: the exception chain's text and its stripped stack.
    KELTO_METHOD(public_static, void, LogException, (Ref<System::Exception> exception));
    KELTO_METHOD(public_static, void, LogException, (Ref<System::Exception> exception, Ref<Object> context));
    // The build settings' "isDebugBuild".
    KELTO_METHOD(public_static, bool, get_isDebugBuild, ());
    KELTO_METHOD(public_static, void, DrawLine,
                 (Vector3 start, Vector3 end, Color color, float duration, bool depthTest));
    KELTO_METHOD(public_static, void, DrawLine, (Vector3 start, Vector3 end, Color color));
    KELTO_METHOD(public_static, void, DrawRay,
                 (Vector3 start, Vector3 dir, Color color, float duration, bool depthTest));
    KELTO_METHOD(public_static, void, DrawRay, (Vector3 start, Vector3 dir, Color color));
    KELTO_METHOD(public_static, void, DrawRay, (Vector3 start, Vector3 dir));

    // The text of a null message.
    static constexpr const char* kNullMessageText = "Null";

private:
    KELTO_METHOD(private_static, void, Internal_Log, (int32_t level, Ref<System::String> msg, Ref<Object> obj));
    KELTO_METHOD(private_static, void, Internal_LogException, (Ref<System::Exception> exception, Ref<Object> obj));

public:
};
} // namespace KeltoEngine
