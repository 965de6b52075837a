// The player controller's control settings, messages and ammo labels, aim
// placement and recoil, and the weapon view with the input lock.
#include "Game/Battle/Player/Tests/PlayerTestFixture.h"

#include "Game/State/GameState.h"
#include "Game/Toolkit/GuiElementLayout.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/KeyInputController.h"

#include "ScriptingApi/Core/Transform.h"

#include "ScriptingApi/Rendering/Camera.h"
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

std::string Box(Rect r)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f, %.2f)", r.get_x(), r.get_y(), r.get_width(), r.get_height());
    return text;
}

// Shared set-up for these tests. The controller copies the settings when it applies them, so
// Controls has to run before Begin or be followed by ApplyControlSettings.
class PlayerControlTest : public PlayerTest
{
protected:
    // Settings 0 (mode), 1 (pad %) and 6 (drag %).
    static void Controls(int32_t mode, int32_t padPercent, int32_t dragPercent)
    {
        Ref<Array<int32_t>> settings = GameState::Statics().settings;
        settings[0] = mode;
        settings[1] = padPercent;
        settings[6] = dragPercent;
    }
    // A key-input controller the game state hands out.
    Ref<KeyInputController> Keys()
    {
        // Call this before Begin, as the speed test does; the controller then holds this same
        // object and writes its speeds into it.
        Ref<KeyInputController> keys = NewObject("Keys", {}, {})->AddComponent<KeyInputController>();
        GameState::Statics().keyInput = keys;
        GameState::Statics().keyInputEnabled = true;
        return keys;
    }
    // Scope weapon (main weapon 5, code 2) in slot 0, a plain one in slot 1.
    Ref<PlayerController> ScopeRig()
    {
        Equip(5, 0, 0);
        Ref<PlayerController> player = Build();
        Begin();
        return player;
    }
    // Does the last steps of SwitchSequence without its checks for equipment, rounds or a running
    // reload. Entry 2 is slot 0 and entry 3 is slot 1.
    void SelectWeapon(int32_t entry)
    {
        // The old entry must be saved before it is overwritten: ApplySelectedWeapon leads to
        // CarryAimOver, which finds the picture to take the aim from through it.
        m_Player->previousWeaponButton = m_Player->selectedWeaponButton;
        m_Player->selectedWeaponButton = entry;
        m_Player->ApplySelectedWeapon();
    }
};

TEST_F(PlayerControlTest, SensitivitySetsTheAimScaleAndThePad)
{
    struct Row
    {
        int32_t width, height, mode, percent;
        int32_t level;
        float scale;
        const char* pad;
    };
    // The level is the percentage in whole tens, cut and not rounded: 59 gives 5. The scale runs
    // between the mode's two ends by level / 10, so drag aiming at level 5 gives 1.2 + 0.5 * (5.0
    // - 1.2) = 3.1.
    const Row rows[] = {
        // Drag aiming: no pad.
        {1024, 768, 0, 100, 10, 5.0f, "(0.00, 0.00, 0.00, 0.00)"},
        {1024, 768, 0, 0, 0, 1.2f, "(0.00, 0.00, 0.00, 0.00)"},
        {1024, 768, 0, 59, 5, 3.1f, "(0.00, 0.00, 0.00, 0.00)"},
        // Touch-pad aiming: 55 % is level 5; the pad is the screen / 2.1.
        {1136, 640, 1, 55, 5, 2.1f, "(12.00, 8.00, 540.95, 304.76)"},
        {1136, 640, 1, 100, 10, 3.0f, "(12.00, 8.00, 378.67, 213.33)"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height << " mode " << row.mode << " at "
                                        << row.percent << " %");
        SetLayoutScreen(row.width, row.height);
        // The other mode's percentage is set to 30, which would give level 3, a level no row
        // expects. Reading the wrong setting therefore fails the row.
        Controls(row.mode, row.mode == 1 ? row.percent : 30, row.mode == 0 ? row.percent : 30);
        Ref<PlayerController> player = Build();
        // Set between Build and Begin because the pad's rectangle takes its corner from this
        // offset when the settings are applied.
        player->guideOffset = Vector2(12, 8);
        Begin();
        EXPECT_EQ(player->controlMode, row.mode);
        EXPECT_EQ(player->sensitivityLevel, row.level);
        EXPECT_NEAR(player->aimSensitivity, row.scale, 1e-5f);
        EXPECT_EQ(Box(player->sensitivityGuide->get_pixelInset()), row.pad);
    }
}

