#pragma once
// Test-kit scripts of the tweening library: what the player's log shows of a
// tween launched by a scene's script.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game::Tests
{
using namespace Aotrun;

// Starts a relative move of its own object (half a second after half a
// second of delay) and logs "TweenProbe: launched, <n> tween(s)", then
// "TweenProbe: begin after <s> s" and "TweenProbe: complete after <s> s,
// <n> table(s) left" as the tween's messages arrive (seconds of game time
// since the launch, to a tenth).
class TweenProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TweenProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(private, float, launchTime);
    KELTO_METHOD(public, void, OnTweenBegin, ());
    KELTO_METHOD(public, void, OnTweenEnd, ());

private:
    void Start();
};
} // namespace Game::Tests
