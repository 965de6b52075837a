#pragma once
// Test-kit scripts of the tweening library: what the player's log shows of a
// tween launched by a scene's script.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Math/Vector3.h"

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

// Follows a four-node path facing along it and, at each step the tween
// reports, compares its position with Tweener.PathPointAt at the eased
// progress of that step: logs "TweenPathProbe: step <n> at <point> match
// <True|False>, aimed <True|False>" and at the end "TweenPathProbe: <n>
// steps, more than 20 True, all on the curve True, ended on the last node
// True".
class TweenPathProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TweenPathProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(private, Ref<Array<KeltoEngine::Vector3>>, nodes);
    KELTO_FIELD(private, int32_t, steps);
    KELTO_FIELD(private, int32_t, matches);
    KELTO_METHOD(public, void, OnPathStep, ());
    KELTO_METHOD(public, void, OnPathEnd, ());

private:
    void Start();
};

// Turns its object once about y with a whole-turn rotation and logs
// "TweenTurnProbe: turned <degrees> degrees, facing as at the start <True|False>".
class TweenTurnProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TweenTurnProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(private, KeltoEngine::Vector3, startForward);
    KELTO_FIELD(private, float, turned);
    KELTO_METHOD(public, void, OnTurnEnd, ());

private:
    void Start();
};
// Kept across level loads: once the "Title" level is up it makes the screen
// fade overlay and fades it in over fadeTime seconds (linear), logging
// "CameraFadeProbe: frame <Time.frameCount> alpha <overlay alpha, 3 places>"
// in every late update while the overlay lives.
class CameraFadeProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(CameraFadeProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, float, fadeTime);
    KELTO_FIELD(private, bool, started);

private:
    void Start();
    void Update();
    void LateUpdate();
};

// Each frame moves marker along x at speed (viewport widths a second) until
// it reaches stopX, lets label follow the marker's x with
// Tweener.FollowPosition (followDuration) and dims the GUI text of dimmed
// toward alpha 0 with Tweener.FollowFade (fadeDuration), logging
// "FollowProbe: frame <Time.frameCount> dt <Time.deltaTime> marker <x>
// label <x before> -> <x after> alpha <before> -> <after>".
class FollowProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(FollowProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, marker);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, label);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, dimmed);
    KELTO_FIELD(public, float, speed);
    KELTO_FIELD(public, float, stopX);
    KELTO_FIELD(public, float, followDuration);
    KELTO_FIELD(public, float, fadeDuration);

private:
    void Update();
};
} // namespace Game::Tests