TEST_F(PlayerControlTest, LevelTenSetsTheKeyAndStickSpeeds)
{
    Ref<KeyInputController> keys = Keys();
    // Level 10 makes t = 1, so each speed is the AtMax end of its range. The y divisor has no
    // range of its own: it is 1.5 times the x one, 1.5 * 8 = 12.
    Controls(1, 100, 0);
    Ref<PlayerController> player = Build();
    Begin();
    EXPECT_TRUE(player->keyInput == keys);
    EXPECT_FLOAT_EQ(keys->GetMaxKeySpeed(), 14.0f) << "the key ramp's end";
    EXPECT_FLOAT_EQ(keys->GetMinKeySpeed(), 1.2f) << "the key ramp's start";
    EXPECT_FLOAT_EQ(keys->GetStickDivisorX(), 8.0f) << "the stick speed";
    EXPECT_FLOAT_EQ(keys->GetStickDivisorY(), 12.0f) << "the fast stick speed";
    EXPECT_FLOAT_EQ(keys->GetStickStartDivisor(), 20.0f) << "the stick base speed";

    // Drag aiming at 0 % makes t = 0 and selects the AtMin ends, with 1.5 * 12 = 18 for y. The pad
    // percentage stays at 100, so the level has to come from the drag setting.
    Controls(0, 100, 0);
    player->ApplyControlSettings();
    EXPECT_FLOAT_EQ(keys->GetMaxKeySpeed(), 8.0f);
    EXPECT_FLOAT_EQ(keys->GetStickDivisorX(), 12.0f);
    EXPECT_FLOAT_EQ(keys->GetStickDivisorY(), 18.0f);
    EXPECT_FLOAT_EQ(keys->GetStickStartDivisor(), 30.0f);
}

TEST_F(PlayerControlTest, OnlyTouchPadAimingRestartsTheHintBlink)
{
    Controls(1, 50, 50);
    Ref<PlayerController> player = Build();
    Begin();
    // Both fields get values that a restart would change. That way the drag branch, which leaves
    // them alone, can be told from the pad branch, which sets true and 0.
    player->guideBlinking = false;
    player->guideBlinkElapsed = 2.5f;
    Controls(0, 50, 50);
    player->ApplyControlSettings();
    EXPECT_EQ(Box(player->sensitivityGuide->get_pixelInset()), "(0.00, 0.00, 0.00, 0.00)") << "the hint is not seen";
    EXPECT_FALSE(player->guideBlinking);
    Controls(1, 50, 50);
    player->ApplyControlSettings();
    EXPECT_TRUE(player->guideBlinking);
    EXPECT_EQ(player->guideBlinkElapsed, 0.0f);
}

TEST_F(PlayerControlTest, AmmoLabelsAndTheSpecialButtonsTint)
{
    Rounds({12, 15, 0}, {48, 45, 0});
    Ref<PlayerController> player = Build();
    Begin();
    EXPECT_EQ(player->ammoTexts[0]->get_text()->ToUtf8(), "12 / 48");
    EXPECT_EQ(player->ammoTexts[2]->get_text()->ToUtf8(), "0");
    const KeltoEngine::Color tint = player->hudButtons[4]->get_color();
    EXPECT_TRUE(tint == Game::GuiPalette::Statics().tint5) << "no special rounds";
    // Changing the profile alone does not redraw anything; UpdateAmmoLabel(2) rewrites the text
    // and also picks the button's tint, tint5 at zero rounds and tint0 at three.
    m_Profile->loadedRounds[2] = 3;
    player->UpdateAmmoLabel(2);
    EXPECT_EQ(player->ammoTexts[2]->get_text()->ToUtf8(), "3");
    EXPECT_TRUE(player->hudButtons[4]->get_color() == Game::GuiPalette::Statics().tint0);
}

