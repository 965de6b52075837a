// The tutorial tap prompts on the virtual clock: arming, the tap (touches;
// the X key in the editor only), the blinking prompt, the fade on scaled
// time and one controller call per tap.
#include "Game/Effects/Tests/EffectsTestFixture.h"

#include "Game/Effects/TutorialEndPrompt.h"
#include "Game/Effects/TutorialStepPrompt.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Color.h"

namespace EffectsTest
{
namespace
{
using Game::TutorialEndPrompt;
using Game::TutorialStepPrompt;
using KeltoEngine::Color;
using KeltoEngine::GameObject;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;
using KeltoEngine::Vector3;
using ToolkitTest::FingerEvent;

// Drives two tap prompts through touches, keys and clock steps, and counts the calls that reach a
// recording battle controller. Setup places that controller on a child of the tagged player, and
// the prompt component sits on a separate holder. A prompt first has to arm by a timer, then a tap
// dismisses it and starts a fade of its panels, and the end of the fade makes one call: finish for
// the end prompt, advance for the step prompt. The fade runs on scaled time, so teardown puts the
// scale back to 1.
class TutorialPromptTest : public EffectsTest
{
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        Ref<GameObject> player = NewObject("player", Vector3(0, 0, 0), {});
        TagAsPlayer(player);
        Ref<GameObject> rig = NewObject("rig", Vector3(0, 0, 0), {});
        rig->get_transform()->SetParent(player->get_transform());
        battle = rig->AddComponent<RecordingBattle>();
        // The holder starts away from the origin so that the move to the centre can be seen.
        holder = NewObject("prompt", Vector3(3, 3, 3), {});
    }
    void TearDown() override
    {
        KeltoEngine::Time::set_timeScale(1);
        EffectsTest::TearDown();
    }
    Ref<GUITexture> Panel(const char* name, float alpha)
    {
        Ref<GUITexture> texture = MakeTexture(name, Rect(0, 0, 100, 100));
        // Three different colour parts let a test notice a fade that touches more than alpha.
        texture->set_color(Color(0.25f, 0.5f, 0.75f, alpha));
        return texture;
    }
    Ref<TutorialEndPrompt> EndPrompt()
    {
        Ref<TutorialEndPrompt> prompt = holder->AddComponent<TutorialEndPrompt>();
        prompt->panelA = Panel("panel a", 1.0f);
        prompt->panelB = Panel("panel b", 0.5f);
        return prompt;
    }
    // Takes two frames of the given length, one with the finger down and one with it lifted; the
    // closing NextFrame moves the input on so the lifted touch is not seen again.
    void Tap(float dt)
    {
        TouchFrame({{0, kBegan, 50, 50}});
        Frame(dt, {holder});
        TouchFrame({{0, kEnded, 50, 50}});
        Frame(dt, {holder});
        NextFrame();
    }
    Ref<RecordingBattle> battle;
    Ref<GameObject> holder;
};

TEST_F(TutorialPromptTest, StartFindsThePlayersControllerAndCentresTheObject)
{
    Ref<TutorialEndPrompt> prompt = EndPrompt();
    Frame(kFrame, {});
    EXPECT_EQ(prompt->battle, battle) << "found in the player's descendants";
    EXPECT_EQ(Show(holder->get_transform()->get_position()), "(0.00, 0.00, 0.00)");
}

TEST_F(TutorialPromptTest, ATouchCountsOnlyOnceArmed)
{
    Ref<TutorialEndPrompt> prompt = EndPrompt();
    Frame(kFrame, {});
    // The tap covers 2 x 0.1 s, which is short of the 0.5 s needed to arm. It is dropped and not
    // remembered: the five frames after it arm the prompt without dismissing it.
    Tap(0.1f);
    EXPECT_FALSE(prompt->armed);
    EXPECT_FALSE(prompt->dismissed) << "a touch before 0.5 s is ignored";
    for (int frame = 0; frame < 5; ++frame)
        Frame(0.1f, {holder});
    ASSERT_TRUE(prompt->armed);
    EXPECT_FALSE(prompt->dismissed);
    TouchFrame({{0, kBegan, 50, 50}});
    Frame(0.02f, {holder});
    EXPECT_TRUE(prompt->dismissed);
}

TEST_F(TutorialPromptTest, ATouchHeldFromTheStartIsTakenWhenItArms)
{
    Ref<TutorialEndPrompt> prompt = EndPrompt();
    TouchFrame({{0, kBegan, 50, 50}});
    Frame(kFrame, {});
    // The finger is never lifted, so the prompt reacts to a touch that is down and does not need a
    // new one. Eight frames of 0.125 s allow 1 s for arming, and the loop ends at the frame where
    // it happens.
    for (int frame = 0; frame < 8 && !prompt->armed; ++frame)
    {
        EXPECT_FALSE(prompt->dismissed);
        Frame(0.125f, {holder});
    }
    ASSERT_TRUE(prompt->armed);
    EXPECT_TRUE(prompt->dismissed) << "in the frame it arms";
}

TEST_F(TutorialPromptTest, TheXKeyDismissesOnlyOnTheEditorPlatform)
{
    // The key works on platforms 0 and 7 and is ignored on 8, though the prompt arms on all three.
    for (int32_t platform : {8, 0, 7})
    {
        SCOPED_TRACE(platform);
        SetPlatform(platform);
        Ref<TutorialEndPrompt> prompt = EndPrompt();
        for (int frame = 0; frame < 6; ++frame)
            Frame(0.1f, {holder});
        ASSERT_TRUE(prompt->armed);
        Key("x", true);
        Frame(0.02f, {holder});
        Key("x", false);
        Frame(0.02f, {holder});
        EXPECT_EQ(bool(prompt->dismissed), platform != 8);
        // The holder is shared by the three passes, so the old prompt has to go before the next
        // one is added, or both would answer the same key.
        KeltoEngine::Object::Destroy(prompt);
        Frame(0.02f, {});
    }
}

TEST_F(TutorialPromptTest, TheTapFadesThePanelThenFinishesTheTutorialOnce)
{
    Ref<TutorialEndPrompt> prompt = EndPrompt();
    for (int frame = 0; frame < 6; ++frame)
        Frame(0.1f, {holder});
    TouchFrame({{0, kBegan, 50, 50}});
    Frame(0.02f, {holder});
    // Both panels are at 0.25 when the fade begins, and one frame is 0.02 / 0.5 = 4 % of it. Panel
    // a heads for 0 and reaches 0.25 x 0.96 = 0.24; panel b heads for 0.125 and reaches 0.25 -
    // 0.125 x 0.04 = 0.245.
    EXPECT_NEAR(prompt->panelA->get_color().a, 0.24f, 1e-5f) << "the first texture jumps to about 0.25";
    EXPECT_NEAR(prompt->panelB->get_color().a, 0.245f, 1e-5f);
    TouchFrame({{0, kEnded, 50, 50}});
    NextFrame();
    float finishedAfter = -1;
    // The loop goes on for 2 s, long after the fade, so a second finish call would be counted.
    for (int frame = 1; frame <= 100; ++frame)
    {
        Frame(0.02f, {holder});
        // One is added because the frame that took the tap was already the first 0.02 s of the
        // fade.
        if (finishedAfter < 0 && battle->finishCalls > 0)
            finishedAfter = 0.02f * float(frame + 1);
    }
    EXPECT_NEAR(finishedAfter, 0.5f + 0.02f, 0.021f) << "the fade lasts 0.5 s, the call at its next resume";
    EXPECT_EQ(battle->finishCalls, 1) << "one call per tap";
    EXPECT_EQ(battle->advanceCalls, 0);
    EXPECT_NEAR(prompt->panelA->get_color().a, 0.0f, 1e-5f);
    EXPECT_NEAR(prompt->panelB->get_color().a, 0.125f, 1e-5f) << "the last texture keeps a quarter of its start";
    const Color kept = prompt->panelB->get_color();
    EXPECT_EQ((std::vector<float>{kept.r, kept.g, kept.b}), (std::vector<float>{0.25f, 0.5f, 0.75f}));
}

TEST_F(TutorialPromptTest, AtTimeScaleZeroTheFadeNeverEnds)
{
    Ref<TutorialEndPrompt> prompt = EndPrompt();
    for (int frame = 0; frame < 6; ++frame)
        Frame(0.1f, {holder});
    // The scale drops to 0 only after arming. The tap is still taken, but the fade stays at its
    // first value of 0.25 through 4 s of real time, so the controller is not called.
    KeltoEngine::Time::set_timeScale(0);
    TouchFrame({{0, kBegan, 50, 50}});
    Frame(0.02f, {holder});
    ASSERT_TRUE(prompt->dismissed);
    for (int frame = 0; frame < 200; ++frame)
        Frame(0.02f, {holder});
    EXPECT_EQ(battle->finishCalls, 0);
    EXPECT_EQ(prompt->panelA->get_color().a, 0.25f);
}

TEST_F(TutorialPromptTest, TheStepPromptBlinksThroughTheTapAndAdvancesOnce)
{
    Ref<TutorialStepPrompt> step = holder->AddComponent<TutorialStepPrompt>();
    step->panelA = Panel("panel a", 1.0f);
    step->prompt = Panel("prompt", 1.0f);
    step->panelC = Panel("panel c", 0.5f);
    // The blink switches the prompt texture's object and not the holder, so the component keeps
    // running while the prompt is hidden.
    Ref<GameObject> blinking = step->prompt->get_gameObject();
    Frame(kFrame, {});
    EXPECT_EQ(step->battle, battle);
    // Frames of 0.125 s: the timer passes 0.5 s in every fifth.
    std::string shown;
    // Four frames make exactly 0.5 s, which is not yet past the limit, so the fifth flips the
    // prompt. The timer then restarts from 0; carrying over the spare 0.125 s would bring the next
    // flip in frame 9 and not 10.
    for (int frame = 1; frame <= 20; ++frame)
    {
        // The prompt has been armed since frame 5. A tap in frame 12 leaves the 0.5 s fade, four
        // frames long, time to finish before frame 20.
        if (frame == 12)
            TouchFrame({{0, kBegan, 50, 50}});
        if (frame == 13)
        {
            TouchFrame({{0, kEnded, 50, 50}});
            NextFrame();
        }
        Frame(0.125f, {holder});
        shown += blinking->get_active() ? '1' : '0';
    }
    EXPECT_EQ(shown, "11110000011111000001") << "on and off at each arming tick, also after the tap";
    EXPECT_TRUE(step->dismissed);
    EXPECT_EQ(battle->advanceCalls, 1);
    EXPECT_EQ(battle->finishCalls, 0);
    EXPECT_NEAR(step->prompt->get_color().a, 0.0f, 1e-5f);
    EXPECT_NEAR(step->panelC->get_color().a, 0.125f, 1e-5f);
}
} // namespace
} // namespace EffectsTest
