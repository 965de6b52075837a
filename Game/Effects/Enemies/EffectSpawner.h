#pragma once
// Game.EffectSpawner: an enemy's weapon in its hand and everything visible
// about firing it, on the enemy's root object beside the enemy behaviour and
// its EffectAttachment. Five weapon modes: 0 throws the held weapon (the
// next Equip makes a new one), 1 fires a gun (ejected part and muzzle
// flash), 2 and 3 fire a gun and place a shot object near the target, 4
// launches a loaded accessory that the next Equip(false, true) re-attaches.
// It also detaches a part of the weapon, drops the weapon on death, drives
// a two-frame indicator with a scale pulse and plays the shot sound through
// the enemy's PresetSoundPlayer.
//
// Ejected and detached parts go through EffectCapList, so at most its
// capacity of them exists at once. Timers run on the scaled frame time.
// References the content must provide (target, owner, rigid bodies on the
// ejected prefabs, the indicator's renderer, the player-tagged object at
// Start) raise NullReferenceException when missing; every other optional
// reference is tested and its step skipped. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector3.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class AudioSource;
class GameObject;
class Transform;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class BattleController;
class DestructibleAnimated;
class EffectAttachment;
class PresetSoundPlayer;

class EffectSpawner : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(EffectSpawner, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, handA);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, handB);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, weaponPrefabA);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, weaponPrefabB);
    // The free weapon of a drop or a throw.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, droppedWeaponPrefab);
    // What launched objects aim at.
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, target);
    // A launched object's flight height and duration (3 each).
    KELTO_FIELD(public, float, launchValue1);
    KELTO_FIELD(public, float, launchValue2);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, accessoryMount);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, accessoryPrefab);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, accessoryLaunchPrefab);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, accessory);
    // Named like the weapon child it stands for.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, partPrefab);
    // Mode 0: the part was detached; mode 4: the accessory is loaded.
    KELTO_FIELD(public, bool, partState);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, ejectionPoint);
    // Base force of ejected objects ((-50, 100, -25)).
    KELTO_FIELD(public, KeltoEngine::Vector3, ejectionForce);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, muzzlePoint);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, muzzleFlashPrefab);
    KELTO_FIELD(public, float, muzzleFlashScale);
    // The one flash, re-used for every shot.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, muzzleFlash);
    // Seconds the flash stays visible (0.03).
    KELTO_FIELD(public, float, muzzleFlashDuration);
    KELTO_FIELD(public, float, muzzleFlashElapsed);
    // Degrees, 0 to 315 in steps of 45.
    KELTO_FIELD(public, float, muzzleFlashRoll);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, weapon);
    // Seconds of the current scale pulse (10).
    KELTO_FIELD(public, float, pulseDuration);
    KELTO_FIELD(public, float, pulseElapsed);
    KELTO_FIELD(public, float, indicatorBaseScale);
    // Seconds indicator frame 1 stays (3); 0 switches the frames off.
    KELTO_FIELD(public, float, frameDuration);
    KELTO_FIELD(public, float, frameElapsed);
    KELTO_FIELD(public, bool, useHandA);
    // Its renderer's main texture holds two frames side by side.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, indicator);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, objectEjectionPoint);
    KELTO_FIELD(public, int32_t, weaponMode);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, shotObjectPrefab);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, shotObject);
    KELTO_FIELD(public, Ref<DestructibleAnimated>, shotObjectComponent);
    KELTO_FIELD(public, Ref<EffectAttachment>, owner);
    KELTO_FIELD(public, Ref<BattleController>, battle);
    KELTO_FIELD(public, Ref<PresetSoundPlayer>, shotSound);
    // The source of the first shot sound, re-used by the later ones.
    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, shotSoundSource);
    // The enemy's uniform scale and the factor on every model it attaches
    // or spawns (1).
    KELTO_FIELD(public, float, modelScale);

    void ctor();

    // Equip(false, false).
    KELTO_METHOD(public_virtual, bool, Equip, ());
    // Places the weapon (mode 0 always re-seats it) and finds its named
    // points; true when a hand took the weapon.
    KELTO_METHOD(public_virtual, bool, Equip, (bool reseat, bool refreshPoints));
    KELTO_METHOD(public_virtual, void, AttachAccessory, ());
    // An existing weapon moves to hand A only while it belongs in hand B.
    KELTO_METHOD(public_virtual, bool, EquipInHandA, ());
    KELTO_METHOD(public_virtual, bool, EquipInHandB, ());
    // False when there was none.
    KELTO_METHOD(public_virtual, bool, DestroyWeapon, ());
    KELTO_METHOD(public_virtual, bool, DestroyAccessory, ());
    KELTO_METHOD(public_virtual, void, SetIndicatorScale, (float scale));
    // 1.5 times the base scale for duration seconds.
    KELTO_METHOD(public_virtual, void, PulseIndicator, (float duration));
    // Frame 0 or 1; a negative frame does nothing.
    KELTO_METHOD(public_virtual, void, SetIndicatorFrame, (int32_t frame));
    // Mode 0: the weapon's part becomes a free object.
    KELTO_METHOD(public_virtual, void, DetachPart, ());
    KELTO_METHOD(public_virtual, void, EjectObject, (Ref<KeltoEngine::GameObject> prefab));
    KELTO_METHOD(public_virtual, void, EjectPart, ());
    KELTO_METHOD(public_virtual, void, ShowMuzzleFlash, ());
    // The weapon falls as a free object.
    KELTO_METHOD(public_virtual, void, DropWeapon, ());
    KELTO_METHOD(public_virtual, void, SetWeaponMode, (int32_t mode));
    KELTO_METHOD(public_virtual, int32_t, GetWeaponMode, ());
    // A clone of prefab at origin, aimed at target.
    KELTO_METHOD(public_virtual, Ref<KeltoEngine::GameObject>, Launch,
                 (Ref<KeltoEngine::GameObject> origin, Ref<KeltoEngine::GameObject> prefab));
    KELTO_METHOD(public_virtual, void, ThrowWeapon, ());
    KELTO_METHOD(public_virtual, void, FireGun, ());
    // Modes 2 and 3: a shot object near the target playing clip value.
    KELTO_METHOD(public_virtual, void, SpawnShotObject, (int32_t value));
    // Removes the live shot object.
    KELTO_METHOD(public_virtual, void, CancelShotObject, ());
    // True when the damage removed the live shot object.
    KELTO_METHOD(public_virtual, bool, HitShotObject, (int32_t damage));
    KELTO_METHOD(public_virtual, void, FireAccessory, ());
    // One attack by mode, then the shot sound (not in mode 4).
    KELTO_METHOD(public_virtual, void, Attack, (int32_t value));
    // useHandA = (code == 1).
    KELTO_METHOD(public_virtual, void, SetHand, (int32_t code));
    KELTO_METHOD(public_virtual, void, SetTarget, (Ref<KeltoEngine::Transform> value));
    // The owner's health, 0 without one.
    KELTO_METHOD(public_virtual, float, GetOwnerHealth, ());
    // The owner's attack value, 1 without one.
    KELTO_METHOD(public_virtual, int32_t, GetOwnerAttack, ());
    KELTO_METHOD(public_virtual, void, PlayShotSound, ());
    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, LateUpdate, ());

private:
    // Under parent with the parent's rotation at its origin, scaled by
    // modelScale unless that is exactly 1.
    void Seat(const Ref<KeltoEngine::Transform>& object, const Ref<KeltoEngine::Transform>& parent);
    bool EquipInHand(const Ref<KeltoEngine::Transform>& hand, const Ref<KeltoEngine::GameObject>& prefab,
                     bool belongsThere);
    void FindGunPoints();
};
} // namespace Game
