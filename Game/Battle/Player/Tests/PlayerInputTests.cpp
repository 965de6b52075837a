// The player controller's frame update on the virtual clock with injected
// touches, keys and stick: the fire finger, the HUD buttons, drag and
// touch-pad aiming with the edge point, the hint's blink, the tutorial's aim
// distance, the swipe factor, the editor mouse, the charge animation and the
// message time; then the edge point's geometry and the button actions'
// tutorial gates.
#include "Game/Battle/Player/Tests/PlayerTestFixture.h"

#include "Game/State/GameState.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include <cmath>

namespace PlayerTest
{
namespace
{
using Game::GameState;
using Game::KeyInputController;
using Game::PlayerController;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;


// Touch phases, as the second field of each touch handed to Step. A finger stays down through
// later steps that don't name it, until a kEnded is sent.
constexpr int32_t kBegan = 0, kMoved = 1, kStationary = 2, kEnded = 3;

// Points of the rig's HUD on the phone screen.
constexpr float kFireX = 960, kFireY = 100;
// Pressed with rounds left this records "Fire 4"; with none it brings up the message instead.
constexpr float kSpecialX = 1040, kSpecialY = 440;
constexpr float kReloadX = 800, kReloadY = 80;

// Each test sets up settings and keys, builds a player with Rig, feeds frames through Step, then
// reads the player's fields, the aim and the shared record of actions. Settings that the player
// reads while it is built, such as the control mode, must be written before Rig.
class PlayerInputTest : public PlayerTest
{
protected:
    // Builds and starts a player whose actions are recorded by name in Calls. Tests call it again
    // in a loop to get a fresh player, so finger ids, timers and the tutorial distance don't carry
    // over from one case to the next.
    Ref<PlayerController> Rig(RigOptions options = {})
    {
        options.recordActions = true;
        Ref<PlayerController> player = Build(options);
        Begin();
        // The record is static and outlives the player. Without clearing it, whatever start-up or
        // an earlier rig recorded would be counted as the work of the frames that follow.
        PlayerTestClasses::Calls().clear();
        return player;
    }
    // Mode 0 is aiming by drag, mode 1 by touch pad. The level goes into slots 4 and 7 alike, so a
    // test needn't care which of them is read. The level also takes effect on a player that is
    // already running, as the swipe factor's test shows.
    static void Smoothing(int32_t mode, int32_t level)
    {
        Ref<Array<int32_t>> settings = GameState::Statics().settings;
        settings[0] = mode;
        settings[4] = level;
        settings[7] = level;
    }
    // The aim is read back from the weapon picture on the screen and not from a field of the
    // controller, so the tests see what the player sees.
    Vector2 Aim() const { return AimOf(m_Player->currentWeaponImage); }
    static std::vector<std::string>& Calls() { return PlayerTestClasses::Calls(); }
    // Compares whole strings: an action recorded with another number or name isn't counted.
    static size_t Count(const std::string& call)
    {
        return static_cast<size_t>(std::count(Calls().begin(), Calls().end(), call));
    }
    // Puts a key controller into the game's static state, where the player finds it. It isn't tied
    // to a player, so one made before a loop serves every rig built in it.
    Ref<KeyInputController> Keys()
    {
        Ref<KeyInputController> keys = NewObject("Keys", {}, {})->AddComponent<KeyInputController>();
        GameState::Statics().keyInput = keys;
        GameState::Statics().keyInputEnabled = true;
        return keys;
    }
};

TEST_F(PlayerInputTest, OnlyTheFirstTwoTouchesAreLookedAt)
{
    Rig();
    // The third finger is the only one on the fire button, so a shot could come only from looking
    // at it.
    Step({{0, kBegan, 200, 300}, {1, kBegan, 300, 300}, {2, kBegan, kFireX, kFireY}});
    // A second frame with all three held shows that the third finger isn't picked up late either.
    Step({{0, kStationary, 200, 300}, {1, kStationary, 300, 300}, {2, kStationary, kFireX, kFireY}});
    EXPECT_EQ(m_Player->fireTouchId, -1);
    EXPECT_NE(m_Player->aimTouchId, -1);
    EXPECT_EQ(Count("Fire 2"), 0u) << "the third finger's press does nothing";
}

TEST_F(PlayerInputTest, TheFireFingerFiresOncePerPressOrEveryHeldFrame)
{
    // Both passes send the same four frames; only autoFire differs.
    for (const bool automatic : {false, true})
    {
        SCOPED_TRACE(automatic ? "automatic" : "single shots");
        Rig();
        m_Player->autoFire = automatic;
        Step({{4, kBegan, kFireX, kFireY}});
        EXPECT_NE(m_Player->fireTouchId, -1);
        EXPECT_TRUE(m_Player->hudButtons[0]->get_color() == Game::GuiPalette::Statics().tint3);
        // No event in these two frames: the finger is still down and must count as held.
        Step({});
        Step({});
        Step({{4, kEnded, kFireX, kFireY}});
        EXPECT_EQ(m_Player->fireTouchId, -1);
        EXPECT_TRUE(m_Player->hudButtons[0]->get_color() == Game::GuiPalette::Statics().tint0);
        // Automatic fire gives one shot in each of the four frames: the press, two held ones and
        // the one with the end. Single shots fire on the press alone.
        EXPECT_EQ(Count("Fire 2"), automatic ? 4u : 1u);
        // (568, 320) is the middle of the 1136 x 640 screen, where the aim starts.
        EXPECT_TRUE(Same(Aim(), Vector2(568, 320))) << "the fire finger never aims";
    }
}

TEST_F(PlayerInputTest, AFingerSlidingOntoTheFireButtonNeverTakesIt)
{
    Rig();
    // The finger starts on free screen, so it is already the aiming finger when it reaches the
    // button. The fire button takes a finger only on its began phase.
    Step({{1, kBegan, 600, 300}});
    Step({{1, kMoved, 900, 120}});
    Step({{1, kMoved, kFireX, kFireY}});
    EXPECT_EQ(m_Player->fireTouchId, -1);
    EXPECT_EQ(Count("Fire 2"), 0u);
    EXPECT_NE(m_Player->aimTouchId, -1) << "it aims instead";
}

TEST_F(PlayerInputTest, DragAimingTakesTheFirstFreeTouchAndMovesByTheScaledDrag)
{
    // Mode 0 with level 0: the drag is scaled by the sensitivity alone, which makes the expected
    // numbers below exact.
    Smoothing(0, 0);
    Rig();
    // Read before any finger is down, to show that taking a finger doesn't move the aim by itself.
    // Pad aiming differs: there the began phase already aims.
    const Vector2 first = Aim();
    // A finger first seen after its start is taken as it is; held still it
    // only updates its position.
    Step({{3, kStationary, 300, 300}});
    EXPECT_NE(m_Player->aimTouchId, -1);
    Step({{3, kStationary, 300, 300}});
    EXPECT_TRUE(Same(Aim(), first));
    // The drag is measured from here, so the next move of (10, -4) is the whole distance that gets
    // scaled.
    EXPECT_TRUE(Same(m_Player->dragStart, Vector2(300, 300)));
    Step({{3, kMoved, 310, 296}});
    // 2.1 at 50 % on the phone; no smoothing: the swipe factor is 1.
    EXPECT_EQ(Point(Aim() - first), "(21.00, -8.40)");
    // The delta is used up in the frame that applied it. Were it kept, a resting finger would go
    // on moving the aim.
    EXPECT_TRUE(Same(m_Player->dragDelta, Vector2(0, 0)));
    Step({{3, kEnded, 310, 296}});
    EXPECT_EQ(m_Player->aimTouchId, -1);
}

TEST_F(PlayerInputTest, PadSmoothingHoldsSmallMovesButAlwaysAimsOnBegan)
{
    Smoothing(1, 2);
    Rig();
    ASSERT_EQ(m_Player->controlMode, 1);
    // Taken from the player, so the expected points follow its own sensitivity. The pad maps a
    // position straight to a point on the screen: position times scale, not a sum of moves.
    const float scale = m_Player->aimSensitivity;
    struct Row
    {
        // aims tells whether the row's touch must move the aim to its scaled position; otherwise
        // the aim must stay exactly where the row before left it.
        int32_t phase;
        float x, y;
        bool aims;
    };
    // The dead zone is 2 x 0.75: accumulated moves up to 1.5 pixels wait.
    const Row rows[] = {
        {kBegan, 100, 100, true},
        {kMoved, 100.5f, 100.5f, false},
        {kMoved, 101, 101, false},
        {kMoved, 101.5f, 101, true},
        {kMoved, 102, 101, false},
    };
    // The rows are steps of one gesture by one finger, so their order matters. At (101, 101) the
    // finger is about 1.41 from the start and waits; at (101.5, 101) it is about 1.80 away and
    // aims. That starts the count again, so the last half pixel waits.
    Vector2 last = Aim();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.x << ", " << row.y);
        Step({{0, row.phase, row.x, row.y}});
        if (row.aims)
            EXPECT_EQ(Point(Aim()), Point(Vector2(row.x, row.y) * scale));
        else
            EXPECT_TRUE(Same(Aim(), last));
        // Updated after held rows too, so each row is compared with the one just before it.
        last = Aim();
    }
}

