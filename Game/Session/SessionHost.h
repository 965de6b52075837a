#pragma once
// Game.SessionHost: the session's place in the object world, on an object
// of the first scene carrying the host tag (the options menu finds it by
// that tag). Awake keeps its object across scene loads and creates the one
// AppSession; Update steps the session once per frame; Request hands the
// menu's login texts to it.
//
// When the application quits, the live host ends the links.
//
// A later host (its scene loaded again) removes its own object while the
// first one lives, so the session is neither replaced nor stepped twice a
// frame.
//
// Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class AppSession;

class SessionHost : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SessionHost, KeltoEngine::ScriptBehaviour)

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<AppSession>, session);
        // The host that steps the session.
        KELTO_FIELD(public, Ref<SessionHost>, liveHost);
    };
    KELTO_STATICS(StaticFields)

    // The tag of the host's object, the same the options menu looks for.
    static constexpr const char* kHostTag = "SessionHost";
    static constexpr const char* kLogPrefix = "SessionHost: ";

    void Awake();
    void Update();
    // The live host says goodbye to the servers and closes the links.
    void OnApplicationQuit();

    KELTO_METHOD(public, void, KeepAcrossScenes, ());
    KELTO_METHOD(public_static, void, CreateSession, ());
    // false while no session exists, or when it has accepted a request.
    KELTO_METHOD(public_static, bool, Request, (Ref<System::String> loginName, Ref<System::String> loginKey));
    KELTO_METHOD(public, void, DebugLog, (Ref<System::String> first, Ref<System::String> second));
    KELTO_METHOD(public, void, DebugLog, ());
};
} // namespace Game
