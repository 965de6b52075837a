// The player controller's awake and start on a rig, its equipped-weapon
// queries, and the weapon loadout: the weapon arrays from the tables, the
// pictures, the automatic choice of the current weapon, the HUD entries and
// the shot parameters.
#include "Game/Battle/Player/Tests/PlayerTestFixture.h"

#include "Game/Effects/SpriteSheetAnimator.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GuiElementLayout.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Texture2D.h"

#include "Platform/Aotrun/System/Convert.h"

namespace PlayerTest
{
namespace
{
using Game::GameState;
using Game::GuiPalette;
using Game::PlayerController;
using KeltoEngine::Color;
using KeltoEngine::Rect;
using KeltoEngine::Texture2D;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;

// Each test shapes the profile first, calls Build for a rig that is still inactive, sets
// controller fields where it needs to, and then wakes it. Values set between Build and Begin are
// therefore in place when awake and start read them.
class PlayerStartupTest : public PlayerTest
{
protected:
    // Registers a fresh texture under the path before the rig wakes. Each call makes its own
    // object, so comparing references shows which path a picture was loaded from.
    static Ref<Texture2D> Picture(const char* path)
    {
        Ref<Texture2D> texture = New<Texture2D>(4, 4);
        SetResource(path, texture);
        return texture;
    }
    // Compares the components exactly, without tolerance, so it suits colours that are copied
    // unchanged and not ones that are computed.
    static bool SameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
    // Copies the managed array into a vector so that a failed comparison is made on the contents,
    // not the references. The array must not be null.
    std::vector<int32_t> Ints(const Ref<Array<int32_t>>& values)
    {
        return std::vector<int32_t>(values->begin(), values->end());
    }
};

// Awake and start are driven separately here, by Wake and then one frame, so that the state
// between the two can be checked.
TEST_F(PlayerStartupTest, AwakeThenStartLayOutTheRigAndArmTheWeapons)
{
    // The tablet layout at twice its reference size: scaled fields double.
    SetScreen(2048, 1536);
    Ref<PlayerController> player = Build();
    player->guideOffset = Vector2(10, 20);
    // Starts off the camera's axis on purpose. The main camera stands at (0, 1, -10), so awake
    // must replace x and y with 0 and 1 and keep the depth of 10.
    player->scopeAnchor->get_transform()->set_position(Vector3(3, 2, 10));
    Wake();
    {
        SCOPED_TRACE("awake");
        EXPECT_FLOAT_EQ(player->padScaleMax, 5.0f) << "a reference height of exactly 768 is the tablet's";
        EXPECT_FLOAT_EQ(player->dragScaleMax, 5.0f);
        EXPECT_FLOAT_EQ(player->padScaleMin, 1.2f);
        EXPECT_FLOAT_EQ(player->dragDeadZone, 1.5f);
        EXPECT_FLOAT_EQ(player->swipeSpeedMin, 4.0f);
        EXPECT_FLOAT_EQ(player->swipeSpeedMax, 20.0f);
        for (int32_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(player->sampleTimes[i], 0.0f);
            // The five drag samples start at the screen's size with time 0, not at the origin.
            EXPECT_TRUE(Same(player->samplePositions[i], Vector2(2048, 1536)));
            EXPECT_TRUE(player->hudTouchButtons[i]->texture == player->hudButtons[i]);
        }
        EXPECT_TRUE(player->reloadGauge);
        EXPECT_FALSE(player->reloadIndicator->get_activeSelf());
        EXPECT_FALSE(player->scopeCamera->get_enabled());
        // The depth is held as a boxed number, hence the conversion. It is the distance along z
        // from the camera at -10 to the anchor at 10, which is 20.
        EXPECT_NEAR(System::Convert::ToSingle(player->scopeDepth.Get()), 20.0f, 1e-3f);
        EXPECT_EQ(Show(player->scopeAnchor->get_transform()->get_position()), "(0.00, 1.00, 10.00)")
            << "on the main camera's axis";
        EXPECT_TRUE(player->scopeOverlayComponent);
        // The kick is 10 before scaling, and the doubled screen makes it 20. The scaling belongs
        // to the scope camera's step, as the test without that camera shows.
        EXPECT_FLOAT_EQ(player->recoilKick, 20.0f);
        EXPECT_TRUE(player->profile == m_Profile);
        // Scaled once by awake: (10, 20) times 2 gives (20, 40).
        EXPECT_TRUE(Same(player->guideOffset, Vector2(20, 40)));
        EXPECT_TRUE(Same(player->secondaryOffset, Vector2(0, -80)));
        EXPECT_TRUE(SameColor(player->sensitivityGuide->get_color(), Color(1, 1, 1, 1)));
        EXPECT_FALSE(player->battleController) << "Start takes the components";
    }
    // One frame without touches lets the pending start message run.
    Frame(kFrame, {});
    {
        SCOPED_TRACE("start");
        EXPECT_FALSE(player->keyInput);
        EXPECT_TRUE(player->battleController);
        // The default rig carries no recoil component, and the controller has to accept that.
        EXPECT_FALSE(player->weaponRecoil);
        EXPECT_FALSE(player->muzzleEmitter);
        EXPECT_TRUE(player->impactEffects);
        // Main weapon 0, side weapon 0 and explosive 0 of the tables.
        EXPECT_EQ(Ints(player->magazineSize), (std::vector<int32_t>{30, 15, 10}));
        EXPECT_EQ(Ints(player->weaponKind), (std::vector<int32_t>{1, 0, 0}));
        EXPECT_EQ(Ints(player->spread), (std::vector<int32_t>{3, 3, 0}));
        EXPECT_FLOAT_EQ(player->weaponCol7[0], 1.5f);
        // Buttons 2, 3 and 4 stand for weapon slots 0, 1 and 2, so button 2 means that slot 0 was
        // chosen.
        EXPECT_EQ(player->selectedWeaponButton, 2);
        EXPECT_TRUE(player->autoFire) << "code 1 fires while held";
        // The span is 3.8, from the minimum of 1.2 to the maximum of 5.0 seen after awake. Half of
        // it added to the minimum gives 3.1.
        EXPECT_FLOAT_EQ(player->aimSensitivity, 1.2f + 3.8f * 0.5f) << "drag aiming at 50 %";
        EXPECT_FALSE(player->scopeMode);
        EXPECT_TRUE(player->currentWeaponImage == player->weaponImages[0]);
        EXPECT_TRUE(player->weaponImages[0]->get_enabled());
        EXPECT_FALSE(player->weaponImages[1]->get_enabled());
        // Loaded rounds come first and the reserve second, both from the profile that the
        // fixture's SetUp fills.
        EXPECT_EQ(player->ammoTexts[0]->get_text()->ToUtf8(), "30 / 90");
        EXPECT_FALSE(player->messageShown);
        EXPECT_FALSE(player->weaponSounds);
        EXPECT_TRUE(player->messageText->get_enabled());
        EXPECT_FALSE(player->messageImage->get_enabled());
    }
    EXPECT_FALSE(Log().Contains("Exception")) << Log().Text();
}

// Uses the same doubled screen as the test above, so the differences come from the missing scope
// camera and not from the scale.
TEST_F(PlayerStartupTest, WithoutScopeCameraOrSoundSetTheirStepsAreSkipped)
{
    SetScreen(2048, 1536);
    Ref<PlayerController> player = Build({.scopeCamera = false});
    player->scopeAnchor->get_transform()->set_position(Vector3(3, 2, 10));
    Begin();
    // The anchor stays off the axis, because lining it up is part of the skipped step.
    EXPECT_EQ(Show(player->scopeAnchor->get_transform()->get_position()), "(3.00, 2.00, 10.00)");
    EXPECT_FLOAT_EQ(player->recoilKick, 10.0f) << "unscaled";
    EXPECT_FALSE(player->scopeDepth);
    EXPECT_FALSE(player->weaponSounds);
    // The sound calls must return quietly without a sound set. They leave no child source behind
    // and log no exception.
    player->CreateWeaponSound(0);
    player->AddWeaponSound(3);
    player->StopWeaponSound();
    EXPECT_FALSE(player->childAudio);
    EXPECT_FALSE(Log().Contains("Exception")) << Log().Text();
}

TEST_F(PlayerStartupTest, TheFirstLanguageShowsTheTextLineAndTheOthersThePicture)
{
    // The language is set before each rig is built, and Begin wakes the newest rig, so each pass
    // reads its own value. Index 0 enables the text, while 2 and 4 enable the picture in its
    // place.
    for (int32_t language : {0, 2, 4})
    {
        SCOPED_TRACE(language);
        GameState::Statics().languageIndex = language;
        Ref<PlayerController> player = Build();
        Begin();
        EXPECT_EQ(player->messageText->get_enabled(), language == 0);
        EXPECT_EQ(player->messageImage->get_enabled(), language != 0);
    }
}

TEST_F(PlayerStartupTest, EquippedWeaponQueries)
{
    // Equip appends a fourth entry of -1 to the three slots given here. Index 3 therefore still
    // exists, and 4 is the first index that raises.
    Equip(19, 0, -1);
    EXPECT_EQ(PlayerController::GetEquippedWeapon(0), 19);
    EXPECT_EQ(PlayerController::GetEquippedWeapon(2), -1) << "an empty slot";
    EXPECT_NE(Raised([] { PlayerController::GetEquippedWeapon(4); }).find("IndexOutOfRange"), std::string::npos);

    // This rig is never woken: the charge weapon query works from the game state and the profile
    // alone.
    Ref<PlayerController> player = Build();
    struct Row
    {
        int32_t mode, primary;
        bool charge;
    };
    // Item 19 counts as a charge weapon in modes 0 and 1 but not in mode 2, and item 18 does not
    // count even in mode 0. Mode and item change after Build, so each call must read them afresh.
    for (const Row row : {Row{0, 19, true}, Row{1, 19, true}, Row{2, 19, false}, Row{0, 18, false}})
    {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << ", item " << row.primary);
        GameState::Statics().currentMode = row.mode;
        Equip(row.primary, 0, -1);
        EXPECT_EQ(player->HasChargeWeapon(), row.charge);
    }
}

TEST_F(PlayerStartupTest, WithEverySlotEmptyNothingIsArmedOrShown)
{
    // The profile still holds the 30, 15 and 10 rounds from SetUp. The empty slots alone must keep
    // a weapon from being chosen.
    Equip(-1, -1, -1);
    Ref<PlayerController> player = Build();
    Begin();
    // 0 lies outside the weapon buttons 2 to 4 and here means that no weapon is current.
    EXPECT_EQ(player->selectedWeaponButton, 0);
    EXPECT_EQ(Ints(player->magazineSize), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(Ints(player->weaponKind), (std::vector<int32_t>{0, 0, 0}));
    for (const char* path : {"HUD/Main00", "HUD/Side0", "HUD/Main02"})
        EXPECT_EQ(LoadsOf(path), 0) << path;
    // Covers the entries of slots 0 and 1. The special button is not hidden with them but takes
    // the tint checked below.
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(player->hudButtons[2 + i]->get_enabled());
        EXPECT_FALSE(player->ammoTexts[i]->get_enabled());
    }
    EXPECT_TRUE(SameColor(player->hudButtons[4]->get_color(), GuiPalette::Statics().tint5));
    EXPECT_EQ(player->shotParamA, 0.0f);
    EXPECT_EQ(player->shotParamB, 0.0f);
    EXPECT_FALSE(Log().Contains("Exception")) << Log().Text();
}

TEST_F(PlayerStartupTest, TheFirstLoadedSlotBecomesCurrentAndItsPictureLoads)
{
    Ref<Texture2D> side = Picture("HUD/Side0_L");
    Ref<Texture2D> special = Picture("HUD/Main02");
    Ref<Texture2D> scope = Picture("HUD/Main05");
    // Main weapon 5 is a scope weapon (code 2): its scope picture loads.
    Equip(5, 0, 0);
    // Slot 0 has 40 rounds in reserve but none loaded. The choice looks at the magazine only, so
    // it passes on to slot 1 with its 15 rounds.
    Rounds({0, 15, 10}, {40, 45, 0});
    // The recoil recorder is needed for the last check. The weapon pictures are 256 wide and high
    // on an unscaled screen, which gives the halves of 128 in the recorded call.
    Ref<PlayerController> player = Build({.recoil = true});
    Begin();
    EXPECT_EQ(player->selectedWeaponButton, 3) << "slot 0's magazine is empty";
    EXPECT_TRUE(player->scopeTextures[0] == scope);
    EXPECT_FALSE(player->weaponImages[0]->get_texture()) << "the scope weapon's picture stays";
    EXPECT_TRUE(player->weaponImages[1]->get_texture() == side) << "slot 1's mirrored picture";
    EXPECT_TRUE(player->weaponImages[2]->get_texture() == special);
    EXPECT_FALSE(player->hudButtons[2]->get_enabled());
    EXPECT_TRUE(player->hudButtons[3]->get_enabled());
    EXPECT_TRUE(player->ammoTexts[1]->get_enabled());
    EXPECT_TRUE(player->weaponImages[1]->get_enabled());
    EXPECT_FALSE(player->autoFire) << "code 0";
    // Side weapon 0: hold time (column 9), kick (4), jitter (3), half the
    // picture, recovery speed (8).
    EXPECT_EQ(PlayerTestClasses::Calls(), (std::vector<std::string>{"Configure 0 0 0.16 2 3 128 128 200"}));
}

TEST_F(PlayerStartupTest, TheSpecialWeaponKeepsThePreviousWeaponsEntryOnScreen)
{
    Ref<PlayerController> player = Build();
    Begin();
    // Sets by hand the state after a change from slot 0 to the special weapon, then applies it
    // directly without running the switch sequence.
    player->previousWeaponButton = 2;
    player->selectedWeaponButton = 4;
    player->specialWeaponEnabled = false;
    player->ApplySelectedWeapon();
    EXPECT_TRUE(player->hudButtons[2]->get_enabled());
    EXPECT_TRUE(player->ammoTexts[0]->get_enabled());
    EXPECT_FALSE(player->hudButtons[3]->get_enabled());
    EXPECT_FALSE(player->ammoTexts[1]->get_enabled());
    EXPECT_TRUE(SameColor(player->hudButtons[4]->get_color(), GuiPalette::Statics().tint5)) << "not enabled";
    EXPECT_EQ(player->shotParamA, 60.0f);
    // The special weapon has its own push value: 100 is less than the 200 that slot 0 gets even at
    // zero power.
    EXPECT_EQ(player->shotParamB, 100.0f);
    EXPECT_EQ(player->shotParamC, player->weaponCol5[2]);
    EXPECT_TRUE(player->currentWeaponImage == player->weaponImages[0]) << "the view is never the special weapon's";

    // The flag changes nothing until the weapon is applied again; then the button goes from tint5
    // to tint0.
    player->specialWeaponEnabled = true;
    player->ApplySelectedWeapon();
    EXPECT_TRUE(SameColor(player->hudButtons[4]->get_color(), GuiPalette::Statics().tint0));
}

// The push is 200 plus 300 times power / 700, with power capped at 700. A power of 350 gives 200 +
// 150 = 350, and 1500 gives the same 500 as 700 does.
TEST_F(PlayerStartupTest, PushForceGrowsWithPenetrationPowerUpTo700)
{
    Ref<PlayerController> player = Build();
    Begin();
    const std::pair<float, float> rows[] = {{0, 200}, {350, 350}, {700, 500}, {1500, 500}};
    for (const auto& [power, push] : rows)
    {
        // Slot 0 is current after Begin, so its column entry is the one read. It is written after
        // Begin, when the tables have already filled the arrays.
        player->weaponCol5[0] = power;
        player->ApplySelectedWeapon();
        EXPECT_FLOAT_EQ(player->shotParamC, power);
        EXPECT_FLOAT_EQ(player->shotParamB, push) << power;
        EXPECT_EQ(player->shotParamA, 60.0f);
    }
}

TEST_F(PlayerStartupTest, WithoutKindTwoCodeTwoIsPlainAndOnlyTheCurrentPictureLoads)
{
    Picture("HUD/Main05");
    Equip(5, 0, 0);
    Ref<PlayerController> player = Build();
    // Must be set before Begin, because the weapon codes are turned into kinds while the loadout
    // is built.
    player->allowKind2 = false;
    Begin();
    EXPECT_EQ(player->weaponKind[0], 0) << "code 2 becomes 0";
    EXPECT_FALSE(player->scopeMode);
    EXPECT_EQ(LoadsOf("HUD/Main05"), 0) << "no weapon was current at the picture step";
    EXPECT_EQ(LoadsOf("HUD/Side0_L"), 0);

    // A scene that makes a weapon current first gets that one picture.
    Ref<PlayerController> second = Build();
    second->allowKind2 = false;
    // Button 3 is slot 1, so only the side weapon's picture is wanted. The count was still 0 after
    // the first rig, so the single load belongs to this one.
    second->selectedWeaponButton = 3;
    Begin();
    EXPECT_EQ(LoadsOf("HUD/Side0_L"), 1);
    EXPECT_EQ(LoadsOf("HUD/Main05"), 0);
}

TEST_F(PlayerStartupTest, TheSpecialButtonShowsTheSpecialWeaponsPicture)
{
    // Explosives 0, 1 and 2 carry codes 0, 3 and 4.
    const std::pair<int32_t, int32_t> rows[] = {{0, -1}, {1, 1}, {2, 2}};
    // The second number is the index into the button's picture list, with -1 for no change. Code 3
    // selects picture 1 and code 4 selects picture 2.
    for (const auto& [item, picture] : rows)
    {
        SCOPED_TRACE(item);
        Equip(0, 0, item);
        Ref<PlayerController> player = Build({.specialPicture = true});
        Begin();
        Ref<KeltoEngine::Texture> shown = player->hudButtons[4]->get_texture();
        Ref<Game::TextureIndexSetter> pictures =
            player->hudButtons[4]->get_gameObject()->GetComponent<Game::TextureIndexSetter>();
        if (picture < 0)
            EXPECT_FALSE(shown) << "other codes leave the button as it is";
        else
            EXPECT_TRUE(shown == pictures->textures[picture]);
    }
}

TEST_F(PlayerStartupTest, TheChargeWeaponTakesItsLayoutAndFourFrames)
{
    Ref<Texture2D> first = Picture("HUD/Main19");
    // The first frame is the plain weapon picture and the other three carry the suffixes _1 to _3,
    // so frame k matches entry k - 1 here.
    Ref<Texture2D> frames[] = {Picture("HUD/Main19_1"), Picture("HUD/Main19_2"), Picture("HUD/Main19_3")};
    Equip(19, 0, 0);
    Ref<PlayerController> player = Build();
    Begin();
    EXPECT_TRUE(player->weaponFrames[0] == first);
    for (int32_t k = 1; k < 4; ++k)
        EXPECT_TRUE(player->weaponFrames[k] == frames[k - 1]) << k;
    // Replaces the pivot of (128, 128) that the fixture gives each weapon picture.
    EXPECT_TRUE(player->weaponImageComponent->pivotX == 134 && player->weaponImageComponent->pivotY == 328);
    EXPECT_TRUE(player->weaponImageComponent->get_gameObject() == player->weaponImages[0]->get_gameObject());
}

TEST_F(PlayerStartupTest, TheBattleFlowsRequests)
{
    Ref<PlayerController> player = Build();
    Begin();
    // The flag arrives as a boxed value. A boxed integer 0 is accepted as false, and the call
    // returns the state it has just stored.
    EXPECT_TRUE(player->SetBattleEnded(BoxValue(true)));
    EXPECT_TRUE(player->battleEnded);
    EXPECT_FALSE(player->SetBattleEnded(BoxValue(0)));
    EXPECT_FALSE(player->battleEnded);

    Rounds({2, 1, 0}, {0, 0, 0});
    // This is the controller's own count, not the profile's. The refill fills slot 0 to its
    // magazine size of 30 and writes 120 to the profile's reserve without taking off the 28 added
    // rounds. The other slots keep their values.
    player->reserveAmmo[0] = 120;
    player->RefillSlot(0);
    EXPECT_EQ(Ints(m_Profile->loadedRounds), (std::vector<int32_t>{30, 1, 0}));
    EXPECT_EQ(Ints(m_Profile->reserveRounds), (std::vector<int32_t>{120, 0, 0}));
    player->ApplyQuality();
    EXPECT_FALSE(Log().Contains("Exception")) << Log().Text();
}
} // namespace
} // namespace PlayerTest