TEST_F(PlayerInputTest, AFingerOutsideThePadSteersThroughTheEdgeAndShowsTheHint)
{
    Smoothing(1, 0);
    Rig();
    // The opening blink switches the same guide on and off. With it stopped, the guide shows only
    // what the finger's position does.
    m_Player->guideBlinking = false;
    const Rect pad = m_Player->sensitivityGuide->get_pixelInset();
    const float scale = m_Player->aimSensitivity;
    // Starts in the middle of the pad, where the aim is direct and the hint stays hidden.
    Step({{0, kBegan, pad.get_width() / 2, pad.get_height() / 2}});
    EXPECT_FALSE(m_Player->sensitivityGuide->get_enabled());
    // Above and right of the pad: where the line from its centre crosses the
    // top edge, 0.1 inside.
    const Vector2 centre(pad.get_width() / 2, pad.get_height() / 2);
    // The line must leave the pad through its top for the sums below to hold. It has moved less
    // than 100 to the right by then, so the pad's half width has to be larger than that part.
    const Vector2 finger(centre.x + 100, pad.get_height() + 100);
    Step({{0, kMoved, finger.x, finger.y}});
    // The share of the way from the centre to the finger at which the top is reached. With a pad
    // 200 high, the centre is at 100 and the finger at 300, so along is 0.5 and the crossing lies
    // 50 right of the centre.
    const float along = (pad.get_height() - centre.y) / (finger.y - centre.y);
    // Only the coordinate across the crossed edge is pulled in by 0.1; x stays that of the
    // crossing.
    const Vector2 edge(centre.x + along * (finger.x - centre.x), pad.get_height() - 0.1f);
    EXPECT_NEAR(Aim().x, edge.x * scale, 1e-2f);
    EXPECT_NEAR(Aim().y, edge.y * scale, 1e-2f);
    EXPECT_TRUE(m_Player->sensitivityGuide->get_enabled()) << "the hint shows outside";
    // The same finger comes back without lifting: aiming is direct again at once.
    Step({{0, kMoved, 20, 20}});
    EXPECT_EQ(Point(Aim()), Point(Vector2(20, 20) * scale));
    EXPECT_FALSE(m_Player->sensitivityGuide->get_enabled()) << "and hides inside";
}

