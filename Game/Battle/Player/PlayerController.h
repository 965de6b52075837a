#pragma once
// Game.PlayerController: the player's side of a battle, on the player
// object. It arms three weapon slots (0 primary, 1 secondary, 2 special)
// from the profile's equipped items, lays out the five HUD entries (fire,
// reload, the two weapon icons, the special button), and turns touches,
// keys and the stick into aiming (drag or touch-pad mode, a normal and a
// scope view, recoil), shots, reloads, weapon switches and the special
// weapon, tied to the battle tutorial's steps.
//
// The aim point is not stored: it is where the view that follows it stands
// (the current weapon picture's pixel-inset origin plus its layout pivot,
// or the scope overlay's). Screen positions are pixels, origin lower left.
// Ammunition and the player's records live in the PlayerProfile.
//
// Optional references (scopeCamera, keyInput, weaponRecoil, weaponSounds,
// muzzleEmitter, the special button's TextureIndexSetter) are tested and
// skipped when absent; a missing required scene reference raises the
// engine's NullReferenceException in the operation that needs it.
//
// Split by aspect: _Loadout (weapon set-up and selection), _Sounds,
// _Settings (control settings), _Messages (messages and ammo labels), _Aim
// (aim placement and recoil), _View (weapon view and input lock).
//
// Main thread only; the switch and reload sequences are coroutines of this
// component.

#include "Game/Battle/BattleControllerBase.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Input/Touch.h"
#include "ScriptingApi/Math/Ray.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class AudioSource;
class Camera;
class GameObject;
class ParticleEmitter;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class AimRecoil;
class EffectAttachment;
class ExpiringPickup;
class GameDataSoundPlayer;
class GuiElementLayout;
class ImpactEffects;
class KeyInputController;
class PlayerProfile;
class SpriteSheetAnimator;

class PlayerController : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(PlayerController, KeltoEngine::ScriptBehaviour)

