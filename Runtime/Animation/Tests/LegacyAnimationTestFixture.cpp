/*
 * Runs legacy animation tests on a clock that moves only when a test moves it, and records what
 * the animation code fires and logs. The event and log callbacks are plain functions, so they
 * reach the running test through one static pointer that SetUp fills and TearDown clears. The clip
 * and Animation helpers make ready-to-play objects, which Advance then samples by setting the time
 * and running one manager update. Only one such test can be active at a time.
 */
#include "Runtime/Animation/Tests/LegacyAnimationTestFixture.h"

#include "Runtime/Animation/Testing/AnimationTestSupport.h"

#include "Runtime/Managers/PlayerManagerClasses.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Log/Log.h"

using Kelto::CreateGameObject;
using Kelto::GameObject;

namespace
{
LegacyAnimationTest* s_CurrentLegacyTest = nullptr;

void RecordLegacyEvent(AnimationEvent& event, AnimationState* state, Object&)
{
    // An event without a state is recorded with time -1. Recording comes before the hook, so a
    // hook already finds its own event in the list.
    s_CurrentLegacyTest->fired.push_back(FiredEvent{event.functionName, state ? state->GetWrappedTime() : -1.0f});
    auto hook = s_CurrentLegacyTest->hooks.find(event.functionName);
    if (hook != s_CurrentLegacyTest->hooks.end())
        hook->second(event, state);
}

void RecordLegacyLog(const std::string& message, std::string&, std::string&, int, std::string&, int&, int, int)
{
    if (s_CurrentLegacyTest)
        s_CurrentLegacyTest->logs.push_back(message);
}
} // namespace

void LegacyAnimationTest::SetUp()
{
    // The engine has to be running before the time manager is created below. Extra classes are
    // registered in the same callback as the player managers.
    StartAnimationEngine([this] {
        RegisterPlayerManagerClasses();
        RegisterExtraClasses();
    });
    m_Time = KELTO_NEW(TimeManager, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(m_Time);
    SetManagerInContext(ManagerContext::kTimeManager, m_Time);
    m_Time->SetFrameTime(0.0);
    SetIsPlaying(true);
    // Must be set before the event delivery is installed, because RecordLegacyEvent uses the
    // pointer without a null check. TearDown goes the other way round and removes both callbacks
    // before clearing it.
    s_CurrentLegacyTest = this;
    SetAnimationEventDelivery(&RecordLegacyEvent);
    SetLogPreprocessHook(&RecordLegacyLog);
}

void LegacyAnimationTest::TearDown()
{
    SetAnimationEventDelivery(nullptr);
    SetLogPreprocessHook(nullptr);
    s_CurrentLegacyTest = nullptr;
    SetIsPlaying(false);
    StopAnimationEngine();
}

AnimationClip* LegacyAnimationTest::MakeClip(const char* name, int32_t wrapMode, float length, const char* path,
                                             bool turn)
{
    return NewLegacyTestClip(name, wrapMode, length, path, turn);
}

AnimationClip* LegacyAnimationTest::MakePoseClip(const char* name, float x, const Quaternionf& rotation,
                                                 const char* path)
{
    AnimationClip* clip = NewAnimationObject<AnimationClip>();
    clip->SetName(name);
    clip->SetWrapMode(kWrapLoop);
    Vector3Curve position;
    position.path = path;
    // The pose is held by two equal keys, at 0 and at 1, because a curve with a single key is not
    // animated.
    const KeyframeTpl<Vector3f> keys[] = {{0.0f, Vector3f(x, 0.0f, 0.0f)}, {1.0f, Vector3f(x, 0.0f, 0.0f)}};
    position.curve.Assign(keys, keys + 2);
    clip->GetPositionCurves().push_back(position);
    QuaternionCurve turn;
    turn.path = path;
    const KeyframeTpl<Quaternionf> turns[] = {{0.0f, rotation}, {1.0f, rotation}};
    turn.curve.Assign(turns, turns + 2);
    clip->GetRotationCurves().push_back(turn);
    clip->AwakeAfterLoad(kAwakePlain);
    return clip;
}

void LegacyAnimationTest::AddEvent(AnimationClip& clip, float time, const char* functionName)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = functionName;
    clip.GetEvents().push_back(event);
    // Called again after each added event, so the clip takes in its changed event list.
    clip.AwakeAfterLoad(kAwakePlain);
}

Animation* LegacyAnimationTest::MakeAnimation(const std::vector<AnimationClip*>& clips, const char* name)
{
    Animation* animation = NewLegacyTestAnimation(name, clips);
    animation->BuildAnimationStates();
    return animation;
}

GameObject* LegacyAnimationTest::AddChild(GameObject& parent, const char* name)
{
    GameObject* child = CreateGameObject(name, {"Transform"});
    child->GetTransform()->SetParent(parent.GetTransform());
    return child;
}

void LegacyAnimationTest::SetClock(double time)
{
    m_Now = time;
    m_Time->SetFrameTime(time);
}

void LegacyAnimationTest::Advance(double dt)
{
    // Steps add up from the last time set: Advance(0.5) and then Advance(0.25) leave the clock at
    // 0.75. SetClock alone moves the time without sampling anything.
    SetClock(m_Now + dt);
    GetAnimationManager()->Update();
}

float LegacyAnimationTest::PositionX(Animation& animation)
{
    return animation.GetGameObjectPtr()->GetTransform()->GetLocalPosition().x;
}
