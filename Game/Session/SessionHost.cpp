/*
 * Ties the one AppSession to the engine's callbacks. The first host to awake becomes the live
 * host, survives scene changes and creates the session; its Update then drives that session and
 * its quit callback shuts the links down. Host and session are static, so Request needs no host
 * instance.
 */
#include "Game/Session/SessionHost.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Session/AppSession.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Object.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void SessionHost::Awake()
{
    StaticFields& s = Statics();
    if (s.liveHost && s.liveHost.Get() != this)
    {
        DebugLog("a host already lives; this one removes itself"_s, get_gameObject()->get_name());
        KeltoEngine::Object::Destroy(Ref<KeltoEngine::Object>(get_gameObject()));
        // Returning here keeps the second host from replacing the running session with a new one.
        return;
    }
    s.liveHost = this;
    KeepAcrossScenes();
    CreateSession();
}

void SessionHost::Update()
{
    StaticFields& s = Statics();
    // A host that is not the live one must not step the session, or it would advance twice per
    // frame.
    if (s.liveHost.Get() != this || !s.session)
        return;
    s.session->Update();
}

void SessionHost::OnApplicationQuit()
{
    if (Statics().liveHost.Get() == this)
        AppSession::ShutdownLinks();
}

void SessionHost::KeepAcrossScenes() { KeltoEngine::Object::DontDestroyOnLoad(Ref<KeltoEngine::Object>(get_gameObject())); }

void SessionHost::CreateSession() { Statics().session = New<AppSession>(); }

// False also means that no host has created a session yet.
bool SessionHost::Request(Ref<System::String> loginName, Ref<System::String> loginKey)
{
    Ref<AppSession> session = Statics().session;
    if (!session)
    {
        LogInDevelopment(System::String::New(kLogPrefix) + "no session to take the request"_s);
        return false;
    }
    return session->Request(loginName, loginKey);
}

void SessionHost::DebugLog(Ref<System::String> first, Ref<System::String> second)
{
    LogInDevelopment(System::String::New(kLogPrefix) + first + second);
}

void SessionHost::DebugLog() { LogInDevelopment(System::String::New(kLogPrefix)); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::SessionHost, "Assembly-CSharp", "Game", "SessionHost") {}