TEST_F(PlayerInputTest, TheHintBlinksOverItsFirstThreeSeconds)
{
    Smoothing(1, 0);
    Rig();
    std::vector<float> toggles;
    bool shown = m_Player->sensitivityGuide->get_enabled();
    // 32 frames of 0.125 s make 4 s, long enough to catch a toggle that came after the blinking
    // should be over.
    for (int32_t frame = 1; frame <= 32; ++frame)
    {
        Step({}, 0.125f);
        // Only changes are noted, so the list gives the times at which the guide switched,
        // whichever state it began in.
        if (m_Player->sensitivityGuide->get_enabled() != shown)
        {
            shown = !shown;
            // 0.125 and its multiples are exact in binary, so the times can be compared with ==
            // below.
            toggles.push_back(0.125f * static_cast<float>(frame));
        }
    }
    // Every 0.375 s (the first frame past 0.3) until more than 3 s have
    // been counted, then hidden for good.
    EXPECT_EQ(toggles, (std::vector<float>{0.375f, 0.75f, 1.125f, 1.5f, 1.875f, 2.25f, 2.625f, 3.0f, 3.375f}));
    EXPECT_FALSE(m_Player->guideBlinking);
    // Nine toggles are an odd number: the guide began visible and ends hidden.
    EXPECT_FALSE(shown);
}

