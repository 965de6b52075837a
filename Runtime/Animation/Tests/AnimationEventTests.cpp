// Animation events as a state advances: per wrap mode, across loop ends and
// ping-pong turns, and with handlers that move or turn their state.
#include "Runtime/Animation/Tests/LegacyAnimationTestFixture.h"

#include "Runtime/Objects/GameObjectUtility.h"

#include <cmath>

namespace
{
using Hook = std::function<void(LegacyAnimationTest&, AnimationState&)>;

struct EventRow
{
    const char* what;
    int32_t wrapMode;
    std::vector<std::pair<float, const char*>> events;
    double step;
    double duration;
    std::vector<const char*> expected;
    const char* hookedEvent; // null: no handler
    Hook hook;
};

class AnimationEventTest : public LegacyAnimationTest
{
protected:
    void Run(const EventRow& row)
    {
        AnimationClip* clip = MakeClip("clip", row.wrapMode, 1.0f);
        for (const auto& event : row.events)
            AddEvent(*clip, event.first, event.second);
        Animation& animation = *MakeAnimation({clip}, row.what);
        hooks.clear();
        fired.clear();
        int calls = 0;
        if (row.hookedEvent)
            hooks[row.hookedEvent] = [&](AnimationEvent&, AnimationState* state) {
                if (calls++ == 0)
                    row.hook(*this, *state);
            };
        animation.Play("clip", Animation::kStopLayer);
        const double end = Now() + row.duration;
        while (Now() < end - 1e-9)
            Advance(row.step);
        std::vector<std::string> names;
        for (const FiredEvent& event : fired)
            names.push_back(event.name);
        EXPECT_EQ(names, std::vector<std::string>(row.expected.begin(), row.expected.end())) << row.what;
        hooks.clear();
        Kelto::DestroyGameObjectHierarchy(*animation.GetGameObjectPtr());
    }
};

TEST_F(AnimationEventTest, FireOncePerPassPerWrapMode)
{
    const EventRow rows[] = {
        {"loop fires once per second, also when an update crosses the end",
         kWrapLoop, {{0.5f, "half"}}, 0.75, 3.0, {"half", "half", "half"}, nullptr, {}},
        {"an event at 0 fires at the start and once per wrap",
         kWrapLoop, {{0.0f, "start"}}, 0.25, 2.0, {"start", "start", "start"}, nullptr, {}},
        {"ping-pong fires an event at its end once per turn",
         kWrapPingPong, {{0.5f, "mid"}, {1.0f, "end"}}, 0.25, 4.0,
         {"mid", "end", "mid", "mid", "end", "mid"}, nullptr, {}},
        {"once fires up to its end and stops",
         kWrapOnce, {{0.25f, "a"}, {1.0f, "last"}}, 0.375, 3.0, {"a", "last"}, nullptr, {}},
    };
    for (const EventRow& row : rows)
        Run(row);
}

// The player's clock counts whole nanoseconds, so its thirtieths of a second
// alternate between two float steps: the state's float wrapped time can
// reach a loop's end a frame before its double time does. Started at every
// phase of the clock, a loop still fires its event once a pass.
TEST_F(AnimationEventTest, LoopFiresOncePerPassOnAWholeNanosecondClock)
{
    const auto frameTime = [](int frame) { return double(std::llround(frame * 1e9 / 30.0)) * 1e-9 + 0.0366666665; };
    for (int first = 0; first < 30; ++first)
    {
        SetClock(frameTime(first));
        AnimationClip* clip = MakeClip("clip", kWrapLoop, 1.0f);
        AddEvent(*clip, 0.5f, "half");
        Animation& animation = *MakeAnimation({clip}, "nanosecond clock");
        fired.clear();
        animation.Play("clip", Animation::kStopLayer);
        for (int frame = first + 1; frame <= first + 150; ++frame)
        {
            SetClock(frameTime(frame));
            GetAnimationManager()->Update();
        }
        EXPECT_EQ(fired.size(), 5u) << "starting at frame " << first;
        Kelto::DestroyGameObjectHierarchy(*animation.GetGameObjectPtr());
    }
}

TEST_F(AnimationEventTest, HandlersThatMoveOrTurnTheirState)
{
    const EventRow rows[] = {
        {"setting the time stops this update's events; the next seeks from there",
         kWrapLoop, {{0.25f, "a"}, {0.5f, "b"}}, 0.625, 1.875, {"a", "a", "b"}, "a",
         [](LegacyAnimationTest&, AnimationState& state) { state.SetTime(0.75); }},
        {"speed -1 turns at the event; earlier events fire on the way back",
         kWrapLoop, {{0.25f, "a"}, {0.5f, "b"}}, 0.375, 1.875, {"a", "b", "a", "b"}, "b",
         [](LegacyAnimationTest&, AnimationState& state) { state.SetSpeed(-1.0f); }},
    };
    for (const EventRow& row : rows)
        Run(row);
}
} // namespace