public:
    // The aim pad of touch-pad aiming, also its on-screen hint.
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, sensitivityGuide);
    // Five entries, indexed by the HUD constants below.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, hudButtons);
    // One label per weapon slot.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUIText>>, ammoTexts);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, reloadIndicator);
    // One per HUD entry, built in Awake.
    KELTO_FIELD(public, Ref<Array<TouchButton>>, hudTouchButtons);
    // HUD indices: 0 until a weapon is chosen, else 2, 3 or 4.
    KELTO_FIELD(public, int32_t, previousWeaponButton);
    KELTO_FIELD(public, int32_t, selectedWeaponButton);
    KELTO_FIELD(public, bool, specialWeaponEnabled);
    KELTO_FIELD(public, bool, allowKind2);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, messageText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, messageImage);
    KELTO_FIELD(public, int32_t, messageWrapWidth);
    KELTO_FIELD(public, bool, messageShown);
    // Seconds.
    KELTO_FIELD(public, float, messageDuration);
    KELTO_FIELD(public, float, messageTimer);
    // Per weapon slot, from the weapon table's columns 0-10 (reserveAmmo is
    // not in the table).
    KELTO_FIELD(public, Ref<Array<int32_t>>, magazineSize);
    KELTO_FIELD(public, Ref<Array<int32_t>>, reserveAmmo);
    KELTO_FIELD(public, Ref<Array<int32_t>>, weaponKind);
    KELTO_FIELD(public, Ref<Array<float>>, fireInterval);
    KELTO_FIELD(public, Ref<Array<int32_t>>, spread);
    KELTO_FIELD(public, Ref<Array<int32_t>>, weaponCol4);
    KELTO_FIELD(public, Ref<Array<float>>, weaponCol5);
    KELTO_FIELD(public, Ref<Array<float>>, weaponCol6);
    KELTO_FIELD(public, Ref<Array<float>>, weaponCol7);
    KELTO_FIELD(public, Ref<Array<float>>, weaponCol8);
    KELTO_FIELD(public, Ref<Array<float>>, weaponCol9);
    KELTO_FIELD(public, Ref<Array<int32_t>>, weaponCol10);
    KELTO_FIELD(public, Ref<Array<float>>, shotTimer);
    KELTO_FIELD(public, bool, autoFire);
    KELTO_FIELD(public, bool, specialOnly);
    KELTO_FIELD(public, bool, cancelReload);
    KELTO_FIELD(public, Ref<SpriteSheetAnimator>, reloadGauge);
    KELTO_FIELD(public, bool, scopeMode);
    KELTO_FIELD(public, bool, runBestPending);
    KELTO_FIELD(public, float, runBestDelay);
    // 1 touch-pad aiming, 0 drag aiming.
    KELTO_FIELD(public, int32_t, controlMode);
    KELTO_FIELD(public, float, padScaleMax);
    KELTO_FIELD(public, float, padScaleMin);
    KELTO_FIELD(public, float, dragScaleMax);
    KELTO_FIELD(public, float, dragScaleMin);
    // 0 to 10.
    KELTO_FIELD(public, int32_t, sensitivityLevel);
    KELTO_FIELD(public, KeltoEngine::Vector2, dragDelta);
    KELTO_FIELD(public, KeltoEngine::Vector2, dragStart);
    KELTO_FIELD(public, KeltoEngine::Vector2, dragLast);
    KELTO_FIELD(public, float, dragDeadZone);
    KELTO_FIELD(public, KeltoEngine::Vector2, guideOffset);
    KELTO_FIELD(public, float, aimSensitivity);
    KELTO_FIELD(public, float, swipeSpeedMin);
    KELTO_FIELD(public, float, swipeSpeedMax);
    KELTO_FIELD(public, float, swipeWindow);
    KELTO_FIELD(public, Ref<Array<float>>, swipeFactorByLevel);
    KELTO_FIELD(public, bool, edgeAimEnabled);
    KELTO_FIELD(public, bool, edgeAimAllSides);
    KELTO_FIELD(public, bool, guideBlinkEnabled);
    KELTO_FIELD(public, bool, guideBlinking);
    KELTO_FIELD(public, float, guideBlinkDuration);
    KELTO_FIELD(public, float, guideBlinkInterval);
    KELTO_FIELD(public, float, guideBlinkTimer);
    KELTO_FIELD(public, float, guideBlinkElapsed);
    KELTO_FIELD(public, int32_t, sampleCount);
    // Real time of each aim sample.
    KELTO_FIELD(public, Ref<Array<float>>, sampleTimes);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Vector2>>, samplePositions);
    KELTO_FIELD(public, int32_t, sampleIndex);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, weaponImages);
    // Slots 0 and 1.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture2D>>, scopeTextures);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, currentWeaponImage);
    KELTO_FIELD(public, Ref<KeltoEngine::Camera>, scopeCamera);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, scopeOverlay);
    KELTO_FIELD(public, Ref<KeltoEngine::GUITexture>, scopeOverlayB);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, scopeAnchor);
    // The charge weapon's four pictures.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture2D>>, weaponFrames);
    KELTO_FIELD(public, int32_t, frameIndex);
    KELTO_FIELD(public, float, frameTimer);
    // Charge level 0 to 3.
    KELTO_FIELD(public, int32_t, frameSet);
    KELTO_FIELD(public, Ref<Array<float>>, frameDelays1);
    // Seconds held.
    KELTO_FIELD(public, float, frameHold);
    // [level][step]; 255 ends a sequence.
    KELTO_FIELD(public, Ref<Array<Array<int32_t>>>, frameSequences);
    KELTO_FIELD(public, Ref<Array<float>>, frameDelays2);
    KELTO_FIELD(public, bool, frameLock);
    KELTO_FIELD(public, Ref<GuiElementLayout>, scopeOverlayComponent);
    KELTO_FIELD(public, Ref<GuiElementLayout>, weaponImageComponent);
    KELTO_FIELD(public, Ref<GuiElementLayout>, previousImageComponent);
    // A boxed float: the scope anchor's depth before the main camera.
    KELTO_FIELD(public, Ref<System::Object>, scopeDepth);
    // Finger IDs; -1 none.
    KELTO_FIELD(public, int32_t, aimTouchId);
    KELTO_FIELD(public, int32_t, fireTouchId);
    KELTO_FIELD(public, Ref<KeltoEngine::ParticleEmitter>, muzzleEmitter);
    KELTO_FIELD(public, bool, inputLocked);
    KELTO_FIELD(public, bool, paused);
    KELTO_FIELD(public, bool, recoiling);
    KELTO_FIELD(public, float, recoilDuration);
    KELTO_FIELD(public, float, recoilTimer);
    KELTO_FIELD(public, float, recoilScale);
    KELTO_FIELD(public, KeltoEngine::Vector2, recoilOffset);
    KELTO_FIELD(public, float, recoilKick);
    KELTO_FIELD(public, Ref<ImpactEffects>, impactEffects);
    KELTO_FIELD(public, KeltoEngine::Vector2, muzzleOffset);
    KELTO_FIELD(public, float, muzzleDistance);
    KELTO_FIELD(public, float, lobOriginDistance);
    KELTO_FIELD(public, float, directOriginDistance);
    KELTO_FIELD(public, float, directOriginDrop);
    KELTO_FIELD(public, KeltoEngine::Vector2, secondaryOffset);
    KELTO_FIELD(public, float, secondaryDistance);
    KELTO_FIELD(public, int32_t, shotLayerMask);
    // Range, push force and penetration power of the current weapon's shot.
    KELTO_FIELD(public, float, shotParamA);
    KELTO_FIELD(public, float, shotParamB);
    KELTO_FIELD(public, float, shotParamC);
    KELTO_FIELD(public, KeltoEngine::Vector2, aimPoint);
    KELTO_FIELD(public, Ref<AimRecoil>, weaponRecoil);
    KELTO_FIELD(public, Ref<BattleControllerBase>, battleController);
    KELTO_FIELD(public, Ref<ExpiringPickup>, lastHitDrop);
    KELTO_FIELD(public, Ref<EffectAttachment>, lastHitTarget);
    KELTO_FIELD(public, Ref<PlayerProfile>, profile);
    KELTO_FIELD(public, Ref<KeyInputController>, keyInput);
    // Key and stick aim speeds at sensitivity levels 10 (Max) and 0 (Min).
    KELTO_FIELD(public, float, keyRampEndAtMax);
    KELTO_FIELD(public, float, keyRampEndAtMin);
    KELTO_FIELD(public, float, keyRampStartAtMax);
    KELTO_FIELD(public, float, keyRampStartAtMin);
    KELTO_FIELD(public, float, stickSpeedAtMax);
    KELTO_FIELD(public, float, stickSpeedAtMin);
    KELTO_FIELD(public, float, stickBaseAtMax);
    KELTO_FIELD(public, float, stickBaseAtMin);
    KELTO_FIELD(public, Ref<GameDataSoundPlayer>, weaponSounds);
    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, childAudio);
    KELTO_FIELD(public, float, tutorialTimer);
    KELTO_FIELD(public, float, tutorialAimDistance);
    KELTO_FIELD(public, Ref<Array<System::String>>, messageTexts);
    // Entries 0, 1 and 2 are one picture.
    KELTO_FIELD(public, Ref<Array<System::String>>, messageImagePaths);
    // Set when the battle has ended: Update returns at once.
    KELTO_FIELD(public, bool, battleEnded);

    // HUD indices; a weapon entry's slot is its index - WEAPON_A_BUTTON.
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, int32_t, FIRE_BUTTON);
        KELTO_FIELD(public, int32_t, ACTION_BUTTON);
        KELTO_FIELD(public, int32_t, WEAPON_A_BUTTON);
        KELTO_FIELD(public, int32_t, WEAPON_B_BUTTON);
        KELTO_FIELD(public, int32_t, SPECIAL_BUTTON);
    };
    KELTO_STATICS(StaticFields)

    // The name of the child object that carries the shot-sound source.
    static constexpr const char* kShotSoundObjectName = "Shot Sound";
    // Between the magazine and the reserve in an ammo label.
    static constexpr const char* kAmmoSeparator = " / ";
    // Appended to a charge-weapon picture name before the frame number.
    static constexpr const char* kFrameSeparator = "_";
    // The message pictures by message index; messages 0-2 all say that a
    // weapon cannot be used and share one.
    static constexpr const char* kMessagePictures[6] = {
        "Messages/NoWeapon", "Messages/NoWeapon", "Messages/NoWeapon",
        "Messages/NoSpecial", "Messages/NoSwitch", "Messages/SpecialLocked",
    };
    // The controller of the object with the player tag (its children
    // included); null when there is none, which development builds log as
    // missingNote. For the screens that only play the player's sounds.
    static Ref<PlayerController> FindTagged(const char* missingNote);

    // The input settings' virtual button of the special weapon (editor
    // platforms only).
    static constexpr const char* kSpecialButtonName = "Special";
    // Layers of a shot's walk: a hit on the stop layer after the first ends
    // it; a target-layer root is re-armed and a drop-layer object collected
    // after it (the names the hit processing uses for target layer 1 and
    // solid layer 1).
    static constexpr const char* kStopLayer = "ShotStop";
    static constexpr const char* kTargetLayer = "Enemy";
    static constexpr const char* kDropLayer = "Drop";
    // The sound component of a drop, looked up by class name.
    static constexpr const char* kDropSoundClassName = "PresetSoundPlayer";
    // The charge weapon: item 19 of slot 0.
    static constexpr int32_t kChargeWeaponItem = 19;

    void ctor();
    static void cctor();

    KELTO_METHOD(public_virtual, void, SetupWeapons, ());
    KELTO_METHOD(public_virtual, void, CreateWeaponSound, (int32_t index));
    KELTO_METHOD(public_virtual, void, StopWeaponSound, ());
    KELTO_METHOD(public_virtual, void, AddWeaponSound, (int32_t index));
    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, ApplyControlSettings, ());
    KELTO_METHOD(public_virtual, KeltoEngine::Vector2, IntersectSegments,
                 (float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4));
    KELTO_METHOD(public_virtual, KeltoEngine::Vector2, EdgeAimPoint,
                 (KeltoEngine::Rect area, KeltoEngine::Vector2 point));
    KELTO_METHOD(public_virtual, int32_t, GetWeaponSlot, ());
    KELTO_METHOD(public_virtual, void, ApplySelectedWeapon, ());
    KELTO_METHOD(public_virtual, Enumerator, SwitchWeaponRoutine, ());
    KELTO_METHOD(public_virtual, void, UpdateAmmoLabel, (int32_t slot));
    KELTO_METHOD(public_virtual, void, UpdateAutomaticFlag, ());
    KELTO_METHOD(public_virtual, void, ShowMessage, (bool show, int32_t index));
    KELTO_METHOD(public_virtual, void, ReleaseAim, ());
    KELTO_METHOD(public_virtual, void, ReleaseFire, ());
    KELTO_METHOD(public_virtual, void, ResetAimSamples, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    // Clears specialOnly and cancelReload: the sequences stop with the
    // component.
    KELTO_METHOD(public, void, OnDisable, ());
    KELTO_METHOD(public_virtual, float, GetSwipeFactor, ());
    KELTO_METHOD(public_virtual, int32_t, RefillAmmo, ());
    KELTO_METHOD(public_virtual, Enumerator, ReloadRoutine, ());
    KELTO_METHOD(public_virtual, bool, CanFire, ());
    KELTO_METHOD(public_virtual, bool, Fire, ());
    KELTO_METHOD(public_virtual, Ref<Array<int32_t>>, ShootRay,
                 (int32_t weaponCode, float offsetX, float offsetY, float range, float pushForce, float penetration,
                  float falloff));
    KELTO_METHOD(public_virtual, void, Launch, (bool direct, float range, float force, float power));
    KELTO_METHOD(public_virtual, void, ShowShotEffect, (float offsetX, float offsetY));
    KELTO_METHOD(public_virtual, void, HideWeaponView, ());
    KELTO_METHOD(public_virtual, void, ShowWeaponView, ());
    KELTO_METHOD(public_virtual, void, HideViews, ());
    KELTO_METHOD(public_virtual, void, LockInput, ());
    KELTO_METHOD(public_virtual, void, UnlockInput, ());
    KELTO_METHOD(public_virtual, void, Resume, ());
    // The value as a bool (a number other than 0 is true); returns it.
    KELTO_METHOD(public_virtual, bool, SetPaused, (Ref<System::Object> value));
    KELTO_METHOD(public_virtual, void, AfterShot, ());
    KELTO_METHOD(public_virtual, void, EndRecoil, ());
    KELTO_METHOD(public_virtual, void, StepRecoil, ());
    KELTO_METHOD(public_virtual, void, ApplyWeaponView, ());
    KELTO_METHOD(public_virtual, void, RefreshWeaponView, ());
    KELTO_METHOD(public_virtual, void, CarryAimOver, (bool wasScope));
    KELTO_METHOD(public_virtual, void, MoveAim, (KeltoEngine::Vector2 delta));
    KELTO_METHOD(public_virtual, void, AimAt, (KeltoEngine::Vector2 point));
    // x into [bounds.x, bounds.width], y into [bounds.y, bounds.height]: the
    // width and height are the maxima, not sizes.
    KELTO_METHOD(public_virtual, KeltoEngine::Vector2, ClampToRect,
                 (KeltoEngine::Vector2 point, KeltoEngine::Rect bounds));
    KELTO_METHOD(public_virtual, void, AdvanceTimedTutorialStep, ());
    KELTO_METHOD(public_virtual, void, PullTrigger, ());
    KELTO_METHOD(public_virtual, void, PressReload, ());
    KELTO_METHOD(public_virtual, void, FireSpecial, ());
    KELTO_METHOD(public_virtual, void, PressWeaponButton, ());
    // False in game mode 2; else slot 0 holds the charge weapon.
    KELTO_METHOD(public_virtual, bool, HasChargeWeapon, ());

    // The item equipped in a weapon slot, -1 when empty; a slot outside the
    // profile's equipped array raises IndexOutOfRangeException.
    KELTO_METHOD(public_static, int32_t, GetEquippedWeapon, (int32_t slot));
    KELTO_METHOD(public_static, void, RecordBestShotDefeats, (int32_t count));
    // Closes the open run: the run record and the profile's run count.
    KELTO_METHOD(public_static, void, CommitRunBest, ());
    // The smoothing level of the current control mode's setting.
    KELTO_METHOD(public_static, int32_t, GetAimSmoothingLevel, ());

    // Asked of the player by the battle flow and the HUD.
    // Like SetPaused's conversion; while set, Update returns at once.
    KELTO_METHOD(public_virtual, bool, SetBattleEnded, (Ref<System::Object> value));
    // Slot's magazine and reserve back to the loadout's sizes.
    KELTO_METHOD(public_virtual, void, RefillSlot, (int32_t slot));
    // Re-reads the quality level; nothing in the player depends on it.
    KELTO_METHOD(public_virtual, void, ApplyQuality, ());

private:
    // Start's picture step and its charge-weapon step (_Loadout).
    void LoadWeaponPictures();
    void PrepareChargeWeapon();
    // The aim point of a view: its pixel-inset origin plus its pivot.
    static KeltoEngine::Vector2 AimPointOf(const Ref<KeltoEngine::GUITexture>& view,
                                           const Ref<GuiElementLayout>& layout);
    // The tutorial step; a scene without a battle controller has none (19).
    int32_t TutorialStep();
    // The frame update's steps (_Input, _Keys).
    void HandleTouches();
    void HandleTouch(KeltoEngine::Touch touch);
    void DragStep(KeltoEngine::Vector2 point);
    // Touch-pad aiming at point, through the smoothing dead zone.
    void PadAim(KeltoEngine::Vector2 point, bool began);
    void HandleKeys();
    void StepChargeAnimation(float dt);
    // The special weapon by its button or key: message 5 while it is off,
    // message 3 without an item or rounds, else it fires (_Buttons).
    bool IsSpecialWeaponReady();
    void UseSpecialWeapon();
    // The shot's offset from the aim point: the recoil component's kick for
    // the view's corner, (0, 0) without one (_Firing).
    KeltoEngine::Vector2 ShotOffset();
    // The main camera's ray through the aim point moved by the offsets,
    // y downward (_Shots).
    KeltoEngine::Ray AimRay(float offsetX, float offsetY);
    // The bodies of the two sequences (_Sequences).
    static Enumerator SwitchSequence(Ref<PlayerController> self);
    static Enumerator ReloadSequence(Ref<PlayerController> self);
};
} // namespace Game