TEST_F(PlayerInputTest, TheTutorialAimDistanceKeepsGrowingAfterItAdvances)
{
    Rig();
    // The step is set by hand, as the aim distance is added up only in step 4.
    TutorialStep() = 4;
    Step({{0, kBegan, 100, 100}});
    // 200 pixels so far, still short of 300.
    Step({{0, kMoved, 300, 100}});
    EXPECT_EQ(TutorialStep(), 4);
    // Another 150 make 350. The frame that passes the limit adds its whole move before the step
    // goes on, so the distance ends at 350 and not at 300.
    Step({{0, kMoved, 450, 100}});
    EXPECT_EQ(TutorialStep(), 5) << "past 300 pixels by touch";
    EXPECT_FLOAT_EQ(m_Player->tutorialAimDistance, 350.0f) << "not reset";

    Ref<KeyInputController> keys = Keys();
    // A new player starts again from distance 0; with the 350 left over, the first key frame would
    // already pass the limit.
    Rig();
    TutorialStep() = 4;
    keys->SetButtonMask(KeyInputController::Right);
    // Only the right key is down, so just the x part counts: 60 after one frame, 120 after two.
    // With y added, the sum would differ from the 120 checked at the end.
    keys->SetKeyAimDelta(Vector2(60, 60));
    Step({});
    EXPECT_EQ(TutorialStep(), 4);
    Step({});
    EXPECT_EQ(TutorialStep(), 5) << "past 100 pixels by keys";
    // The key is still held and the aim still moves, but the step is now 5 and nothing is added.
    Step({});
    EXPECT_FLOAT_EQ(m_Player->tutorialAimDistance, 120.0f) << "only step 4 counts";
}

TEST_F(PlayerInputTest, TheSwipeFactorOfANewTouchIsMeasuredAgainstAResetSample)
{
    Smoothing(0, 2);
    Rig();
    Step({{0, kBegan, 500, 300}});
    // Read before the next Step moves the clock on: the touch's own sample was taken at this time.
    const float now = KeltoEngine::Time::get_realtimeSinceStartup();
    // The only older sample is a reset one: (screen width, height) at 0.
    const Vector2 v = (Vector2(500, 300) - Vector2(1136, 640)) * 0.05f / now;
    // Speeds from 2 to 10 map to the range from the level's factor to 1. A speed of 6 gives (6 -
    // 2) / 8 = 0.5, half way between the two.
    const float expected = KeltoEngine::Mathf::Lerp(m_Player->swipeFactorByLevel[2], 1.0f,
                                                    (v.get_magnitude() - 2.0f) / (10.0f - 2.0f));
    EXPECT_NEAR(m_Player->GetSwipeFactor(), expected, 1e-5f);

    // A fast swipe over the window gets the full factor, a slow one the level's.
    for (int32_t i = 0; i < 3; ++i)
        Step({{0, kMoved, 500 + 40.0f * static_cast<float>(i + 1), 300}}, 0.03f);
    // 40 pixels in 0.03 s are 40 / 0.03 * 0.05, about 66.7 in the unit of the speed above and far
    // past 10.
    EXPECT_FLOAT_EQ(m_Player->GetSwipeFactor(), 1.0f);
    // Goes on from x = 620, where the fast swipe ended, so there is no jump between the two. 0.1
    // pixel a frame is a speed of about 0.17, below 2. Several frames are needed for the fast
    // samples to stop counting.
    for (int32_t i = 0; i < 5; ++i)
        Step({{0, kMoved, 620 + 0.1f * static_cast<float>(i + 1), 300}}, 0.03f);
    EXPECT_FLOAT_EQ(m_Player->GetSwipeFactor(), m_Player->swipeFactorByLevel[2]);
    // No new rig: the level is looked up at each call, so a change in the settings acts at once.
    Smoothing(0, 0);
    EXPECT_FLOAT_EQ(m_Player->GetSwipeFactor(), 1.0f) << "no smoothing";
    Smoothing(0, 7);
    EXPECT_EQ(PlayerController::GetAimSmoothingLevel(), 0) << "a level beyond the factors counts as none";
}

