#pragma once
// Game.EffectSpawner: an enemy's weapon in its hand and everything visible
// about firing it (thrown weapon, gun with ejected part and muzzle flash,
// shot objects near the target, a loaded accessory), and its indicator.
// Declared ahead of its own work with its fields and only what the enemy
// kinds call; each call raises NotImplementedException until its own work
// completes it. Partner types that have not landed are plain components.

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
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, droppedWeaponPrefab);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, target);
    KELTO_FIELD(public, float, launchValue1);
    KELTO_FIELD(public, float, launchValue2);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, accessoryMount);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, accessoryPrefab);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, accessoryLaunchPrefab);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, accessory);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, partPrefab);
    KELTO_FIELD(public, bool, partState);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, ejectionPoint);
    KELTO_FIELD(public, KeltoEngine::Vector3, ejectionForce);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, muzzlePoint);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, muzzleFlashPrefab);
    KELTO_FIELD(public, float, muzzleFlashScale);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, muzzleFlash);
    KELTO_FIELD(public, float, muzzleFlashDuration);
    KELTO_FIELD(public, float, muzzleFlashElapsed);
    KELTO_FIELD(public, float, muzzleFlashRoll);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, weapon);
    KELTO_FIELD(public, float, pulseDuration);
    KELTO_FIELD(public, float, pulseElapsed);
    KELTO_FIELD(public, float, indicatorBaseScale);
    KELTO_FIELD(public, float, frameDuration);
    KELTO_FIELD(public, float, frameElapsed);
    KELTO_FIELD(public, bool, useHandA);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, indicator);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, objectEjectionPoint);
    KELTO_FIELD(public, int32_t, weaponMode);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, shotObjectPrefab);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, shotObject);
    // A DestructibleAnimated.
    KELTO_FIELD(public, Ref<KeltoEngine::Component>, shotObjectComponent);
    KELTO_FIELD(public, Ref<EffectAttachment>, owner);
    KELTO_FIELD(public, Ref<BattleController>, battle);
    KELTO_FIELD(public, Ref<PresetSoundPlayer>, shotSound);
    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, shotSoundSource);
    KELTO_FIELD(public, float, modelScale);

    void ctor();

    // Places the weapon and finds its named points; Equip() is Equip(false, false).
    KELTO_METHOD(public_virtual, bool, Equip, ());
    KELTO_METHOD(public_virtual, bool, Equip, (bool reseat, bool refreshPoints));
    // Mode 0: the weapon's part becomes a free object.
    KELTO_METHOD(public_virtual, void, DetachPart, ());
    KELTO_METHOD(public_virtual, void, SetWeaponMode, (int32_t mode));
    KELTO_METHOD(public_virtual, int32_t, GetWeaponMode, ());
    // Removes the live shot object.
    KELTO_METHOD(public_virtual, void, CancelShotObject, ());
    // One attack by mode, then the shot sound.
    KELTO_METHOD(public_virtual, void, Attack, (int32_t value));
    // useHandA = (code == 1).
    KELTO_METHOD(public_virtual, void, SetHand, (int32_t code));
    KELTO_METHOD(public_virtual, void, SetTarget, (Ref<KeltoEngine::Transform> value));
    // Starts the timed indicator effect for that many seconds (the battle's
    // enemy-effect pickup).
    KELTO_METHOD(public_virtual, void, PulseIndicator, (float seconds));
};
} // namespace Game
