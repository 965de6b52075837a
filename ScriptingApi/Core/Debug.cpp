// The script side only turns the message into text; the engine writes it.
#include "ScriptingApi/Core/Debug.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Math/EngineMath_Local.h"

#include "Runtime/Core/Math/ColorRGBA.h"

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
// These numbers cross to the engine as the plain level argument of Internal_Log, so they must keep
// the values the engine expects; reordering the names must not change them.
enum : int32_t
{
    kLevelLog = 0,
    kLevelWarning = 1,
    kLevelError = 2,
};

// C#'s message.ToString(): a null message raises.
Ref<System::String> MessageText(Ref<System::Object> message) { return message->ToString(); }

// The null-tolerant counterpart of MessageText: null becomes the fixed text
// Debug::kNullMessageText, and anything else is converted by its own ToString. Which helper a log
// method picks decides whether a null message is logged or raises.
Ref<System::String> MessageTextOrPlaceholder(Ref<System::Object> message)
{
    return message.Get() == nullptr ? System::String::New(Debug::kNullMessageText) : message->ToString();
}
} // namespace

// All three levels end here. The forms without a context pass null for obj.
void Debug::Internal_Log(int32_t level, Ref<System::String> msg, Ref<Object> obj)
{
    KELTO_ICALL(void (*)(int32_t, System::String*, System::Object*),
                "KeltoEngine.Debug::Internal_Log(System.Int32,System.String,KeltoEngine.Object)")(level, msg.Get(),
                                                                                                  obj.Get());
}

// Takes the exception as an object and not as text, so neither message helper is involved and the
// engine receives the whole exception.
void Debug::Internal_LogException(Ref<System::Exception> exception, Ref<Object> obj)
{
    KELTO_ICALL(void (*)(System::Object*, System::Object*),
                "KeltoEngine.Debug::Internal_LogException(System.Exception,KeltoEngine.Object)")(exception.Get(),
                                                                                                 obj.Get());
}

// Logging null is allowed at this level, with or without a context: the placeholder text is
// written.
void Debug::Log(Ref<System::Object> message) { Internal_Log(kLevelLog, MessageTextOrPlaceholder(message), nullptr); }

void Debug::Log(Ref<System::Object> message, Ref<Object> context)
{
    Internal_Log(kLevelLog, MessageTextOrPlaceholder(message), context);
}

// Both warning forms use MessageText, so a null message raises before anything reaches the engine.
void Debug::LogWarning(Ref<System::Object> message) { Internal_Log(kLevelWarning, MessageText(message), nullptr); }

void Debug::LogWarning(Ref<System::Object> message, Ref<Object> context)
{
    Internal_Log(kLevelWarning, MessageText(message), context);
}

// Without a context, a null message is logged as the placeholder.
void Debug::LogError(Ref<System::Object> message)
{
    Internal_Log(kLevelError, MessageTextOrPlaceholder(message), nullptr);
}

// With a context, a null message raises, unlike in the form above.
void Debug::LogError(Ref<System::Object> message, Ref<Object> context)
{
    Internal_Log(kLevelError, MessageText(message), context);
}

void Debug::LogException(Ref<System::Exception> exception) { Internal_LogException(exception, nullptr); }

void Debug::LogException(Ref<System::Exception> exception, Ref<Object> context)
{
    Internal_LogException(exception, context);
}

bool Debug::get_isDebugBuild() { return KELTO_ICALL(bool (*)(), "KeltoEngine.Debug::get_isDebugBuild()")(); }

// The engine entry takes the vectors and the colour by reference, hence the & in the signature.
// The addresses are those of the by-value parameters, which live until the call returns. AsEngine
// views each script struct as its engine type, so the two layouts must agree.
void Debug::DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest)
{
    KELTO_ICALL(void (*)(const Vector3f*, const Vector3f*, const ColorRGBA*, float, bool),
                "KeltoEngine.Debug::INTERNAL_CALL_DrawLine(KeltoEngine.Vector3&,KeltoEngine.Vector3&,"
                "KeltoEngine.Color&,System.Single,System.Boolean)")(AsEngine<Vector3f>(&start),
                                                                    AsEngine<Vector3f>(&end), AsEngine<ColorRGBA>(&color), duration,
                                                                    depthTest);
}

// The short form means a duration of 0 and depth testing on.
void Debug::DrawLine(Vector3 start, Vector3 end, Color color) { DrawLine(start, end, color, 0.0f, true); }

// dir is an offset and its length counts: start (1, 0, 0) with dir (0, 5, 0) draws a line to (1,
// 5, 0). It isn't normalized or extended.
void Debug::DrawRay(Vector3 start, Vector3 dir, Color color, float duration, bool depthTest)
{
    DrawLine(start, start + dir, color, duration, depthTest);
}

void Debug::DrawRay(Vector3 start, Vector3 dir, Color color) { DrawRay(start, dir, color, 0.0f, true); }

// Adds white to the same defaults and goes straight to the full form, which ends in DrawLine.
void Debug::DrawRay(Vector3 start, Vector3 dir) { DrawRay(start, dir, Color::get_white(), 0.0f, true); }
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Debug, "KeltoEngine", "KeltoEngine", "Debug") { c.Sealed(); }