TEST_F(PlayerInputTest, TheEditorMouseAimsOnlyOnTheScreenWhileKeysStillAct)
{
    // With platform 7 the mouse pointer aims; with 8, further down, it is ignored.
    SetPlatform(7);
    Ref<KeyInputController> keys = Keys();
    Rig();
    // x = 1200 lies past the screen's width of 1136.
    Pointer(1200, 300);
    keys->SetButtonMask(KeyInputController::ActionA);
    Step({});
    EXPECT_TRUE(Same(Aim(), Vector2(568, 320))) << "right of the screen";
    // The pointer being off the screen stops only the aiming; the fire key in the same frame still
    // counts.
    EXPECT_EQ(Count("Fire 2"), 1u);
    Pointer(400, 200);
    // The key is let go, so this frame tests the pointer alone.
    keys->SetButtonMask(0);
    Step({});
    EXPECT_EQ(Point(Aim()), "(400.00, 200.00)");

    // The device never takes the editor path.
    SetPlatform(8);
    Pointer(300, 100);
    Step({});
    // Still the point from before the switch, not (300, 100).
    EXPECT_EQ(Point(Aim()), "(400.00, 200.00)");
}

// Each row runs two frames: the first checks the aim and the recorded actions, the second whether
// the same key counts as a tap in the tutorial.
TEST_F(PlayerInputTest, KeyBitsAimActAndMoveTheTimedTutorialOn)
{
    Ref<KeyInputController> keys = Keys();
    using K = KeyInputController;
    struct Row
    {
        // moved is the change of the aim as text, calls the complete record of the first frame,
        // and acts whether the key is an action. Arrows and menu keys aren't, so they leave the
        // tutorial step alone.
        const char* name;
        int32_t mask;
        Vector2 stick;
        const char* moved;
        std::vector<std::string> calls;
        bool acts;
    };
    // The arrows move by the key delta of (7, 7): right and up together give (7, 7). In the
    // stick's row the change in x is 0.96 and not 7.96, so the stick replaces the arrow's move and
    // isn't added to it.
    const Row rows[] = {
        {"right and up", K::Right | K::Up, {}, "(7.00, 7.00)", {}, false},
        {"left and down", K::Left | K::Down, {}, "(-7.00, -7.00)", {}, false},
        {"right wins over left", K::Right | K::Left, {}, "(7.00, 0.00)", {}, false},
        {"the stick overrides the arrows", K::Right, Vector2(40, 20), "(0.96, -0.11)", {}, false},
        {"menu", K::Menu, {}, "(0.00, 0.00)", {"OnMenuKey true"}, false},
        {"pause", K::Pause, {}, "(0.00, 0.00)", {"OnMenuKey true"}, false},
        {"return", K::Return, {}, "(0.00, 0.00)", {"OnMenuKey true"}, false},
        {"fire", K::ActionA, {}, "(0.00, 0.00)", {"Fire 2"}, true},
        {"switch", K::ActionB, {}, "(0.00, 0.00)", {"SwitchWeaponRoutine"}, true},
        {"left shift", K::LeftShift, {}, "(0.00, 0.00)", {"SwitchWeaponRoutine"}, true},
        {"right shift", K::RightShift, {}, "(0.00, 0.00)", {"SwitchWeaponRoutine"}, true},
        {"reload", K::ActionD, {}, "(0.00, 0.00)", {"ReloadRoutine"}, true},
        {"special", K::ActionC, {}, "(0.00, 0.00)", {"Fire 4"}, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Rig();
        // Set on the finished player, so the rows don't depend on the settings.
        m_Player->controlMode = 1;
        keys->SetButtonMask(row.mask);
        keys->SetKeyAimDelta(Vector2(7, 7));
        keys->leftStickOffset = row.stick;
        const Vector2 before = Aim();
        Step({});
        EXPECT_EQ(Point(Aim() - before), row.moved);
        EXPECT_EQ(Calls(), row.calls);
        // In a timed tutorial step a key action is the tap that ends it.
        TutorialStep() = 2;
        // Step 2 ends on a tap only after more than 1 s, so 1.5 lets it through.
        m_Player->tutorialTimer = 1.5f;
        Step({});
        EXPECT_EQ(TutorialStep(), row.acts ? 3 : 2);
        // The key controller is shared by all rows; the stick goes back to rest before the next
        // rig is built.
        keys->leftStickOffset = Vector2(0, 0);
    }
}

TEST_F(PlayerInputTest, TheChargeFallsAndPutsPictureZeroBackOnceAtZero)
{
    // The weapon must be equipped before Rig; the assertion after it makes sure that it really is
    // one with a charge.
    Equip(19, 0, 0);
    Ref<PlayerController> player = Rig();
    ASSERT_TRUE(player->HasChargeWeapon());
    // Four separate textures, so the picture on show can be told by its identity.
    for (int32_t k = 0; k < 4; ++k)
        player->weaponFrames[k] = New<KeltoEngine::Texture2D>(2, 2);
    // Lasts for two frames and runs out in the third.
    player->frameHold = 0.05f;
    std::vector<int32_t> shown;
    // The index of the picture now on the weapon image, or -1 if it is none of the four.
    const auto frameShown = [&] {
        for (int32_t k = 0; k < 4; ++k)
            if (player->currentWeaponImage->get_texture() == player->weaponFrames[k])
                return k;
        return -1;
    };
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        Step({});
        shown.push_back(frameShown());
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{1, 1, 0})) << "level 1's picture, then picture 0 at zero";
    EXPECT_EQ(player->frameHold, 0.0f);
    // The hold is already zero here. A picture set by something else must survive the next frame,
    // so restoring has to happen on the change to zero and not whenever the value is zero.
    player->currentWeaponImage->set_texture(player->weaponFrames[3]);
    Step({});
    EXPECT_EQ(frameShown(), 3) << "only the frame that reaches zero restores";

    // With the side weapon current the picture is never touched.
    player->selectedWeaponButton = 3;
    // Would reach zero in the next frame and put picture 0 back if the main weapon were current.
    player->frameHold = 0.01f;
    player->currentWeaponImage->set_texture(player->weaponFrames[2]);
    Step({});
    EXPECT_EQ(frameShown(), 2);
}

