// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/Core/Application.h"

#include "ScriptingApi/Core/AsyncOperation.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
using AppStringGetter = System::String* (*)();
using AppIntGetter = int32_t (*)();
using AppBoolGetter = bool (*)();

// A load called without a handle drops the handle's reference at once: the
// loading queue keeps its own, and no collection may come before the player
// quits to finalize the handle.
void ReleaseUnusedHandle(const Ref<System::Object>& handle)
{
    // The test skips a null handle, which LoadLevelAsync gives for a level the build does not
    // hold.
    if (Ref<AsyncOperation> operation = As<AsyncOperation>(handle))
        operation->InternalDestroy();
}
} // namespace

// The macro yields a function pointer of the given type, and the last pair of parentheses calls
// it. The compiler cannot check the signature text against that type, so change both together,
// here and in the members below.
void Application::Quit() { KELTO_ICALL(void (*)(), "KeltoEngine.Application::Quit()")(); }

int32_t Application::get_loadedLevel()
{
    return KELTO_ICALL(AppIntGetter, "KeltoEngine.Application::get_loadedLevel()")();
}

Ref<System::String> Application::get_loadedLevelName()
{
    return KELTO_ICALL(AppStringGetter, "KeltoEngine.Application::get_loadedLevelName()")();
}

// The public load methods all end here. A level is chosen either by name with index -1, or by
// index with a null name. The parameter types in the signature text must keep the order of the
// arguments.
Ref<System::Object> Application::LoadLevelAsync(Ref<System::String> name, int32_t index, bool additive,
                                                 bool mustCompleteNextFrame)
{
    return KELTO_ICALL(System::Object* (*)(System::String*, int32_t, bool, bool),
                       "KeltoEngine.Application::LoadLevelAsync(System.String,System.Int32,System.Boolean,"
                       "System.Boolean)")(name.Get(), index, additive, mustCompleteNextFrame);
}

// LoadLevel(2) becomes (null, 2, false, true): no name, replace the scene, finish by the next
// frame. The returned handle is released at once because the caller never sees it.
void Application::LoadLevel(int32_t index) { ReleaseUnusedHandle(LoadLevelAsync(nullptr, index, false, true)); }

void Application::LoadLevel(Ref<System::String> name) { ReleaseUnusedHandle(LoadLevelAsync(name, -1, false, true)); }

// Differs from loading by name in the additive flag alone, so the current scene stays.
void Application::LoadLevelAdditive(Ref<System::String> name)
{
    ReleaseUnusedHandle(LoadLevelAsync(name, -1, true, true));
}

// Hands the handle to the caller instead of releasing it, and passes false for
// mustCompleteNextFrame so the load may spread over several frames.
Ref<System::Object> Application::LoadLevelAsync(Ref<System::String> name)
{
    return LoadLevelAsync(name, -1, false, false);
}

int32_t Application::get_levelCount() { return KELTO_ICALL(AppIntGetter, "KeltoEngine.Application::get_levelCount()")(); }

bool Application::get_isPlaying() { return KELTO_ICALL(AppBoolGetter, "KeltoEngine.Application::get_isPlaying()")(); }

bool Application::get_isEditor() { return KELTO_ICALL(AppBoolGetter, "KeltoEngine.Application::get_isEditor()")(); }

bool Application::get_isWebPlayer()
{
    return KELTO_ICALL(AppBoolGetter, "KeltoEngine.Application::get_isWebPlayer()")();
}

int32_t Application::get_platform() { return KELTO_ICALL(AppIntGetter, "KeltoEngine.Application::get_platform()")(); }

// Compares the raw platform number with a fixed list, so 8, the iPhone player, gives true and 9
// gives false. A new handheld platform has to be added here by hand.
bool Application::IsHandheldPlatform()
{
    const int32_t platform = get_platform();
    return platform == 8 || platform == 11 || platform == 21 || platform == 22 || platform == 23;
}

void Application::set_runInBackground(bool value)
{
    KELTO_ICALL(void (*)(bool), "KeltoEngine.Application::set_runInBackground(System.Boolean)")(value);
}

