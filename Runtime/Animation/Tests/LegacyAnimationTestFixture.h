#pragma once
// Legacy animation tests: the engine started with the time manager on a
// virtual clock and the world playing; clips whose one position curve moves
// x linearly with time (x equals the clip time), and an event delivery that
// records every event with the firing state's time and runs a per-name hook.

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"

#include "Runtime/Objects/GameObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class TimeManager;

struct FiredEvent
{
    std::string name;
    float stateTime; // wrapped time when it fired
};

class LegacyAnimationTest : public ::testing::Test
{
public:
    std::vector<FiredEvent> fired;
    std::map<std::string, std::function<void(AnimationEvent&, AnimationState*)>> hooks;
    std::vector<std::string> logs; // every message logged during the test

protected:
    void SetUp() override;
    void TearDown() override;
    // Classes a test's objects need beyond the animation engine's.
    virtual void RegisterExtraClasses() {}

    // A legacy clip holding the transform at path at x and rotation q.
    AnimationClip* MakePoseClip(const char* name, float x, const Quaternionf& rotation, const char* path = "");
    // A legacy clip over [0, length] animating x of the transform at path
    // (with turn also a quarter turn about y over the clip): see
    // NewLegacyTestClip.
    AnimationClip* MakeClip(const char* name, int32_t wrapMode, float length, const char* path = "",
                            bool turn = false);
    void AddEvent(AnimationClip& clip, float time, const char* functionName);

    // A game object with a transform and an Animation playing clips.
    Animation* MakeAnimation(const std::vector<AnimationClip*>& clips, const char* name = "Animated");
    Kelto::GameObject* AddChild(Kelto::GameObject& parent, const char* name);

    // Moves the virtual clock to now + dt and runs one manager pass.
    void Advance(double dt);
    void SetClock(double time);
    double Now() const { return m_Now; }

    float PositionX(Animation& animation);

private:
    TimeManager* m_Time = nullptr;
    double m_Now = 0.0;
};
