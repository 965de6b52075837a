/*
 * Sets up the whole move once, in Start, as three tweens that then run by themselves. The setters
 * only store values, so they have to be called before Start; later calls change nothing that is
 * already moving.
 */
#include "Game/Battle/Hits/TweenToPoint.h"

#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace KeltoEngine;

void TweenToPoint::ctor()
{
    height = 3;
    duration = 3;
}

void TweenToPoint::SetTarget(Vector3 value)
{
    target = value;
    launched = true;
}

void TweenToPoint::SetHeight(float value) { height = value; }
void TweenToPoint::SetDuration(float value) { duration = value; }

void TweenToPoint::Start()
{
    if (!launched)
        return;
    const float half = duration / 2;
    Tweener::MoveBy(body, Tweener::Hash("y"_s, height, "duration"_s, half, "easing"_s, EaseKind::QuadraticOut));
    // The delay equals the length of the rise: with a duration of 3 the body rises until 1.5 s and
    // falls by the same height until 3 s.
    Tweener::MoveBy(body, Tweener::Hash("y"_s, -height, "duration"_s, half, "delay"_s, half, "easing"_s,
                                        EaseKind::CubicIn));
    Tweener::MoveTo(get_gameObject(), Tweener::Hash("position"_s, target + Vector3(0, 1, 0), "duration"_s, duration,
                                                    "easing"_s, EaseKind::Linear));
}

void TweenToPoint::DestroySelf() { Destroy(get_gameObject()); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::TweenToPoint, "Assembly-CSharp", "Game", "TweenToPoint") {}