TEST_F(PlayerControlTest, MessagesShowAsTextOrAsOneSharedPicture)
{
    {
        Ref<PlayerController> player = Build();
        Begin();
        player->messageTimer = 1.5f;
        player->ShowMessage(true, 3);
        EXPECT_TRUE(player->messageShown);
        EXPECT_EQ(player->messageTimer, 0.0f) << "asking again restarts the time";
        EXPECT_EQ(player->messageText->get_text()->ToUtf8(), "No special weapon ready");
        // The first line with its space has 31 characters, and "this" would make 35, so the break
        // falls before that word and the space stays at the line's end.
        player->messageTexts[5] = "The special weapon opens after this stage"_s;
        player->ShowMessage(true, 5);
        EXPECT_EQ(player->messageText->get_text()->ToUtf8(), "The special weapon opens after \nthis stage")
            << "wrapped at 32";
        player->ShowMessage(false, 0);
        EXPECT_FALSE(player->messageShown);
        EXPECT_EQ(player->messageText->get_text()->ToUtf8(), "");
    }
    // With this language the messages are pictures instead of text. It is set before the second
    // controller is built.
    GameState::Statics().languageIndex = 2;
    Ref<KeltoEngine::Texture2D> shared = New<KeltoEngine::Texture2D>(4, 4);
    Ref<KeltoEngine::Texture2D> other = New<KeltoEngine::Texture2D>(4, 4);
    Ref<PlayerController> player = Build();
    // Only the paths of messages 0 and 3 are given a picture, so messages 1 and 2 pass only if
    // they end up with the picture of message 0.
    SetResource(player->messageImagePaths[0]->ToUtf8(), shared);
    SetResource(player->messageImagePaths[3]->ToUtf8(), other);
    Begin();
    for (int32_t index : {0, 1, 2, 3})
    {
        player->ShowMessage(true, index);
        EXPECT_TRUE(player->messageImage->get_enabled());
        EXPECT_TRUE(player->messageImage->get_texture() == (index < 3 ? shared : other)) << index;
    }
    player->ShowMessage(false, 0);
    EXPECT_FALSE(player->messageImage->get_enabled());
}

TEST_F(PlayerControlTest, AMessageAskedEveryFramePlaysItsSoundOnce)
{
    Ref<PlayerController> player = Build({.recordActions = true});
    Begin();
    for (int32_t frame = 0; frame < 10; ++frame)
    {
        Frame(kFrame, {});
        // The timer is moved on by hand so that the check for 0 below proves a restart in each
        // frame.
        player->messageTimer += kFrame;
        player->ShowMessage(true, 3);
        EXPECT_EQ(player->messageTimer, 0.0f) << "each request restarts the time";
    }
    player->ShowMessage(false, 0);
    player->ShowMessage(true, 5);
    // Ten requests in a row give one sound. Hiding empties the line, so message 5 gives the
    // second; both messages use sound 3.
    EXPECT_EQ(PlayerTestClasses::Calls(), (std::vector<std::string>{"AddWeaponSound 3", "AddWeaponSound 3"}))
        << "once per message that finds the line empty";
}

