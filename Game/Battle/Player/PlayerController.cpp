// PlayerController's defaults, its awake and start messages, the equipped
// weapon queries and what the battle flow asks of the player.
#include "Game/Battle/Player/PlayerController.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/AimRecoil.h"
#include "Game/Enemies/EnemiesLiterals.h"
#include "Game/Effects/Audio/GameDataSoundPlayer.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/ExpiringPickup.h"
#include "Game/Effects/SpriteSheetAnimator.h"
#include "Game/Effects/TextureIndexSetter.h"
#include "Game/Battle/Hits/ImpactEffects.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GuiElementLayout.h"
#include "Game/Toolkit/KeyInputController.h"
#include "Game/Toolkit/ScreenScale.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Audio/AudioSource.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/ParticleEmitter.h"
#include "ScriptingApi/Rendering/Screen.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Convert.h"

namespace Game
{
using KeltoEngine::Camera;
using KeltoEngine::Color;
using KeltoEngine::GUIText;
using KeltoEngine::GUITexture;
using KeltoEngine::Screen;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;
using System::String;

// Named, not anonymous: jumbo batches share one anonymous namespace.
namespace PlayerCore
{
// Slot n belongs to HUD button n + WEAPON_A_BUTTON, so slot 2 is the special weapon's. The arrays
// kept per slot have this length.
constexpr int32_t kSlotCount = 3;
constexpr int32_t kChargeFrameCount = 4;
// Screen layouts whose reference height is at least this are the tablet's.
constexpr float kTabletReferenceHeight = 768;
constexpr float kPhoneScaleMax = 3.0f;
constexpr float kTabletScaleMax = 5.0f;
// Lower end of both the pad and the drag scale, on phone and tablet alike; only the upper end
// differs.
constexpr float kScaleMin = 1.2f;
// Modes whose battles have no charge weapon.
constexpr int32_t kModeWithoutCharge = 2;
// Special-weapon codes with their own button picture.
constexpr int32_t kSpecialPictureCodeA = 3;
constexpr int32_t kSpecialPictureCodeB = 4;
// The weapon sound set is looked up by its class name.
constexpr const char* kWeaponSoundClassName = "GameDataSoundPlayer";
} // namespace PlayerCore

// Values set here hold until Awake, which multiplies several of them by the screen scale, so write
// those as they should be at scale 1. Arrays made with only a length start out zeroed or null.
void PlayerController::ctor()
{
    // One entry for each button index that cctor sets, 0 to 4.
    hudButtons = Array<GUITexture>::New(5);
    ammoTexts = Array<GUIText>::New(PlayerCore::kSlotCount);
    specialWeaponEnabled = true;
    allowKind2 = true;
    messageWrapWidth = 32;
    messageDuration = 2.0f;
    magazineSize = Array<int32_t>::New(PlayerCore::kSlotCount);
    reserveAmmo = Array<int32_t>::New(PlayerCore::kSlotCount);
    weaponKind = Array<int32_t>::New(PlayerCore::kSlotCount);
    fireInterval = Array<float>::New(PlayerCore::kSlotCount);
    spread = Array<int32_t>::New(PlayerCore::kSlotCount);
    weaponCol4 = Array<int32_t>::New(PlayerCore::kSlotCount);
    weaponCol5 = Array<float>::New(PlayerCore::kSlotCount);
    weaponCol6 = Array<float>::New(PlayerCore::kSlotCount);
    weaponCol7 = Array<float>::New(PlayerCore::kSlotCount);
    weaponCol8 = Array<float>::New(PlayerCore::kSlotCount);
    weaponCol9 = Array<float>::New(PlayerCore::kSlotCount);
    weaponCol10 = Array<int32_t>::New(PlayerCore::kSlotCount);
    shotTimer = Array<float>::New(PlayerCore::kSlotCount);
    controlMode = 1;
    padScaleMax = 4.0f;
    padScaleMin = PlayerCore::kScaleMin;
    dragScaleMax = 4.0f;
    dragScaleMin = PlayerCore::kScaleMin;
    sensitivityLevel = 5;
    dragDeadZone = 0.75f;
    swipeSpeedMin = 2.0f;
    swipeSpeedMax = 10.0f;
    swipeWindow = 0.05f;
    // Smoothing levels 0-3: the higher the level, the more a slow swipe is
    // damped.
    swipeFactorByLevel = Array<float>::New({1.0f, 0.8f, 0.6f, 0.4f});
    edgeAimEnabled = true;
    guideBlinkEnabled = true;
    guideBlinking = true;
    guideBlinkDuration = 3.0f;
    guideBlinkInterval = 0.3f;
    sampleCount = 5;
    sampleTimes = Array<float>::New(5);
    samplePositions = Array<Vector2>::New(5);
    weaponImages = Array<GUITexture>::New(PlayerCore::kSlotCount);
    scopeTextures = Array<KeltoEngine::Texture2D>::New(2);
    weaponFrames = Array<KeltoEngine::Texture2D>::New(PlayerCore::kChargeFrameCount);
    frameDelays1 = Array<float>::New({0.0f, 0.1f, 0.3f, 0.3f});
    // The outer array starts with four null rows, so each needs its own array. Rows 2 and 3 are
    // equal but separate: a write to one does not reach the other.
    frameSequences = Array<Array<int32_t>>::New(4);
    frameSequences[0] = Array<int32_t>::New({0, 255, 255});
    frameSequences[1] = Array<int32_t>::New({1, 255, 255});
    frameSequences[2] = Array<int32_t>::New({2, 3, 255});
    frameSequences[3] = Array<int32_t>::New({2, 3, 255});
    frameDelays2 = Array<float>::New({0.0f, 0.1f, 0.1f, 0.03f});
    aimTouchId = -1;
    fireTouchId = -1;
    recoilDuration = 0.2f;
    recoilScale = 1.2f;
    recoilKick = 10.0f;
    muzzleDistance = 1.5f;
    lobOriginDistance = 0.5f;
    directOriginDistance = 3.0f;
    directOriginDrop = -0.2f;
    secondaryOffset = Vector2(0, -40);
    secondaryDistance = 1.5f;
    keyRampEndAtMax = 14.0f;
    keyRampEndAtMin = 8.0f;
    keyRampStartAtMax = 1.2f;
    keyRampStartAtMin = 0.8f;
    stickSpeedAtMax = 8.0f;
    stickSpeedAtMin = 12.0f;
    stickBaseAtMax = 20.0f;
    stickBaseAtMin = 30.0f;
    // Six texts, as many as messageImagePaths has pictures. A new message needs an entry here, a
    // longer path array and one more kMessagePictures entry.
    messageTexts = Array<String>::New({
        "No weapon in the other slot"_s,
        "The other weapon is out of ammo"_s,
        "Out of ammo: switching weapon"_s,
        "No special weapon ready"_s,
        "No weapon switch in this stage"_s,
        "The special weapon is locked"_s,
    });
    // The loop takes its bound from this length, so kMessagePictures must hold at least six
    // entries.
    messageImagePaths = Array<String>::New(6);
    for (int32_t i = 0; i < messageImagePaths->Length(); ++i)
        messageImagePaths[i] = String::New(kMessagePictures[i]);
}

// These indices address hudButtons, and Start subtracts WEAPON_A_BUTTON from SPECIAL_BUTTON to get
// a weapon slot. Renumbering them therefore shifts the slots as well.
void PlayerController::cctor()
{
    StaticFields& s = Statics();
    s.FIRE_BUTTON = 0;
    s.ACTION_BUTTON = 1;
    s.WEAPON_A_BUTTON = 2;
    s.WEAPON_B_BUTTON = 3;
    s.SPECIAL_BUTTON = 4;
}

// Does the work that depends on the screen and must run once per object, because distances are
// scaled in place: at scale 2, swipeSpeedMin goes from 2 to 4, and a second run would make it 8.
void PlayerController::Awake()
{
    LogInDevelopment("PlayerController: awake"_s);
    // Awake runs before any layout's Start: make the screen's scale current.
    ScreenScale::Setup(ScreenFit::FitHeight);
    const float scale = ScreenScale::GetScale();
    // A reference height of 640 gives a maximum of 3, while exactly 768 already counts as a tablet
    // and gives 5. Either one replaces the 4 set by ctor.
    const bool phone = ScreenScale::GetReferenceHeight() < PlayerCore::kTabletReferenceHeight;
    const float scaleMax = phone ? PlayerCore::kPhoneScaleMax : PlayerCore::kTabletScaleMax;
    padScaleMax = scaleMax;
    dragScaleMax = scaleMax;
    padScaleMin = PlayerCore::kScaleMin;
    dragScaleMin = PlayerCore::kScaleMin;
    dragDeadZone *= scale;
    swipeSpeedMin *= scale;
    swipeSpeedMax *= scale;
    ResetAimSamples();

    // Sized from the array as it is now, not from a fixed five, so each touch button keeps the
    // index of its texture.
    hudTouchButtons = Array<TouchButton>::New(hudButtons->Length());
    for (int32_t i = 0; i < hudButtons->Length(); ++i)
        hudTouchButtons[i] = New<TouchButton>(hudButtons[i]);

    reloadGauge = reloadIndicator->GetComponent<SpriteSheetAnimator>();
    reloadIndicator->SetActive(false);

    // The scope is optional. Without its camera, scopeDepth and scopeOverlayComponent are not set
    // here and recoilKick keeps its unscaled value.
    if (scopeCamera)
    {
        scopeCamera->set_enabled(false);
        Ref<Camera> main = Camera::get_main();
        // Measured before the anchor moves, then used again as the z of the screen centre, so the
        // anchor is centred without changing its depth from the main camera.
        const float depth = main->WorldToScreenPoint(scopeAnchor->get_transform()->get_position()).z;
        scopeDepth = BoxValue(depth);
        // Whole-number halves: a width of 1135 gives 567, not 567.5.
        const Vector3 centre(static_cast<float>(Div(Screen::get_width(), 2)),
                             static_cast<float>(Div(Screen::get_height(), 2)), depth);
        scopeAnchor->get_transform()->set_position(main->ScreenToWorldPoint(centre));
        scopeOverlayComponent = scopeOverlay->GetComponent<GuiElementLayout>();
        recoilKick *= scale;
    }

    profile = GameState::GetPlayerProfile();
    // Offsets grow with the screen too: at scale 1.5 the secondary offset of (0, -40) becomes (0,
    // -60).
    guideOffset = guideOffset * scale;
    muzzleOffset = muzzleOffset * scale;
    secondaryOffset = secondaryOffset * scale;
    sensitivityGuide->set_color(Color(1, 1, 1, 1));
}

// The order matters: SetupWeapons comes before the steps that read the weapon tables, which ctor
// leaves zeroed, and the battle controller is fetched here, so TutorialStep has no step to report
// earlier.
void PlayerController::Start()
{
    LogInDevelopment("PlayerController: start"_s);
    keyInput = GameState::GetKeyInput();
    battleController = GetComponent<BattleControllerBase>();
    weaponRecoil = GetComponent<AimRecoil>();
    // The emitter may be missing; one that is found starts switched off.
    muzzleEmitter = get_gameObject()->FindComponentInChildren<KeltoEngine::ParticleEmitter>();
    if (muzzleEmitter)
        muzzleEmitter->set_emit(false);

    SetupWeapons();

    // Button 4 minus button 2 gives slot 2. Code 3 selects texture 1 and code 4 texture 2; with
    // another code, or no setter on the button, the picture stays as it is.
    const int32_t specialCode = weaponKind[Statics().SPECIAL_BUTTON - Statics().WEAPON_A_BUTTON];
    if (Ref<TextureIndexSetter> picture =
            hudButtons[Statics().SPECIAL_BUTTON]->get_gameObject()->GetComponent<TextureIndexSetter>())
    {
        if (specialCode == PlayerCore::kSpecialPictureCodeA)
            picture->SetTextureIndex(1);
        else if (specialCode == PlayerCore::kSpecialPictureCodeB)
            picture->SetTextureIndex(2);
    }

    ApplyControlSettings();
    LoadWeaponPictures();
    ApplySelectedWeapon();
    if (HasChargeWeapon())
        PrepareChargeWeapon();
    ShowMessage(false, 0);
    // Looked up by name and then cast, so a missing component leaves null here.
    weaponSounds = As<GameDataSoundPlayer>(GetComponent(String::New(PlayerCore::kWeaponSoundClassName)));

    // Exactly one of the two message elements is enabled: the text for language index 0, the
    // picture for the others.
    const bool textLanguage = GameState::Statics().languageIndex == 0;
    messageText->set_enabled(textLanguage);
    messageImage->set_enabled(!textLanguage);
}

// Reads the profile from GameState and not from the field Awake fills, so it does not depend on
// Awake having run. The slot must lie within equippedItems.
int32_t PlayerController::GetEquippedWeapon(int32_t slot)
{
    return GameState::Statics().profile->equippedItems[slot];
}

// The mode is tested first, so in mode 2 the equipment is not read. Only slot 0 counts; the same
// item in another slot gives false.
bool PlayerController::HasChargeWeapon()
{
    if (GameState::Statics().currentMode == PlayerCore::kModeWithoutCharge)
        return false;
    return GetEquippedWeapon(0) == kChargeWeaponItem;
}

int32_t PlayerController::TutorialStep()
{
    return battleController ? battleController->tutorialStep : BattleControllerBase::kNoTutorial;
}

// Takes a boxed value: null counts as false and a non-zero number as true. The result is the flag
// just stored.
bool PlayerController::SetBattleEnded(Ref<System::Object> value)
{
    battleEnded = System::Convert::ToBoolean(value.Get());
    return battleEnded;
}

// Overwrites the rounds and does not add to them: a slot with a magazine of 30 and a reserve of 90
// ends at exactly those numbers. Awake must have set the profile, and the two tables must be
// filled, or the slot is set to zero.
void PlayerController::RefillSlot(int32_t slot)
{
    profile->loadedRounds[slot] = magazineSize[slot];
    profile->reserveRounds[slot] = reserveAmmo[slot];
}

void PlayerController::ApplyQuality()
{
    const int32_t level = GameState::GetQualityLevel();
    LogInDevelopment("PlayerController: quality level "_s + level);
}

// Puts every sample at time 0 in the corner at full width and height, then restarts the index, so
// no position from before the reset remains. sampleCount must not exceed the length of the two
// arrays.
void PlayerController::ResetAimSamples()
{
    const Vector2 corner(static_cast<float>(Screen::get_width()), static_cast<float>(Screen::get_height()));
    for (int32_t i = 0; i < sampleCount; ++i)
    {
        sampleTimes[i] = 0;
        samplePositions[i] = corner;
    }
    sampleIndex = 0;
}

// The flag is stored, not worked out on reading, so call this again after the slot or its weapon
// code changes.
void PlayerController::UpdateAutomaticFlag()
{
    const int32_t code = weaponKind[GetWeaponSlot()];
    // Both ends of the range count: 52 and 60 give automatic fire, 51 and 61 do not.
    autoFire = code == 1 || code == 4 || code == 101 || (code >= 52 && code <= 60);
}
Ref<PlayerController> PlayerController::FindTagged(const char* missingNote)
{
    // The controller may sit on a child of the tagged object. Either one missing gives null, which
    // callers must check; the note is logged in debug builds only.
    Ref<KeltoEngine::GameObject> tagged = KeltoEngine::GameObject::FindWithTag(EnemyLiterals::PlayerTag());
    Ref<PlayerController> found = tagged ? tagged->FindComponentInChildren<PlayerController>() : nullptr;
    if (!found && KeltoEngine::Debug::get_isDebugBuild())
        KeltoEngine::Debug::Log(System::String::New(missingNote));
    return found;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::PlayerController, "Assembly-CSharp", "Game", "PlayerController") {}
