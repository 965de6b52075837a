// The clip-pair animation controller and its three layouts over a legacy
// Animation holding numbered clips ("c0", "c1", ...; clip i lasts i + 1 s).
#include "Game/Enemies/Tests/EnemiesTestFixture.h"

#include "Game/Enemies/CharacterAnimatorA.h"
#include "Game/Enemies/CharacterAnimatorB.h"
#include "Game/Enemies/CharacterAnimatorC.h"

#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/Transform.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Testing/AnimationTestSupport.h"

#include <set>

namespace EnemiesTest
{
namespace
{
using Game::CharacterAnimator;
using KeltoEngine::Vector3;

// Wrap mode values as the native states return them. The layout test expects kHold for the clip
// indices listed as held and kLoop for the rest.
constexpr int32_t kLoop = 2;
constexpr int32_t kHold = 8;

// The tests drive the script component and check the result on the raw native Animation, so a
// wrong clip shows even where the script's own fields look right.
class CharacterAnimatorTest : public EnemiesTest
{
protected:
    // start: run a frame, so Start has run.
    template<class Layout>
    Ref<CharacterAnimator> Make(int32_t clipCount, bool start = true)
    {
        // The lengths all differ, so a duration tells which clip was measured: 7 s can only be c6.
        std::vector<::AnimationClip*> clips;
        for (int32_t i = 0; i < clipCount; ++i)
            clips.push_back(NewLegacyTestClip(("c" + std::to_string(i)).c_str(), 0, static_cast<float>(i + 1), "Body"));
        native = NewLegacyTestAnimation("Model", clips);
        Ref<KeltoEngine::Animation> animation = Wrap<KeltoEngine::Animation>(reinterpret_cast<::Object*>(native));
        // The layout joins an object that already carries the Animation with its clips, and is
        // handed out as the base type, so the tests go through the members the three layouts
        // share.
        Ref<CharacterAnimator> animator = animation->get_gameObject()->AddComponent<Layout>();
        if (start)
            Frame(kFrame, {});
        return animator;
    }
    // The clip the last cross-fade went to: the one playing at full target.
    std::string Playing(int32_t clipCount)
    {
        // Joins the names of the playing clips, so a second one shows up as "c2,c3" instead of
        // being missed; the result stays empty when nothing plays.
        std::string playing;
        for (int32_t i = 0; i < clipCount; ++i)
            if (native->IsPlaying("c" + std::to_string(i)))
                playing += (playing.empty() ? "c" : ",c") + std::to_string(i);
        return playing;
    }
    ::Animation* native = nullptr;
};

TEST_F(CharacterAnimatorTest, LayoutsSetTheirPairsAndHeldClips)
{
    const struct
    {
        const char* name;
        int32_t clips;
        std::set<int32_t> held;
        // A pair is named by the index of its first clip, and the facing side, 0 or 1, is added to
        // reach the clip: pair 4 means c4 and c5. Layout A answers 0 for both stun and recover.
        int32_t move, stand, death, stun, recover;
    } kCases[] = {
        {"A", 10, {0, 1, 6, 7, 8, 9}, 4, 2, 8, 0, 0},
        {"B", 16, {0, 1, 8, 9, 4, 5, 10, 11}, 6, 2, 10, 12, 14},
        {"C", 16, {0, 1, 4, 5, 10, 11}, 6, 2, 10, 12, 14},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The clip count singles out layout A; B and C both have 16 clips and are told apart by
        // name.
        Ref<CharacterAnimator> animator = c.clips == 10 ? Make<Game::CharacterAnimatorA>(c.clips)
                                          : std::string(c.name) == "B" ? Make<Game::CharacterAnimatorB>(c.clips)
                                                                       : Make<Game::CharacterAnimatorC>(c.clips);
        EXPECT_EQ(animator->clipNames->get_length(), c.clips);
        EXPECT_EQ(animator->movePair, c.move);
        EXPECT_EQ(animator->standPair, c.stand);
        EXPECT_EQ(animator->deathPair, c.death);
        EXPECT_EQ(animator->GetStunPair(), c.stun);
        EXPECT_EQ(animator->GetRecoverPair(), c.recover);
        for (int32_t i = 0; i < c.clips; ++i)
            EXPECT_EQ(native->GetState("c" + std::to_string(i))->GetWrapMode(), c.held.count(i) ? kHold : kLoop) << i;
        // The component's own mode stays at loop, although some of its states are set to hold.
        EXPECT_EQ(native->GetWrapMode(), kLoop);
        EXPECT_EQ(Playing(c.clips), ""); // stopped until asked
    }
}

// Yaws below 180 give side 1 and those from 180 on give side 0. The lock freezes the side rather
// than the model, which can still turn.
TEST_F(CharacterAnimatorTest, TheSideFollowsTheYawUnlessLocked)
{
    Ref<CharacterAnimator> animator = Make<Game::CharacterAnimatorA>(10);
    const Ref<KeltoEngine::Transform> model = animator->get_transform();
    const struct
    {
        float yaw;
        int32_t side;
    } kCases[] = {{0, 1}, {179.9f, 1}, {180, 0}, {270, 0}};
    for (const auto& c : kCases)
    {
        model->set_eulerAngles(Vector3(0, c.yaw, 0));
        EXPECT_EQ(animator->GetFacingSide(), c.side) << c.yaw;
    }
    model->set_eulerAngles(Vector3(0, 90, 0));
    EXPECT_EQ(animator->GetFacingSide(), 1);
    animator->SetFacingLocked(true);
    model->set_eulerAngles(Vector3(0, 270, 0));
    EXPECT_EQ(animator->GetFacingSide(), 1);
    // Unlocking needs no new turn: the yaw of 270 set during the lock counts at once.
    animator->SetFacingLocked(false);
    EXPECT_EQ(animator->GetFacingSide(), 0);
}

TEST_F(CharacterAnimatorTest, MovesStandsAndDiesOnTheirPairs)
{
    Ref<CharacterAnimator> animator = Make<Game::CharacterAnimatorA>(10);
    const Ref<KeltoEngine::Transform> model = animator->get_transform();
    const struct
    {
        float yaw, speed;
        const char* clip;
        // Speed 1 still stands on pair 2, while 1.01 already moves on pair 4. With side 1 at yaw
        // 90 that gives 2 + 1 = c3 and 4 + 1 = c5; at yaw 270 the side is 0, giving c2 and c4.
        int32_t pair;
    } kCases[] = {{90, 1.0f, "c3", 2}, {90, 1.01f, "c5", 4}, {270, 0, "c2", 2}, {270, 4, "c4", 4}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.clip);
        model->set_eulerAngles(Vector3(0, c.yaw, 0));
        animator->PlayMove(c.speed);
        EXPECT_TRUE(native->IsPlaying(c.clip));
        EXPECT_EQ(animator->GetLastPair(), c.pair);
    }
    // Durations and deaths leave lastPair alone.
    EXPECT_EQ(animator->GetClipDuration(6), 7.0f); // yaw 270: side 0
    EXPECT_EQ(animator->GetLastPair(), 4);
    std::set<std::string> deaths;
    // Forty deaths at alternating yaws must yield both clips of pair 8 and no other. The set
    // doesn't record which yaw gave which clip.
    for (int i = 0; i < 40; ++i)
    {
        model->set_eulerAngles(Vector3(0, i % 2 ? 90.0f : 270.0f, 0));
        animator->PlayDeath(0.1f);
        deaths.insert(native->GetClip()->GetName());
    }
    EXPECT_EQ(deaths, (std::set<std::string>{"c8", "c9"}));
    EXPECT_EQ(animator->GetLastPair(), 4);
    // A pair past the clips raises the script array's bounds error.
    model->set_eulerAngles(Vector3(0, 270, 0));
    // With side 0 the index stays 9, the last of the ten names; with side 1 it becomes 10 and
    // raises the error.
    EXPECT_EQ(RaisedName([&] { animator->GetClipName(9); }), "");
    model->set_eulerAngles(Vector3(0, 90, 0));
    EXPECT_EQ(RaisedName([&] { animator->GetClipName(9); }), "System.IndexOutOfRangeException");
}

TEST_F(CharacterAnimatorTest, TheDefaultClipRunsForItsLengthAfterTheDelay)
{
    Ref<CharacterAnimator> animator = Make<Game::CharacterAnimatorA>(10);
    animator->PlayDeath();
    const std::string clip = native->GetClip()->GetName();
    // PlayDeath may have taken either clip of its pair, so the length follows from the name read
    // back: c8 lasts 9 s and c9 lasts 10 s.
    const float length = clip == "c8" ? 9.0f : 10.0f;
    ::AnimationState* state = native->GetState(clip);
    const struct
    {
        const char* name;
        // time is put into the state before the call and timeAfter is read from it afterwards. Up
        // to the delay the call rewinds the clip to 0; later it leaves the time alone. At its full
        // length the clip counts as finished, unless an extra is given: for c8, 9 is still below 9
        // + 0.5.
        float time, elapsed, delay, extra;
        bool running;
        float timeAfter;
    } kCases[] = {
        // elapsed equal to the delay still holds the first frame.
        {"at the delay", 3, 2, 2, 0, true, 0},
        {"past the delay", 3, 2.01f, 2, 0, true, 3},
        {"at its end", length, 5, 2, 0, false, length},
        {"inside the extra", length, 5, 2, 0.5f, true, length},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        state->SetTime(c.time);
        // Rows with no extra leave the argument out, so the default value is exercised too.
        const bool running = c.extra == 0 ? animator->IsClipRunningAfter(c.elapsed, c.delay)
                                          : animator->IsClipRunningAfter(c.elapsed, c.delay, c.extra);
        EXPECT_EQ(running, c.running);
        EXPECT_EQ(static_cast<float>(state->GetTime()), c.timeAfter);
    }
}
// An enemy shot dead in the frame it appeared asks for its death before
// its animator's Start: the clip must still play out, or the body that
// waits for its end is never removed.
TEST_F(CharacterAnimatorTest, ADeathAskedBeforeStartPlaysToItsEnd)
{
    Ref<CharacterAnimator> animator = Make<Game::CharacterAnimatorA>(10, false);
    animator->PlayDeath(0.3f);
    const std::string clip = native->GetClip()->GetName();
    Frame(kFrame, {}); // Start
    // Start otherwise leaves the model with nothing playing, as the layout test expects; a death
    // asked for earlier has to survive it.
    EXPECT_TRUE(native->IsPlaying(clip));
    const float length = clip == "c8" ? 9.0f : 10.0f;
    float elapsed = kFrame;
    bool running = true;
    // The frame limit covers the clip plus 2 s, so a clip that never ends fails the test instead
    // of hanging it.
    for (int frame = 0; running && frame < static_cast<int>((length + 2) / kFrame); ++frame)
    {
        Frame(kFrame, {});
        // The clips are advanced by this explicit call; without it the state's time would stand
        // still and the loop would run to its limit.
        GetAnimationManager()->Update();
        elapsed += kFrame;
        running = animator->IsClipRunningAfter(elapsed, 0.3f, 0.5f);
    }
    EXPECT_FALSE(running) << clip << " still running after " << elapsed << " s";
    // Rules out a clip reported as finished too early, which would also have ended the loop.
    EXPECT_GT(elapsed, length);
}
} // namespace
} // namespace EnemiesTest
