#pragma once
// Game.DestructibleAnimated: an enemy's flying attack object, whose flight
// is a clip of its own Animation played backwards; at the flight's end it
// removes itself and damages the player, and damage can remove it early.
//
// Declared ahead of its own work with its fields and only what the enemy
// weapon calls; each call raises NotImplementedException until built.
// Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace KeltoScript::Lang
{
class KeltoScriptArray;
}

namespace KeltoEngine
{
class GameObject;
}

namespace Game
{
using namespace Aotrun;

class DestructibleAnimated : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(DestructibleAnimated, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, float, probeInterval);
    KELTO_FIELD(public, float, probeTimer);
    KELTO_FIELD(public, float, clipLength);
    KELTO_FIELD(public, float, elapsed);
    KELTO_FIELD(public, int32_t, clipIndex);
    KELTO_FIELD(public, bool, playing);
    KELTO_FIELD(public, Ref<KeltoScript::Lang::KeltoScriptArray>, clipNames);
    KELTO_FIELD(public, int32_t, hitPoints);
    KELTO_FIELD(public, int32_t, damage);
    KELTO_FIELD(public, bool, surfaceEffect1Enabled);
    KELTO_FIELD(public, bool, surfaceEffect2Enabled);
    KELTO_FIELD(public, bool, surfaceEffect3Enabled);
    KELTO_FIELD(public, bool, surfaceEffect4Enabled);
    KELTO_FIELD(public, bool, markEnabled);
    KELTO_FIELD(public, bool, surfaceEffect5Enabled);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, surfaceEffect1);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, surfaceEffect2);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, surfaceEffect3);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, surfaceEffect4);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, markPrefab);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, surfaceEffect5);

    // The player's damage when the flight ends.
    KELTO_METHOD(public_virtual, void, SetDamage, (int32_t value));
    // Starts the flight with clipNames[index] played from its end.
    KELTO_METHOD(public_virtual, void, PlayReversed, (int32_t index));
    // True when the damage removed the object.
    KELTO_METHOD(public_virtual, bool, ApplyDamage, (int32_t amount));
    // Stops the animation and destroys the hierarchy's root.
    KELTO_METHOD(public_virtual, void, Remove, ());
};
} // namespace Game
