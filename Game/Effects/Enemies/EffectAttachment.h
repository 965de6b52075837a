#pragma once
// Game.EffectAttachment: an enemy's health, hit reaction and death.
// Declared ahead of its own work with its fields and only what the hit
// scripts and the enemy kinds call; each call raises NotImplementedException
// until its own work completes it. The two partner types it keeps are plain
// components here.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Vector3.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class AudioClip;
class GameObject;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class BattleController;
class CharacterAnimator;

class EffectAttachment : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(EffectAttachment, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, ragdollPrefab);
    KELTO_FIELD(public, float, health);
    KELTO_FIELD(public, int32_t, attack);
    KELTO_FIELD(public, bool, flashing);
    KELTO_FIELD(public, float, flashDuration);
    KELTO_FIELD(public, float, flashElapsed);
    KELTO_FIELD(public, KeltoEngine::Color, flashColour);
    KELTO_FIELD(public, KeltoEngine::Color, baseColour);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Component>>, flashParts);
    KELTO_FIELD(public, Ref<KeltoEngine::AudioClip>, hitSound);
    KELTO_FIELD(public, float, damageThreshold);
    KELTO_FIELD(public, bool, thresholdReached);
    KELTO_FIELD(public, float, damageTaken);
    KELTO_FIELD(public, bool, wasHit);
    KELTO_FIELD(public, float, hitForce);
    KELTO_FIELD(public, float, hitRadius);
    KELTO_FIELD(public, KeltoEngine::Vector3, hitPoint);
    KELTO_FIELD(public, int32_t, hitKind);
    KELTO_FIELD(public, Ref<KeltoEngine::Component>, spawner);
    KELTO_FIELD(public, Ref<BattleController>, battle);
    KELTO_FIELD(public, int32_t, qualityLevel);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, ragdoll);
    KELTO_FIELD(public, Ref<KeltoEngine::Component>, ragdollImpact);
    KELTO_FIELD(public, Ref<CharacterAnimator>, animator);
    KELTO_FIELD(public, bool, dying);
    KELTO_FIELD(public, float, deathExtraTime);
    KELTO_FIELD(public, float, deathFadeTime);
    KELTO_FIELD(public, float, deathElapsed);

    KELTO_METHOD(public_virtual, float, GetHealth, ());
    // The enemy kinds: -1 once the enemy left alive, so it never counts twice.
    KELTO_METHOD(public_virtual, void, SetHealth, (float value));
    KELTO_METHOD(public_virtual, int32_t, GetAttack, ());
    // Damage since the last reset, against damageThreshold.
    KELTO_METHOD(public_virtual, void, ResetDamageTaken, ());
    KELTO_METHOD(public_virtual, bool, IsThresholdReached, ());
    // True when this hit killed; the flags go to the kill report.
    KELTO_METHOD(public_virtual, bool, TakeDamage,
                 (bool flagA, bool flagB, bool flagC, bool flagD, float amount));
    KELTO_METHOD(public_virtual, void, SetHitForce, (float value));
    KELTO_METHOD(public_virtual, void, SetHitRadius, (float value));
    KELTO_METHOD(public_virtual, void, SetHitPoint, (KeltoEngine::Vector3 value));
    KELTO_METHOD(public_virtual, void, SetHitKind, (int32_t value));
    // While set, the hit processing leaves the target alone; the player's
    // shot clears it after each ray.
    KELTO_METHOD(public_virtual, bool, WasHit, ());
    KELTO_METHOD(public_virtual, void, SetWasHit, (bool value));
};
} // namespace Game
