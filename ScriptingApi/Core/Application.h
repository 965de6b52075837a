#pragma once
// KeltoEngine.Application: the running player - its levels, platform facts,
// folders, frame rate, quitting, opening web pages and the log callback.
// Members are internal calls or thin wrappers over them.
//
// Levels: LoadLevel(index or name) replaces the scene before the next frame,
// LoadLevelAdditive adds to it, LoadLevelAsync(name) loads over several
// frames. A level the build does not hold is logged ("Level '<name>' (<index>)
// couldn't be loaded ...") and nothing loads.
//
// Log callback: RegisterLogCallback(handler) hands the handler every log
// entry of the main thread; RegisterLogCallbackThreaded(handler) entries of
// every thread, delivered on the main thread in order. A handler that logs
// does not receive its own entry; null stops the forwarding.
//
// Thread: main thread only.

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/Delegate.h"

#include <cstdint>

namespace KeltoEngine
{
KELTO_ENUM(LogType, int32_t, Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4)

// Application.LogCallback(condition, stackTrace, type).
class LogCallback final : public Aotrun::DelegateImpl<LogCallback, void(Aotrun::Ref<System::String>,
                                                                        Aotrun::Ref<System::String>, LogType)>
{
    KELTO_MANAGED_CLASS(LogCallback, System::MulticastDelegate)
};

class Application : public System::Object
{
    KELTO_MANAGED_CLASS(Application, System::Object)

    KELTO_METHOD(public_static, void, Quit, ());
    KELTO_METHOD(public_static, int32_t, get_loadedLevel, ());
    KELTO_METHOD(public_static, Aotrun::Ref<System::String>, get_loadedLevelName, ());
    KELTO_METHOD(public_static, void, LoadLevel, (int32_t index));
    KELTO_METHOD(public_static, void, LoadLevel, (Aotrun::Ref<System::String> name));
    KELTO_METHOD(public_static, void, LoadLevelAdditive, (Aotrun::Ref<System::String> name));
    // The load's AsyncOperation; null for a level the build does not hold.
    KELTO_METHOD(public_static, Aotrun::Ref<System::Object>, LoadLevelAsync, (Aotrun::Ref<System::String> name));
    KELTO_METHOD(public_static, int32_t, get_levelCount, ());
    KELTO_METHOD(public_static, bool, get_isPlaying, ());
    KELTO_METHOD(public_static, bool, get_isEditor, ());
    KELTO_METHOD(public_static, bool, get_isWebPlayer, ());
    // 8, the iPhone player.
    KELTO_METHOD(public_static, int32_t, get_platform, ());
    KELTO_METHOD(public_static, bool, IsHandheldPlatform, ());
    KELTO_METHOD(public_static, void, set_runInBackground, (bool value));
    KELTO_METHOD(public_static, Aotrun::Ref<System::String>, get_dataPath, ());
    KELTO_METHOD(public_static, Aotrun::Ref<System::String>, get_persistentDataPath, ());
    KELTO_METHOD(public_static, Aotrun::Ref<System::String>, get_absoluteURL, ());
    KELTO_METHOD(public_static, Aotrun::Ref<System::String>, get_keltoVersion, ());
    // http and https addresses go to the system; anything else is logged.
    KELTO_METHOD(public_static, void, OpenURL, (Aotrun::Ref<System::String> url));
    KELTO_METHOD(public_static, void, set_targetFrameRate, (int32_t value));
    KELTO_METHOD(public_static, int32_t, get_systemLanguage, ());
    KELTO_METHOD(public_static, int32_t, get_internetReachability, ());
    KELTO_METHOD(public_static, void, ReplyToUserAuthorizationRequest, (bool reply, bool remember));
    KELTO_METHOD(public_static, void, ReplyToUserAuthorizationRequest, (bool reply));
    KELTO_METHOD(public_static, int32_t, GetUserAuthorizationRequestMode, ());

    KELTO_METHOD(public_static, void, RegisterLogCallback, (Aotrun::Ref<LogCallback> handler));
    KELTO_METHOD(public_static, void, RegisterLogCallbackThreaded, (Aotrun::Ref<LogCallback> handler));
    // Called by the engine for each forwarded log entry.
    KELTO_METHOD(private_static, void, CallLogCallback,
                 (Aotrun::Ref<System::String> condition, Aotrun::Ref<System::String> stackTrace, int32_t type));

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, Aotrun::Ref<LogCallback>, s_LogCallback);
    };
    KELTO_STATICS(StaticFields)

private:
    static Aotrun::Ref<System::Object> LoadLevelAsync(Aotrun::Ref<System::String> name, int32_t index, bool additive,
                                                      bool mustCompleteNextFrame);
    static void SetLogCallbackDefined(bool defined, bool threaded);
};
} // namespace KeltoEngine
KELTO_VALUE_TYPE(KeltoEngine::LogType)
