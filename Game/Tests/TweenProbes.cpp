/*
 * Drives tweens from scene scripts and writes their effect to the debug log, where a run's outcome
 * can be read. The first three probes launch a tween in Start and then wait for it to call them
 * back by the method names in its argument table, so those strings must match the methods. The
 * camera probe polls for its level, launches one fade and samples the overlay in later frames. The
 * last probe calls the follow functions itself in each frame and reads the values on both sides of
 * the call.
 */
#include "Game/Tests/TweenProbes.h"

#include "Game/Tweening/Tweener.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Text/GUIElement.h"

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
    // Taken before the launch and subtracted in both callbacks, so their times include the delay:
    // begin is due near 0.5 s and complete near 0.5 + 0.5 = 1.0 s.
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
    // The count is read inside the completion callback, so it tells whether the tween's table has
    // left the registry by that moment, not by the end of the frame.
    KeltoEngine::Debug::Log("TweenProbe: complete after "_s + Tenths(KeltoEngine::Time::get_time() - launchTime) +
                            " s, "_s + Tweener::Statics().registry->Count() + " table(s) left"_s);
}

namespace
{
Ref<System::String> PointText(KeltoEngine::Vector3 point)
{
    char text[96];
    // snprintf cuts a text that is too long for the buffer, so huge coordinates shorten the log
    // line and do not write past the array.
    std::snprintf(text, sizeof(text), "(%.3f, %.3f, %.3f)", double(point.x), double(point.y), double(point.z));
    return System::String::New(text);
}

Ref<System::String> YesNo(bool value) { return value ? "True"_s : "False"_s; }
} // namespace

void TweenPathProbe::Start()
{
    // Kept in a field because OnPathStep computes the expected point from the same array and
    // OnPathEnd compares with its last element, index 3.
    nodes = Array<KeltoEngine::Vector3>::New({KeltoEngine::Vector3(-2, 0, 0), KeltoEngine::Vector3(-1, 1, 1),
                                              KeltoEngine::Vector3(1, 0, 2), KeltoEngine::Vector3(2, 1, 0)});
    // Puts the object on the first node before the launch, so it starts from a point of the curve
    // that the steps are checked against.
    get_transform()->set_position(nodes[0]);
    Tweener::MoveTo(get_gameObject(), Tweener::Hash("path"_s, nodes, "duration"_s, 1.0f, "easing"_s, "sineinout"_s,
                                                   "facealongpath"_s, true, "updatecallback"_s, "OnPathStep"_s,
                                                   "completecallback"_s, "OnPathEnd"_s));
}

void TweenPathProbe::OnPathStep()
{
    // The update message comes between the step and the progress's
    // advance: the progress is the one the step used.
    Ref<Tweener> tween = GetComponent<Tweener>();
    // Runs the tween's own easing from 0 to 1 on this step's progress, so the expected point comes
    // from the same input as the step. With a sine in-out easing a progress of 0.5 stays 0.5,
    // while 0.25 gives about 0.146.
    const float eased = KeltoEngine::Mathf::Clamp01(tween->easeFunction->Invoke(0.0f, 1.0f, tween->progress));
    const KeltoEngine::Vector3 expected = Tweener::PathPointAt(nodes, eased);
    const KeltoEngine::Vector3 position = get_transform()->get_position();
    // A small distance is allowed instead of equality, because the position has passed through the
    // transform and may differ by float rounding.
    const bool match = KeltoEngine::Vector3::Distance(position, expected) <= 1e-5f;
    Ref<System::Object> aim = tween->args->get_Item("aimat"_s.Get());
    // Only a boxed Vector3 under "aimat" counts as an aim point. A missing entry or another type
    // reads as not aimed, and the null test must come first because the class is asked of the
    // object.
    const bool aimed = aim && aim->GetRtClass() == ClassOf<KeltoEngine::Vector3>();
    ++steps;
    if (match)
        ++matches;
    KeltoEngine::Debug::Log("TweenPathProbe: step "_s + steps + " at "_s + PointText(position) + " match "_s +
                            YesNo(match) + ", aimed "_s + YesNo(aimed));
}

void TweenPathProbe::OnPathEnd()
{
    const KeltoEngine::Vector3 position = get_transform()->get_position();
    // matches equals steps only if no step missed the curve. With no steps at all the two would
    // also be equal, so the "more than 20" figure is needed to show that the comparison means
    // something.
    KeltoEngine::Debug::Log("TweenPathProbe: "_s + steps + " steps, more than 20 "_s + YesNo(steps > 20) +
                            ", all on the curve "_s + YesNo(matches == steps) + ", ended on the last node "_s +
                            YesNo(KeltoEngine::Vector3::Distance(position, nodes[3]) <= 1e-4f));
}