TEST_F(PlayerControlTest, AimPlacementClampsByViewAndMode)
{
    Ref<PlayerController> player = Build();
    Begin();
    // The rectangle's width and height act as the upper limits themselves, not as a size added to
    // the corner: (150, 250) ends at (100, 200), not at (110, 220).
    EXPECT_EQ(Point(player->ClampToRect(Vector2(5, 5), Rect(10, 20, 100, 200))), "(10.00, 20.00)");
    EXPECT_EQ(Point(player->ClampToRect(Vector2(150, 250), Rect(10, 20, 100, 200))), "(100.00, 200.00)");

    // Drag aiming keeps the pivot on the screen.
    player->AimAt(Vector2(-50, 300));
    EXPECT_EQ(Point(AimOf(player->currentWeaponImage)), "(0.00, 300.00)");
    // Touch-pad aiming does not clamp touches.
    player->controlMode = 1;
    player->AimAt(Vector2(-50, 300));
    EXPECT_EQ(Point(AimOf(player->currentWeaponImage)), "(-50.00, 300.00)");
    // MoveAim adds to the current aim: -50 + 10 = -40 and 300 - 20 = 280. The x below 0 survives
    // because this mode does not clamp.
    player->MoveAim(Vector2(10, -20));
    EXPECT_EQ(Point(AimOf(player->currentWeaponImage)), "(-40.00, 280.00)");
}

TEST_F(PlayerControlTest, TheScopeViewStaysOnScreenBelowTheLargestKick)
{
    SetScreen(960, 640);
    Ref<PlayerController> player = ScopeRig();
    ASSERT_TRUE(player->scopeMode);
    // On 960 x 640 the centre stays within 100 to 860 across and 100 to 530 up. The upper limit
    // leaves 110 pixels, ten more than the other three sides.
    const std::pair<Vector2, const char*> rows[] = {
        {Vector2(0, 0), "(100.00, 100.00)"},
        {Vector2(2000, 2000), "(860.00, 530.00)"},
        {Vector2(300, 400), "(300.00, 400.00)"},
    };
    for (const auto& [point, placed] : rows)
    {
        player->AimAt(point);
        EXPECT_EQ(Point(ScopeCentre(player->scopeCamera)), placed);
        EXPECT_EQ(Point(AimOf(player->scopeOverlay)), placed);
    }
    // The anchor moves under the aim at its depth; the scope camera looks at it.
    player->AimAt(Vector2(480, 320));
    // The aim is the middle of the screen here, so the anchor lies straight ahead. At x = 860 it
    // must move right while z stays 10.
    EXPECT_EQ(Show(player->scopeAnchor->get_transform()->get_position()), "(0.00, 1.00, 10.00)");
    player->AimAt(Vector2(860, 320));
    const KeltoEngine::Vector3 anchor = player->scopeAnchor->get_transform()->get_position();
    EXPECT_GT(anchor.x, 5.0f);
    EXPECT_NEAR(anchor.z, 10.0f, 1e-4f);
    const KeltoEngine::Vector3 forward = player->scopeCamera->get_transform()->get_forward();
    const KeltoEngine::Vector3 toAnchor = anchor - player->scopeCamera->get_transform()->get_position();
    // The x-z part of the cross product is zero when both directions lie on one line seen from
    // above, so the camera is turned towards the anchor.
    EXPECT_NEAR(forward.x * toAnchor.z - forward.z * toAnchor.x, 0.0f, 1e-3f);
}

TEST_F(PlayerControlTest, AScopeKickComesBackLessFullyAtLowFrameRates)
{
    SetScreen(960, 640);
    // The step counts fit a recoil of 0.2 s whose first step still works with time 0: 0.2 * 60 + 1
    // = 13 steps, then 7 at 30 fps and 5 at 20 fps.
    struct Row
    {
        float fps;
        int32_t steps;
        float rest, tolerance;
    };
    // At 60 fps under a thousandth of a pixel is left.
    for (const Row row : {Row{60, 13, 0.0005f, 0.0005f}, Row{30, 7, 0.12f, 0.012f}, Row{20, 5, 0.75f, 0.075f}})
    {
        SCOPED_TRACE(row.fps);
        Ref<PlayerController> player = ScopeRig();
        // The middle of the screen is far from the scope's limits, so clamping cannot swallow part
        // of the kick.
        player->AimAt(Vector2(480, 320));
        const Vector2 before = AimOf(player->scopeOverlay);
        // The state a kick of 8 leaves.
        player->recoilOffset = Vector2(0, 8);
        player->MoveAim(player->recoilOffset);
        player->recoiling = true;
        player->recoilTimer = 0;
        EXPECT_FLOAT_EQ(AimOf(player->scopeOverlay).y - before.y, 8.0f);
        int32_t steps = 0;
        // The cap turns a recoil that does not end into a failed step count instead of an endless
        // loop.
        while (player->recoiling && steps < 100)
        {
            Frame(1.0f / row.fps, {});
            player->StepRecoil();
            ++steps;
        }
        EXPECT_EQ(steps, row.steps);
        // The rests fit steps that each take back the share t of what is left. At 20 fps t is 0,
        // 0.25, 0.5 and 0.75, so 8 * 0.75 * 0.5 * 0.25 = 0.75 pixels stay in the aim, although the
        // stored offset ends at zero.
        EXPECT_NEAR(AimOf(player->scopeOverlay).y - before.y, row.rest, row.tolerance);
        EXPECT_TRUE(Same(player->recoilOffset, Vector2(0, 0)));
    }
}