TEST_F(PlayerInputTest, AMessageOfTheSpecialButtonStaysUntilTwoSecondsAfterTheFingerLeaves)
{
    // No rounds for the third weapon, neither loaded nor spare: the special button can only answer
    // with its message.
    Rounds({30, 15, 0}, {90, 45, 0});
    Rig();
    Step({{0, kBegan, kSpecialX, kSpecialY}});
    // The finger stays down all this time, and the message must not run out while it does.
    for (int32_t frame = 0; frame < 49; ++frame)
        Step({});
    EXPECT_TRUE(m_Player->messageShown);
    EXPECT_EQ(Count("AddWeaponSound 3"), 1u) << "one sound for the whole hold";
    Step({{0, kEnded, kSpecialX, kSpecialY}});
    float shownFor = 0;
    // The limit of 5 s ends the loop if the message never goes away; the check below then fails
    // instead of the test hanging.
    while (m_Player->messageShown && shownFor < 5)
    {
        Step({});
        shownFor += kFrame;
    }
    EXPECT_NEAR(shownFor, 2.0f, 0.021f) << "hidden in the first frame past 2.0 s";
    EXPECT_TRUE(m_Player->hudButtons[4]->get_color() == Game::GuiPalette::Statics().tint5);
    EXPECT_EQ(Count("Fire 4"), 0u);
}

TEST_F(PlayerInputTest, TheReloadAndWeaponButtonsActOnBeganOnly)
{
    Rig();
    // Two fingers in one frame, one on each button; both are handled, in the order of the touches.
    Step({{0, kBegan, kReloadX, kReloadY}, {1, kBegan, 60, 540}});
    Step({{0, kStationary, kReloadX, kReloadY}, {1, kStationary, 60, 540}});
    // The whole record is compared, so the held frame must have added nothing.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ReloadRoutine", "SwitchWeaponRoutine"}));
    EXPECT_TRUE(m_Player->hudButtons[1]->get_color() == Game::GuiPalette::Statics().tint3);
    Step({{0, kEnded, kReloadX, kReloadY}, {1, kEnded, 60, 540}});
    EXPECT_TRUE(m_Player->hudButtons[1]->get_color() == Game::GuiPalette::Statics().tint0);
    EXPECT_EQ(m_Player->aimTouchId, -1) << "button fingers never aim";
}