void TweenTurnProbe::Start()
{
    // Saved before the tween can turn the object, as a whole turn has to end in this same
    // direction.
    startForward = get_transform()->get_forward();
    Tweener::RotateMultiply(get_gameObject(), Tweener::Hash("y"_s, 1.0f, "duration"_s, 0.5f, "easing"_s, "linear"_s,
                                                           "completecallback"_s, "OnTurnEnd"_s));
}

void TweenTurnProbe::OnTurnEnd()
{
    // The finish has made its last step; the component goes at the frame's end.
    Ref<Tweener> tween = GetComponent<Tweener>();
    // The angle comes from the tween's slots, since the forward direction looks the same after 0
    // and after 360 degrees. If the component is missing, turned keeps its earlier value.
    if (tween)
        turned = tween->vector3Slots[3].y - tween->vector3Slots[0].y;
    const bool facing = KeltoEngine::Vector3::Distance(get_transform()->get_forward(), startForward) <= 1e-4f;
    KeltoEngine::Debug::Log("TweenTurnProbe: turned "_s + KeltoEngine::Mathf::RoundToInt(turned) +
                            " degrees, facing as at the start "_s + YesNo(facing));
}
void CameraFadeProbe::Start() { DontDestroyOnLoad(Ref<KeltoEngine::Object>(get_gameObject())); }

void CameraFadeProbe::Update()
{
    // Checks the level name in each frame until it matches. Without the started flag, every later
    // frame on that level would launch another fade.
    if (started || !(KeltoEngine::Application::get_loadedLevelName() == "Title"_s))
        return;
    started = true;
    // The overlay has to exist before a fade can be put on it, so this call comes first.
    Tweener::AddFade();
    Tweener::CameraFadeTo(Tweener::Hash("amount"_s, 1.0f, "duration"_s, fadeTime, "easing"_s, "linear"_s));
}

// Late updates run after the frame's Update calls, so the alpha is read once that work is done.
// The overlay is fetched anew each time, and frames without one log nothing.
void CameraFadeProbe::LateUpdate()
{
    Ref<KeltoEngine::GameObject> overlay = Tweener::Statics().cameraFadeObject;
    if (!overlay)
        return;
    char text[96];
    std::snprintf(text, sizeof(text), "CameraFadeProbe: frame %d alpha %.3f", KeltoEngine::Time::get_frameCount(),
                  double(overlay->GetComponent<KeltoEngine::GUITexture>()->get_color().a));
    KeltoEngine::Debug::Log(System::String::New(text));
}

void FollowProbe::Update()
{
    Ref<KeltoEngine::Transform> markerTransform = marker->get_transform();
    KeltoEngine::Vector3 markerAt = markerTransform->get_position();
    // Min stops the marker exactly at stopX: from 0.48 at speed 0.5 with a frame of 0.1 s it would
    // reach 0.53, but a stopX of 0.5 holds it at 0.5. The limit works to the right only, and a
    // marker that starts beyond stopX is set back to it.
    markerAt.x = KeltoEngine::Mathf::Min(stopX, markerAt.x + speed * KeltoEngine::Time::get_deltaTime());
    markerTransform->set_position(markerAt);

    const float labelBefore = label->get_transform()->get_position().x;
    // The target is the marker's x after this frame's move. The label is read directly before and
    // after the call, so the log shows this one step alone.
    Tweener::FollowPosition(label, Tweener::Hash("x"_s, markerAt.x, "duration"_s, followDuration));
    const float labelAfter = label->get_transform()->get_position().x;

    Ref<KeltoEngine::Material> material = dimmed->GetComponent<KeltoEngine::GUIText>()->get_material();
    const float alphaBefore = material->get_color().a;
    Tweener::FollowFade(dimmed, 0.0f, fadeDuration);
    const float alphaAfter = material->get_color().a;

    char text[192];
    // Six decimals together with dt let a reader recompute a frame's step from the log line.
    std::snprintf(text, sizeof(text),
                  "FollowProbe: frame %d dt %.4f marker %.6f label %.6f -> %.6f alpha %.6f -> %.6f",
                  KeltoEngine::Time::get_frameCount(), double(KeltoEngine::Time::get_deltaTime()), double(markerAt.x),
                  double(labelBefore), double(labelAfter), double(alphaBefore), double(alphaAfter));
    KeltoEngine::Debug::Log(System::String::New(text));
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::TweenPathProbe, "Assembly-CSharp", "Game.Tests", "TweenPathProbe") {}
KELTO_REGISTER_CLASS(Game::Tests::TweenTurnProbe, "Assembly-CSharp", "Game.Tests", "TweenTurnProbe") {}
KELTO_REGISTER_CLASS(Game::Tests::TweenProbe, "Assembly-CSharp", "Game.Tests", "TweenProbe") {}
KELTO_REGISTER_CLASS(Game::Tests::CameraFadeProbe, "Assembly-CSharp", "Game.Tests", "CameraFadeProbe") {}
KELTO_REGISTER_CLASS(Game::Tests::FollowProbe, "Assembly-CSharp", "Game.Tests", "FollowProbe") {}