TEST_F(PlayerControlTest, ASecondScopeShotTakesTheFirstKickBackFirst)
{
    SetScreen(960, 640);
    Ref<PlayerController> player = ScopeRig();
    player->AimAt(Vector2(480, 320));
    const float base = AimOf(player->scopeOverlay).y;
    player->AfterShot();
    const float kick = player->recoilOffset.y;
    // The size of a kick is not fixed, so the test checks its range and then works with the value
    // it got.
    EXPECT_TRUE(kick >= 0 && kick <= player->recoilKick);
    EXPECT_NEAR(AimOf(player->scopeOverlay).y - base, kick, 1e-4f);
    // Five frames of 0.02 s make 0.1 s, half of the recoil, so part of the first kick is still in
    // the aim when the second shot comes.
    for (int32_t i = 0; i < 5; ++i)
    {
        Frame(0.02f, {});
        player->StepRecoil();
    }
    ASSERT_TRUE(player->recoiling);
    player->AfterShot();
    // The aim may differ from its base by the new kick alone. Were the first one's rest still in
    // it, the two would add up with each quick shot.
    EXPECT_NEAR(AimOf(player->scopeOverlay).y - base, player->recoilOffset.y, 1e-3f)
        << "the old kick's rest was taken back before the new one";
    EXPECT_TRUE(player->recoiling);
    EXPECT_EQ(player->recoilTimer, 0.0f);
}

TEST_F(PlayerControlTest, ANormalViewRecoilPulsesThePicturesScale)
{
    Ref<PlayerController> player = Build();
    Begin();
    player->AfterShot();
    std::vector<float> scales;
    while (player->recoiling)
    {
        // A frame of 0.05 s is a quarter of the recoil. The scale is 1.2 - 0.2 * t, for example
        // 1.2 - 0.2 * 0.25 = 1.15, and ends at exactly the normal size.
        Frame(0.05f, {});
        player->StepRecoil();
        scales.push_back(player->weaponImageComponent->extraScale);
    }
    // t = 0, 0.25, 0.5, 0.75 of the way, then the end.
    const std::vector<float> expected = {1.2f, 1.15f, 1.1f, 1.05f, 1.0f};
    ASSERT_EQ(scales.size(), expected.size());
    for (size_t i = 0; i < scales.size(); ++i)
        EXPECT_NEAR(scales[i], expected[i], 1e-5f) << i;
}

