#pragma once
// Game.EffectAttachment: an enemy's or a target's health on its root
// object: hit points and attack value, the damage taken against a
// threshold, the hit flash, and death by ragdoll or death clip.
//
// Declared ahead of its own work: its fields, and the operation the
// player's shots call, which raises NotImplementedException until built.
// References to classes that have not landed yet are typed as the engine
// class they derive from (noted beside them).
//
// Main thread only.

#include "Game/Battle/BattleController.h"

#include "ScriptingApi/Audio/AudioClip.h"
#include "ScriptingApi/Core/Component.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Vector3.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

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
    // An EffectSpawner.
    KELTO_FIELD(public, Ref<KeltoEngine::ScriptBehaviour>, spawner);
    KELTO_FIELD(public, Ref<BattleController>, battle);
    KELTO_FIELD(public, int32_t, qualityLevel);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, ragdoll);
    // A RagdollImpact.
    KELTO_FIELD(public, Ref<KeltoEngine::ScriptBehaviour>, ragdollImpact);
    KELTO_FIELD(public, Ref<CharacterAnimator>, animator);
    KELTO_FIELD(public, bool, dying);
    KELTO_FIELD(public, float, deathExtraTime);
    KELTO_FIELD(public, float, deathFadeTime);
    KELTO_FIELD(public, float, deathElapsed);

    void ctor();

    // While set, the hit processing leaves the target alone.
    KELTO_METHOD(public_virtual, void, SetWasHit, (bool value));
};
} // namespace Game