Ref<System::String> Application::get_dataPath()
{
    return KELTO_ICALL(AppStringGetter, "KeltoEngine.Application::get_dataPath()")();
}

Ref<System::String> Application::get_persistentDataPath()
{
    return KELTO_ICALL(AppStringGetter, "KeltoEngine.Application::get_persistentDataPath()")();
}

Ref<System::String> Application::get_absoluteURL()
{
    return KELTO_ICALL(AppStringGetter, "KeltoEngine.Application::get_absoluteURL()")();
}

Ref<System::String> Application::get_keltoVersion()
{
    return KELTO_ICALL(AppStringGetter, "KeltoEngine.Application::get_keltoVersion()")();
}

void Application::OpenURL(Ref<System::String> url)
{
    KELTO_ICALL(void (*)(System::String*), "KeltoEngine.Application::OpenURL(System.String)")(url.Get());
}

void Application::set_targetFrameRate(int32_t value)
{
    KELTO_ICALL(void (*)(int32_t), "KeltoEngine.Application::set_targetFrameRate(System.Int32)")(value);
}

int32_t Application::get_systemLanguage()
{
    return KELTO_ICALL(AppIntGetter, "KeltoEngine.Application::get_systemLanguage()")();
}

int32_t Application::get_internetReachability()
{
    return KELTO_ICALL(AppIntGetter, "KeltoEngine.Application::get_internetReachability()")();
}

void Application::ReplyToUserAuthorizationRequest(bool reply, bool remember)
{
    KELTO_ICALL(void (*)(bool, bool),
                "KeltoEngine.Application::ReplyToUserAuthorizationRequest(System.Boolean,System.Boolean)")(reply,
                                                                                                           remember);
}

// The short form passes false for remember.
void Application::ReplyToUserAuthorizationRequest(bool reply) { ReplyToUserAuthorizationRequest(reply, false); }

int32_t Application::GetUserAuthorizationRequestMode()
{
    // The registered name ends in _Internal, unlike the method; the text must keep that ending for
    // the lookup to match.
    return KELTO_ICALL(AppIntGetter, "KeltoEngine.Application::GetUserAuthorizationRequestMode_Internal()")();
}

void Application::SetLogCallbackDefined(bool defined, bool threaded)
{
    KELTO_ICALL(void (*)(bool, bool),
                "KeltoEngine.Application::SetLogCallbackDefined(System.Boolean,System.Boolean)")(defined, threaded);
}

// The handler is stored before forwarding is switched on, so the first forwarded entry already
// finds it. Null clears the field and passes defined as false, which stops the forwarding.
void Application::RegisterLogCallback(Ref<LogCallback> handler)
{
    Statics().s_LogCallback = handler;
    SetLogCallbackDefined(handler != nullptr, false);
}

// Shares one field with RegisterLogCallback, so the latest registration of either kind replaces
// the handler and also decides the threaded mode.
void Application::RegisterLogCallbackThreaded(Ref<LogCallback> handler)
{
    Statics().s_LogCallback = handler;
    SetLogCallbackDefined(handler != nullptr, true);
}

void Application::CallLogCallback(Ref<System::String> condition, Ref<System::String> stackTrace, int32_t type)
{
    // The local reference keeps the handler alive through the call, even if it registers another
    // one or null meanwhile. An entry that arrives with no handler set is dropped. The engine
    // passes the type as a plain number, so 2 reaches the handler as LogType::Warning.
    Ref<LogCallback> handler = Statics().s_LogCallback;
    if (handler)
        handler->Invoke(condition, stackTrace, static_cast<LogType>(type));
}
} // namespace KeltoEngine

KELTO_REGISTER_VALUE_TYPE(KeltoEngine::LogType, "KeltoEngine", "KeltoEngine", "LogType") {}
// The slash registers the delegate as nested inside Application, although the C++ class stands
// beside it in the namespace.
KELTO_REGISTER_CLASS(KeltoEngine::LogCallback, "KeltoEngine", "KeltoEngine", "Application/LogCallback") {}
// A C# static class: abstract and sealed.
KELTO_REGISTER_CLASS(KeltoEngine::Application, "KeltoEngine", "KeltoEngine", "Application")
{
    c.Abstract().Sealed();
}