TEST_F(PlayerControlTest, ChangingBetweenScopeAndPlainWeaponsCarriesTheAim)
{
    Ref<PlayerController> player = ScopeRig();
    ASSERT_TRUE(player->scopeMode);
    EXPECT_TRUE(player->scopeCamera->get_enabled() && player->scopeOverlay->get_enabled());
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(player->weaponImages[i]->get_enabled());
    player->AimAt(Vector2(700, 300));

    // Leaving the scope, CarryAimOver reads the aim from the overlay and places the new picture
    // there, so the point stays (700, 300).
    SelectWeapon(3);
    EXPECT_FALSE(player->scopeMode);
    EXPECT_FALSE(player->scopeCamera->get_enabled() || player->scopeOverlay->get_enabled());
    EXPECT_TRUE(player->weaponImages[1]->get_enabled());
    EXPECT_FALSE(player->weaponImages[0]->get_enabled() || player->weaponImages[2]->get_enabled());
    EXPECT_EQ(Point(AimOf(player->weaponImages[1])), "(700.00, 300.00)");

    // Back to the scope, centred on the picture's aim, clamped to its bounds.
    player->AimAt(Vector2(1100, 600));
    // The plain view accepts (1100, 600), but the scope's limits on this 1136 x 640 screen are
    // 1136 - 100 = 1036 and 640 - 110 = 530.
    SelectWeapon(2);
    EXPECT_TRUE(player->scopeMode);
    EXPECT_TRUE(player->scopeCamera->get_enabled() && player->scopeOverlay->get_enabled());
    EXPECT_FALSE(player->weaponImages[1]->get_enabled());
    EXPECT_EQ(Point(ScopeCentre(player->scopeCamera)), "(1036.00, 530.00)");
}

TEST_F(PlayerControlTest, AWeaponChangeWhileHiddenShowsOnlyWithTheView)
{
    Ref<PlayerController> player = Build();
    Begin();
    player->HideWeaponView();
    EXPECT_TRUE(player->inputLocked);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(player->weaponImages[i]->get_enabled());
    EXPECT_FALSE(player->scopeCamera->get_enabled() || player->scopeOverlay->get_enabled());
    // The change is still recorded while the view is hidden: ApplyWeaponView picks the new
    // picture, and only RefreshWeaponView returns early on the input lock.
    SelectWeapon(3);
    EXPECT_FALSE(player->weaponImages[1]->get_enabled()) << "no refresh while locked";
    // ShowWeaponView unlocks before it applies the view; the other way round the refresh would
    // return early and nothing would appear.
    player->ShowWeaponView();
    EXPECT_FALSE(player->inputLocked);
    EXPECT_TRUE(player->weaponImages[1]->get_enabled());
    EXPECT_FALSE(player->weaponImages[0]->get_enabled());

    player->HideWeaponView();
    player->Resume();
    EXPECT_FALSE(player->inputLocked);
    EXPECT_TRUE(player->weaponImages[1]->get_enabled());
    // Resume also tells the battle controller to go on, which is the one call recorded; hiding and
    // showing the view do not touch the pause.
    EXPECT_EQ(PlayerTestClasses::Calls(), (std::vector<std::string>{"SetPaused false"}));
}

TEST_F(PlayerControlTest, SetPausedTakesAnyScriptValue)
{
    Ref<PlayerController> player = Build();
    Begin();
    // The value arrives boxed and goes through Convert::ToBoolean, where zero is false and any
    // other number, such as 2.5, is true.
    EXPECT_TRUE(player->SetPaused(BoxValue(true)));
    EXPECT_TRUE(player->paused);
    EXPECT_FALSE(player->SetPaused(BoxValue(0)));
    EXPECT_FALSE(player->paused);
    EXPECT_TRUE(player->SetPaused(BoxValue(2.5f)));
    EXPECT_TRUE(player->paused);
}

TEST_F(PlayerControlTest, AViewChangeWithNoWeaponChosenDoesNothing)
{
    // With -1 in all three slots no weapon gets chosen, so the index in ApplyWeaponView is out of
    // range and it returns before it sets a picture. The input lock is still released, as that
    // happens first.
    Equip(-1, -1, -1);
    Ref<PlayerController> player = Build();
    Begin();
    player->HideWeaponView();
    player->ShowWeaponView();
    EXPECT_FALSE(player->inputLocked);
    EXPECT_FALSE(player->currentWeaponImage);
    EXPECT_FALSE(Log().Contains("Exception")) << Log().Text();
}
} // namespace
} // namespace PlayerTest
