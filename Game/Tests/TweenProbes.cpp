#include "Game/Tests/TweenProbes.h"

#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <cstdio>

namespace Game::Tests
{
namespace
{
Ref<System::String> Tenths(float seconds)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", double(seconds));
    return System::String::New(text);
}
} // namespace

void TweenProbe::Start()
{
    launchTime = KeltoEngine::Time::get_time();
    Tweener::MoveBy(get_gameObject(), Tweener::Hash("amount"_s, KeltoEngine::Vector3(0, 1, 0), "duration"_s, 0.5f,
                                                   "delay"_s, 0.5f, "startcallback"_s, "OnTweenBegin"_s,
                                                   "completecallback"_s, "OnTweenEnd"_s));
    KeltoEngine::Debug::Log("TweenProbe: launched, "_s + Tweener::Statics().registry->Count() + " tween(s)"_s);
}

void TweenProbe::OnTweenBegin()
{
    KeltoEngine::Debug::Log("TweenProbe: begin after "_s + Tenths(KeltoEngine::Time::get_time() - launchTime) +
                            " s"_s);
}

void TweenProbe::OnTweenEnd()
{
    KeltoEngine::Debug::Log("TweenProbe: complete after "_s + Tenths(KeltoEngine::Time::get_time() - launchTime) +
                            " s, "_s + Tweener::Statics().registry->Count() + " table(s) left"_s);
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::TweenProbe, "Assembly-CSharp", "Game.Tests", "TweenProbe") {}
