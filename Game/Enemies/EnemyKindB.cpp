/*
 * Moves an enemy by copying the pose of an anchor inside a cloned, animated path object, and runs
 * its fight as a state machine stepped by Update. SpawnPath replaces the clone and starts its
 * animation; WalkToWaypoint then follows it and reports arrival once the animation has stopped,
 * which moves the state on. Wind-up and attack play step lists through the shared fighter helpers.
 * Start has to run first, since it fills params and cachedTransform, which the later calls read.
 */
#include "Game/Enemies/EnemyKindB.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Enemies/CharacterAnimator.h"
#include "Game/Enemies/EnemiesLiterals.h"
#include "Game/Enemies/EnemyFighterSteps.h"
#include "Game/Enemies/EnemyKindSupport.h"
#include "Game/Enemies/SpawnPoint.h"
#include "Game/Enemies/TargetMarkers.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Rendering/Screen.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace EnemyKindSupport;
using namespace EnemyFighterSteps;
using KeltoEngine::Quaternion;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;

namespace
{
// A shorter offset to the point leaves the heading as it is.
constexpr float kRiderTurnMinimum = 0.1f;
} // namespace

void EnemyKindB::ctor()
{
    state = kAppear;
    facePathForward = true;
    facePathThenTarget = true;
    pathSpeed = 1.0f;
    screenRect = KeltoEngine::Rect(0.0f, 0.0f, static_cast<float>(KeltoEngine::Screen::get_width()),
                                   static_cast<float>(KeltoEngine::Screen::get_height()));
    turnWindow = 0.5f;
    pathClipName = EnemyLiterals::PathClipName();
}

void EnemyKindB::cctor()
{
    StaticFields& s = Statics();
    // The place in this list is the value given, so the order has to match the Params enum: the
    // fifth entry, ParamLoopTime, gets 4, the same as kLoopTime.
    int32_t* params[] = {&s.ParamAppearClip, &s.ParamUnused1, &s.ParamPathSpeed, &s.ParamWindUpTime, &s.ParamLoopTime,
                         &s.ParamLoops,      &s.ParamCycles,  &s.ParamUnused7,   &s.ParamExitSpeed};
    for (int32_t i = 0; i < 9; ++i)
        *params[i] = i;
    int32_t* states[] = {&s.Appear, &s.FollowPath, &s.WindUp, &s.Attack, &s.ChoosePath, &s.Exit, &s.Leave};
    for (int32_t i = 0; i < 7; ++i)
        *states[i] = i;
}

void EnemyKindB::Start()
{
    EnemyBase::Start();
    params = paramList->ToFloatArray();
    cachedTransform = get_transform();
    // On its entry point exactly, height included: the paths start there.
    if (waypoint)
        cachedTransform->set_position(waypoint->get_transform()->get_position());
    SpawnPath(TargetMarkers::Statics().onScreenGroup1);
    effectAttachment = FindHealth(*this);
}

void EnemyKindB::SpawnPath(int32_t group)
{
    if (pathObject)
        KeltoEngine::Object::Destroy(pathObject);
    // Cleared before the lookup: if no marker is found, WalkToWaypoint sees no animation and
    // reports arrival instead of following the old path.
    pathObject = nullptr;
    pathAnchor = nullptr;
    pathAnimation = nullptr;
    Ref<TargetMarkers> marker = TargetMarkers::Pick(group, cachedTransform, screenRect);
    if (!marker)
    {
        // The scene lacks the group: no ride, the enemy goes on at once.
        LogInDevelopment(System::String::Concat(get_name(), " has no path of group "_s, BoxValue(group)));
        return;
    }
    pathObject = Cast<KeltoEngine::GameObject>(KeltoEngine::Object::Instantiate(marker->get_gameObject()));
    // The clone carries the template's marker, which registered itself in
    // its wake and would stay in the registry once the clone is gone: it
    // goes at once and the registry is the scene's markers again.
    if (Ref<TargetMarkers> copied = pathObject->GetComponent<TargetMarkers>())
    {
        KeltoEngine::Object::DestroyImmediate(copied);
        marker->Rebuild();
    }
    pathAnchor = TargetMarkers::FindTagged(pathObject->get_transform());
    pathAnchor->set_position(cachedTransform->get_position());
    pathAnimation = pathObject->GetComponent<KeltoEngine::Animation>();
    pathAnimation->get_Item(pathAnimation->get_clip()->get_name())->set_speed(pathSpeed);
    // Played once so that the animation stops by itself: its end is what WalkToWaypoint takes for
    // arrival, and a looping path would never give one.
    pathAnimation->set_wrapMode(KeltoEngine::WrapMode::Once);
    pathAnimation->Play();
}