TEST_F(PlayerInputTest, AFrameWithoutTouchesReleasesBothFingers)
{
    Rig();
    // Fingers the system lost without an end.
    m_Player->fireTouchId = 5;
    m_Player->aimTouchId = 6;
    m_Player->dragDelta = Vector2(3, 4);
    Step({});
    EXPECT_EQ(m_Player->fireTouchId, -1);
    EXPECT_EQ(m_Player->aimTouchId, -1);
    EXPECT_TRUE(Same(m_Player->dragDelta, Vector2(0, 0)));
    EXPECT_TRUE(m_Player->hudButtons[0]->get_color() == Game::GuiPalette::Statics().tint0);
}

TEST_F(PlayerInputTest, WithoutABattleControllerTheUpdateRunsAsWithoutATutorial)
{
    Rig({.battle = false});
    ASSERT_FALSE(m_Player->battleController);
    // With automatic fire the held finger would add shots and the count of 1 would not hold.
    m_Player->autoFire = false;
    Step({{0, kBegan, kFireX, kFireY}, {1, kBegan, 400, 300}});
    Step({{0, kEnded, kFireX, kFireY}, {1, kMoved, 420, 300}});
    EXPECT_EQ(Count("Fire 2"), 1u) << "the trigger's gate passes";
    // Called directly, as it has a tutorial gate of its own that must pass without a battle
    // controller too.
    m_Player->FireSpecial();
    EXPECT_EQ(Count("Fire 4"), 1u);
    EXPECT_FALSE(Log().Contains("Exception")) << Log().Text();
}

TEST_F(PlayerInputTest, LockedPausedOrEndedTheUpdateDoesNothing)
{
    // Exactly one of the three flags is set in each pass, so each has to stop the update on its
    // own.
    for (int32_t which = 0; which < 3; ++which)
    {
        SCOPED_TRACE(which);
        Rig();
        m_Player->inputLocked = which == 0;
        m_Player->paused = which == 1;
        m_Player->battleEnded = which == 2;
        // An unchanged shot timer shows that the update stops before its timers and not just
        // before the input.
        const float before = m_Player->shotTimer[0];
        Step({{0, kBegan, kFireX, kFireY}});
        EXPECT_EQ(m_Player->shotTimer[0], before);
        EXPECT_EQ(m_Player->fireTouchId, -1);
        EXPECT_TRUE(Calls().empty());
    }
}

