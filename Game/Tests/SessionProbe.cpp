/*
 * Starts a login in its first frame, then polls the session, its link chain and the stored
 * preferences, logging them when they differ from the frame before. On first seeing state 2 it
 * posts the identity and adds a second host, which CheckSecondHost judges two frames later. A
 * stored group in state 3 or chain state 8 ends the run, and finished then stops the polling.
 */
#include "Game/Tests/SessionProbe.h"

#include "Game/Session/AppSession.h"
#include "Game/Session/GameLink.h"
#include "Game/Session/GatewayLink.h"
#include "Game/Session/LinkChain.h"
#include "Game/Session/LoginLink.h"
#include "Game/Session/NetClient.h"
#include "Game/Session/SessionHost.h"
#include "Game/Session/StateTwoRecord.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/PlayerPrefs.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Int32.h"

namespace Game::Tests
{
using KeltoEngine::Application;
using KeltoEngine::Debug;
using KeltoEngine::PlayerPrefs;

namespace
{
Ref<System::String> Number(const char* key) { return System::Int32::ToString(PlayerPrefs::GetInt(System::String::New(key))); }
} // namespace

void SessionProbe::Awake()
{
    Object::DontDestroyOnLoad(get_gameObject());
    lastState = -1;
    lastChain = -1;
}

void SessionProbe::Update()
{
    if (finished)
        return;
    ++frames;
    if (frames == 1)
        Debug::Log("SessionProbe: request "_s + SessionHost::Request(loginName, loginKey));
    Ref<LinkChain> chain = AppSession::Statics().chain;
    const int32_t state = AppSession::Statics().state;
    Ref<System::String> level = Application::get_loadedLevelName();
    // An unset lastLevel forces a line in the first frame whatever the state and chain are, and is
    // tested before the comparison that needs it.
    if (state != lastState || chain->chainState != lastChain || !lastLevel || !(level == lastLevel))
        Debug::Log("SessionProbe: state "_s + state + " chain "_s + chain->chainState + " in "_s + level);
    lastState = state;
    lastChain = chain->chainState;
    lastLevel = level;
    if (state == 2 && !posted)
    {
        posted = true;
        StateTwoRecord::PostMessage183(7, "AB"_s);
        secondHost = New<KeltoEngine::GameObject>("Second Host"_s);
        secondHost->AddComponent<SessionHost>();
        secondHostFrame = frames;
        sessionSeen = SessionHost::Statics().session;
    }
    // Zero means no second host yet; without that test, frame 2 would match 0 + 2 and check too
    // early.
    if (secondHostFrame != 0 && frames == secondHostFrame + 2)
        CheckSecondHost();

    Ref<System::String> values = "SessionProbe: values"_s;
    for (const char* key : StateTwoRecord::kValueKeys)
        values = values + " "_s + Number(key);
    values = values + " identity "_s + Number(StateTwoRecord::kIdentityNumberKey) + " "_s +
             PlayerPrefs::GetString(System::String::New(StateTwoRecord::kIdentityTextKey));
    if (!lastValues || !(values == lastValues))
        Debug::Log(values);
    lastValues = values;

    if (state == 3 && PlayerPrefs::GetInt("state3.g209.status"_s) == 1)
    {
        Debug::Log("SessionProbe: group "_s + Number("state3.g209.status") + " "_s + Number("state3.g209.value1") +
                   " "_s + Number("state3.g209.value2"));
        finished = true;
        Application::Quit();
    }
    if (chain->chainState == 8)
    {
        int32_t sockets = 0;
        const Ref<ServerLink> links[] = {chain->gatewayLink, chain->loginLink, chain->gameLink};
        // Adds one for each link whose client still holds a socket, so three closed links log 0.
        for (const Ref<ServerLink>& link : links)
            sockets += link->client->socket ? 1 : 0;
        Debug::Log("SessionProbe: ended, sockets "_s + sockets);
        finished = true;
        Application::Quit();
    }
}

void SessionProbe::CheckSecondHost()
{
    Ref<Aotrun::ArrayOf<Ref<KeltoEngine::Object>>> hosts =
        KeltoEngine::Object::FindObjectsOfType(Aotrun::TypeObjectOf<SessionHost>());
    // Both must hold: the kept reference tests empty and exactly one host is found, so losing the
    // first host as well gives False.
    const bool removed = !secondHost && hosts->Length() == 1;
    Debug::Log("SessionProbe: second host removed "_s + removed + ", same session "_s +
               (SessionHost::Statics().session.Get() == sessionSeen.Get()));
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::SessionProbe, "Assembly-CSharp", "Game.Tests", "SessionProbe") {}
