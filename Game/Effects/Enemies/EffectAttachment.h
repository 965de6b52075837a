#pragma once
// Game.EffectAttachment: an enemy's health, attack value, hit reaction and
// death, on the enemy's root object beside its EffectSpawner. Damage sources
// set the last hit's parameters, then call TakeDamage: every hit flashes the
// flash parts' renderers in flashColour, shows the weapon's indicator frame
// 1 and plays the hit sound; the killing hit reports the kill to the battle
// controller and lets the enemy die. At quality level 2 (read once at Start)
// a ragdoll made at Start takes over the model's pose and is pushed by the
// killing hit while the enemy goes at the end of the frame; at the other
// levels the enemy plays its death clip, loses its EnemyBase and goes once
// the clip and deathExtraTime have run.
//
// References the content must provide (the player-tagged object at Start,
// the EffectSpawner for a ragdoll, each flash part's renderer, the legacy
// Animation at level 2 and the CharacterAnimator below it, the EnemyBase
// and the battle controller on a killing hit) raise NullReferenceException
// when missing. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Vector3.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class AudioClip;
class GameObject;
class Transform;
} // namespace KeltoEngine

namespace System::Collections
{
class Hashtable;
} // namespace System::Collections

namespace Game
{
using namespace Aotrun;

class BattleController;
class CharacterAnimator;
class EffectSpawner;
class RagdollImpact;

class EffectAttachment : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(EffectAttachment, KeltoEngine::ScriptBehaviour)

public:
    // Used at quality level 2.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, ragdollPrefab);
    // Hit points (100); 0 means dead.
    KELTO_FIELD(public, float, health);
    // What the enemy's weapon hands its projectiles (100).
    KELTO_FIELD(public, int32_t, attack);
    KELTO_FIELD(public, bool, flashing);
    // Seconds (0.02).
    KELTO_FIELD(public, float, flashDuration);
    KELTO_FIELD(public, float, flashElapsed);
    // Red.
    KELTO_FIELD(public, KeltoEngine::Color, flashColour);
    // Read at Awake from the first flash part, restored after a flash.
    KELTO_FIELD(public, KeltoEngine::Color, baseColour);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Component>>, flashParts);
    KELTO_FIELD(public, Ref<KeltoEngine::AudioClip>, hitSound);
    // 500.
    KELTO_FIELD(public, float, damageThreshold);
    KELTO_FIELD(public, bool, thresholdReached);
    // Since the last ResetDamageTaken.
    KELTO_FIELD(public, float, damageTaken);
    // Set by a hit, cleared by the next frame's flash step.
    KELTO_FIELD(public, bool, wasHit);
    KELTO_FIELD(public, float, hitForce);
    KELTO_FIELD(public, float, hitRadius);
    KELTO_FIELD(public, KeltoEngine::Vector3, hitPoint);
    // 0 none, 1 explosion, 2 directed hit.
    KELTO_FIELD(public, int32_t, hitKind);
    KELTO_FIELD(public, Ref<EffectSpawner>, spawner);
    KELTO_FIELD(public, Ref<BattleController>, battle);
    KELTO_FIELD(public, int32_t, qualityLevel);
    // Inactive until the killing hit (level 2).
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, ragdoll);
    KELTO_FIELD(public, Ref<RagdollImpact>, ragdollImpact);
    // Levels 0 and 1.
    KELTO_FIELD(public, Ref<CharacterAnimator>, animator);
    // The death clip runs.
    KELTO_FIELD(public, bool, dying);
    // Seconds after the clip's length (0.5).
    KELTO_FIELD(public, float, deathExtraTime);
    // Cross-fade into the death clip (0.3).
    KELTO_FIELD(public, float, deathFadeTime);
    KELTO_FIELD(public, float, deathElapsed);

    void ctor();

    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    // Start's look-ups of the spawner, the battle, the quality level and the
    // animator.
    void FindParts();
    KELTO_METHOD(public_virtual, void, Update, ());
    // health, boxed, under the health key.
    KELTO_METHOD(public_virtual, void, StoreHealth, (Ref<System::Collections::Hashtable> table));
    KELTO_METHOD(public_virtual, float, GetHealth, ());
    // The enemy kinds: -1 once the enemy left alive, so it never counts twice.
    KELTO_METHOD(public_virtual, void, SetHealth, (float value));
    KELTO_METHOD(public_virtual, bool, WasHit, ());
    // While set, the hit processing leaves the target alone; the player's
    // shot clears it after each ray.
    KELTO_METHOD(public_virtual, void, SetWasHit, (bool value));
    // Truncated toward zero.
    KELTO_METHOD(public_virtual, void, SetAttack, (float value));
    KELTO_METHOD(public_virtual, int32_t, GetAttack, ());
    // The shorter forms pass false for the missing flags.
    KELTO_METHOD(public_virtual, bool, TakeDamage, (bool flagA, bool flagB, float amount));
    KELTO_METHOD(public_virtual, bool, TakeDamage, (bool flagA, bool flagB, bool flagC, float amount));
    // True when this hit killed; a dead enemy ignores it. The flags go to
    // the kill report unread. A negative amount heals.
    KELTO_METHOD(public_virtual, bool, TakeDamage,
                 (bool flagA, bool flagB, bool flagC, bool flagD, float amount));
    // Damage since the last reset, against damageThreshold.
    KELTO_METHOD(public_virtual, void, ResetDamageTaken, ());
    KELTO_METHOD(public_virtual, bool, IsThresholdReached, ());
    KELTO_METHOD(public_virtual, void, SetHitForce, (float value));
    KELTO_METHOD(public_virtual, void, SetHitRadius, (float value));
    KELTO_METHOD(public_virtual, void, SetHitPoint, (KeltoEngine::Vector3 value));
    KELTO_METHOD(public_virtual, void, SetHitKind, (int32_t value));
    // The flash, the indicator frame and the hit sound.
    KELTO_METHOD(public_virtual, void, OnHit, ());
    // The main colour of every flash part's own material.
    KELTO_METHOD(public_virtual, void, SetColour, (KeltoEngine::Color colour));
    KELTO_METHOD(public_virtual, void, Die, ());
    // The SoundPlayer's clip 0 at at.
    KELTO_METHOD(public_virtual, void, PlayDeathSound, (Ref<KeltoEngine::Transform> at));
    // source's world pose onto destination (activated), then each child of
    // destination from source's direct child of the same name; children
    // without one are neither moved nor activated.
    KELTO_METHOD(public_virtual, void, CopyPose,
                 (Ref<KeltoEngine::Transform> source, Ref<KeltoEngine::Transform> destination));
};
} // namespace Game