TEST_F(PlayerInputTest, TheEdgePointOfThePad)
{
    Ref<PlayerController> player = Rig();
    const Rect area(0, 0, 100, 100);
    struct Row
    {
        // edge is the expected point as text; (0.00, 0.00) means that no edge was crossed.
        Vector2 point;
        bool allSides;
        const char* edge;
    };
    // The centre is (50, 50). Without allSides only the top and right edges count, so a point
    // below gives nothing. (200, 200) runs through the corner (100, 100) and is treated as the
    // top: y is pulled in to 99.9 and x stays 100. (30, 60) is inside, and the centre itself gives
    // a line of no length.
    const Row rows[] = {
        {Vector2(50, 200), false, "(50.00, 99.90)"},
        {Vector2(200, 50), false, "(99.90, 50.00)"},
        {Vector2(50, -100), false, "(0.00, 0.00)"},
        {Vector2(50, -100), true, "(50.00, 0.10)"},
        {Vector2(-100, 50), true, "(0.10, 50.00)"},
        {Vector2(200, 200), false, "(100.00, 99.90)"},
        {Vector2(30, 60), true, "(0.00, 0.00)"},
        {Vector2(50, 50), true, "(0.00, 0.00)"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(Point(row.point));
        player->edgeAimAllSides = row.allSides;
        EXPECT_EQ(Point(player->EdgeAimPoint(area, row.point)), row.edge);
    }
    // Segments that only touch at an end point cross there.
    EXPECT_EQ(Point(player->IntersectSegments(0, 0, 2, 0, 2, 0, 2, 5)), "(2.00, 0.00)");
    EXPECT_EQ(Point(player->IntersectSegments(0, 0, 2, 0, 0, 1, 2, 1)), "(0.00, 0.00)") << "parallel";
    EXPECT_EQ(Point(player->IntersectSegments(1, 1, 1, 1, 0, 0, 2, 2)), "(0.00, 0.00)") << "no length";
}

TEST_F(PlayerInputTest, TheTutorialGatesOfTheButtonActions)
{
    struct Row
    {
        int32_t step;
        float timer;
        // The tutorial step expected after each of the five actions. It equals step where the
        // action doesn't move the tutorial on.
        int32_t tapped, fired, reloaded, switched, special;
        std::vector<std::string> calls;
    };
    // The step after a tap, a trigger pull, a reload, a switch and the
    // special weapon, each from the row's step.
    const Row rows[] = {
        {2, 1.0f, 2, 2, 2, 2, 2, {"ReloadRoutine", "SwitchWeaponRoutine"}},
        {2, 1.01f, 3, 2, 2, 2, 2, {"ReloadRoutine", "SwitchWeaponRoutine"}},
        {5, 0, 5, 5, 5, 5, 5, {"ReloadRoutine", "SwitchWeaponRoutine"}},
        {6, 0, 6, 6, 6, 6, 6, {"Fire 2", "ReloadRoutine", "SwitchWeaponRoutine"}},
        {7, 0, 7, 7, 7, 7, 7, {"ReloadRoutine", "SwitchWeaponRoutine"}},
        {8, 1.01f, 9, 8, 8, 8, 8, {"ReloadRoutine", "SwitchWeaponRoutine"}},
        {9, 0, 9, 9, 9, 9, 9, {"ReloadRoutine", "SwitchWeaponRoutine"}},
        {10, 0, 10, 10, 11, 10, 10, {"ReloadRoutine", "SwitchWeaponRoutine"}},
        {12, 0, 12, 12, 12, 13, 12, {"ReloadRoutine", "SwitchWeaponRoutine"}},
        {13, 0, 13, 13, 13, 13, 13, {"ReloadRoutine", "SwitchWeaponRoutine"}},
        {14, 0, 14, 14, 14, 14, 15, {"ReloadRoutine", "SwitchWeaponRoutine", "Fire 4"}},
        {16, 2.0f, 16, 16, 16, 16, 16, {"ReloadRoutine", "SwitchWeaponRoutine"}},
        {16, 2.01f, 17, 16, 16, 16, 16, {"ReloadRoutine", "SwitchWeaponRoutine"}},
        {19, 5.0f, 19, 19, 19, 19, 19, {"Fire 2", "ReloadRoutine", "SwitchWeaponRoutine", "Fire 4"}},
    };
    // One player serves all rows, so each row has to set everything it depends on.
    Ref<PlayerController> player = Rig();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "step " << row.step << ", timer " << row.timer);
        Calls().clear();
        // Run before every action: the one before may have moved the step on or reset the timer.
        const auto from = [&] {
            TutorialStep() = row.step;
            player->tutorialTimer = row.timer;
        };
        from();
        player->AdvanceTimedTutorialStep();
        EXPECT_EQ(TutorialStep(), row.tapped);
        // The timer starts again only together with a new step; a tap that comes too early leaves
        // it running.
        if (row.tapped != row.step)
        {
            EXPECT_EQ(player->tutorialTimer, 0.0f);
        }
        from();
        player->PullTrigger();
        EXPECT_EQ(TutorialStep(), row.fired);
        from();
        player->PressReload();
        EXPECT_EQ(TutorialStep(), row.reloaded);
        from();
        player->PressWeaponButton();
        EXPECT_EQ(TutorialStep(), row.switched);
        from();
        player->FireSpecial();
        EXPECT_EQ(TutorialStep(), row.special);
        // One list for the whole row, in the order of the calls above. Reload and switch go
        // through in every row; the trigger is let through only in steps 6 and 19, the special
        // weapon only in 14 and 19.
        EXPECT_EQ(Calls(), row.calls);
        EXPECT_EQ(player->selectedWeaponButton, 2) << "the previous weapon comes back";
    }
}
} // namespace
} // namespace PlayerTest