bool EnemyKindB::WalkToWaypoint(float)
{
    if (!pathAnimation || !pathAnimation->get_isPlaying())
        return true;
    cachedTransform->set_position(pathAnchor->get_position());
    if (facePathThenTarget)
    {
        // The time is looked up under pathClipName while the length comes from the default clip,
        // so the path's clip has to bear that name. With a clip of 3 seconds and a turnWindow of
        // 0.5, the anchor's rotation is copied up to second 2.5 and the enemy turns to the player
        // after it.
        const float left =
            pathAnimation->get_clip()->get_length() - pathAnimation->get_Item(pathClipName)->get_time();
        if (turnWindow <= left)
            cachedTransform->set_rotation(pathAnchor->get_rotation());
        else
            TurnTowards(EnemyBase::Statics().target->get_position());
    }
    else if (facePathForward)
    {
        cachedTransform->set_forward(pathAnchor->get_forward());
    }
    return false;
}

void EnemyKindB::TurnTowards(Vector3 point)
{
    Ref<Transform> own = get_transform();
    const Vector3 offset = point - own->get_position();
    if (offset.get_magnitude() < kRiderTurnMinimum)
        return;
    // Each call closes a share of the remaining angle, so the turn slows as it nears the goal: a
    // turnSpeed of 5 at 0.02 seconds a frame gives a tenth.
    own->set_rotation(Quaternion::Slerp(own->get_rotation(), Quaternion::LookRotation(offset),
                                        turnSpeed * KeltoEngine::Time::get_deltaTime()));
}

void EnemyKindB::ResetCounters()
{
    stepIndex = 0;
    stepPhase = 0;
    stepTimer = 0.0f;
    stateTimer = 0.0f;
}

void EnemyKindB::OnDestroy()
{
    if (pathObject)
        KeltoEngine::Object::Destroy(pathObject);
}

void EnemyKindB::Update()
{
    if (paused)
        return;
    switch (state)
    {
    case kAppear:
        GetComponent<KeltoEngine::Animation>()->Play(animator->GetClipName(static_cast<int32_t>(params[kAppearClip])));
        state = kFollowPath;
        break;
    case kFollowPath:
        if (WalkToWaypoint(params[kPathSpeed]))
        {
            state = kWindUp;
            ResetCounters();
        }
        break;
    case kWindUp:
        // Tested before the steps are played, so a time of 0 goes on to the attack without a
        // single wind-up step.
        if (stateTimer >= params[kWindUpTime])
        {
            ResetCounters();
            loopCount = 0;
            state = kAttack;
            break;
        }
        PlaySteps(false);
        break;
    case kAttack:
        // With 2 loops, loopCount 0 and 1 are played and the test holds at 2. Leaving counts as a
        // finished cycle, even with 0 loops, where nothing was played.
        if (params[kLoops] <= static_cast<float>(loopCount))
        {
            cycleCount += 1;
            state = kChoosePath;
            break;
        }
        if (stateTimer >= params[kLoopTime])
        {
            hitDone = false;
            ResetCounters();
            loopCount += 1;
            break;
        }
        PlaySteps(true);
        break;
    case kChoosePath:
        // cycleCount was raised on leaving the attack: with 2 cycles the enemy attacks after the
        // entry path and after one more path, then finds 2 <= 2 and takes the exit.
        if (params[kCycles] <= static_cast<float>(cycleCount))
        {
            SpawnPath(TargetMarkers::Statics().offScreenGroup);
            state = kExit;
        }
        else
        {
            SpawnPath(TargetMarkers::Statics().onScreenGroup2);
            state = kFollowPath;
        }
        break;
    case kExit:
        if (WalkToWaypoint(params[kExitSpeed]))
            state = kLeave;
        break;
    case kLeave:
        LeaveBattle(*this, effectAttachment);
        break;
    default:
        break;
    }
}

// AdvanceSteps decides what this frame does. Only a Running frame gets to the wind-up or attack
// work below, so the frame that starts a step does neither.
void EnemyKindB::PlaySteps(bool attack)
{
    const StepFrame frame = AdvanceSteps(*this, attack);
    if (frame == StepFrame::Started && !attack)
        lastStepClip = static_cast<int32_t>(step1[0]);
    if (frame != StepFrame::Running)
        return;
    if (!attack)
    {
        RunWindUpStep(*this);
        return;
    }
    // The event only hurts the player: this kind carries no weapon.
    RunAttackStep(
        *this, [this](const Ref<Array<float>>& step) { DamagePlayer(*this, step); },
        [](const Ref<Array<float>>&) {});
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::EnemyKindB, "Assembly-CSharp", "Game", "EnemyKindB") {}
