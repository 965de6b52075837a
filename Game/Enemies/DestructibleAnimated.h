#pragma once
// Game.DestructibleAnimated: an enemy's flying attack object, whose flight
// is one of its own Animation's clips played backwards, from its end to its
// start. The enemy's weapon clones it and calls PlayReversed and SetDamage.
// While it flies it probes the ground below it every probeInterval seconds
// and leaves the surface's impact effect (by tag) and a mark there. When the
// clip has played back for its whole length the object's whole hierarchy is
// removed and the player takes damage through the battle controller; shot
// down (hitPoints spent) it is removed without hurting anyone.
//
// Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoScript::Lang
{
class KeltoScriptArray;
}

namespace Game
{
using namespace Aotrun;

class DestructibleAnimated : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(DestructibleAnimated, KeltoEngine::ScriptBehaviour)

public:
    // Seconds between two ground probes (0.05), and since the last.
    KELTO_FIELD(public, float, probeInterval);
    KELTO_FIELD(public, float, probeTimer);
    // The reversed clip's length and the flight's time so far, in seconds.
    KELTO_FIELD(public, float, clipLength);
    KELTO_FIELD(public, float, elapsed);
    KELTO_FIELD(public, int32_t, clipIndex);
    KELTO_FIELD(public, bool, playing);
    // The Animation's state names in component order (filled by Awake).
    KELTO_FIELD(public, Ref<KeltoScript::Lang::KeltoScriptArray>, clipNames);
    // Damage it takes before it is removed (100000).
    KELTO_FIELD(public, int32_t, hitPoints);
    // Dealt to the player when the flight ends.
    KELTO_FIELD(public, int32_t, damage);
    KELTO_FIELD(public, bool, surfaceEffect1Enabled);
    KELTO_FIELD(public, bool, surfaceEffect2Enabled);
    KELTO_FIELD(public, bool, surfaceEffect3Enabled);
    KELTO_FIELD(public, bool, surfaceEffect4Enabled);
    KELTO_FIELD(public, bool, markEnabled);
    KELTO_FIELD(public, bool, surfaceEffect5Enabled);
    // Impact effect prefabs of surface tags 1 to 4, the mark prefab (with a
    // ProceduralMark) and the effect of surface tag 5; any may be empty.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, surfaceEffect1);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, surfaceEffect2);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, surfaceEffect3);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, surfaceEffect4);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, markPrefab);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, surfaceEffect5);

    // How far down a probe looks, and where it starts from at or below 0.
    static constexpr float kProbeDepth = 10;
    static constexpr float kProbeFloorHeight = 0.3f;

    void ctor();
    // The five surface effects and the mark at once.
    KELTO_METHOD(public_virtual, void, SetAllEffectsEnabled, (bool on));
    KELTO_METHOD(public_virtual, void, SetSurfaceEffect1Enabled, (bool on));
    KELTO_METHOD(public_virtual, void, SetSurfaceEffect2Enabled, (bool on));
    KELTO_METHOD(public_virtual, void, SetSurfaceEffect3Enabled, (bool on));
    KELTO_METHOD(public_virtual, void, SetSurfaceEffect5Enabled, (bool on));
    KELTO_METHOD(public_virtual, void, SetSurfaceEffect4Enabled, (bool on));
    KELTO_METHOD(public_virtual, void, SetMarkEnabled, (bool on));
    KELTO_METHOD(public_virtual, void, SetDamage, (int32_t value));
    // Starts the flight on clipNames[index] from its end, backwards; an
    // index outside clipNames raises IndexOutOfRangeException.
    KELTO_METHOD(public_virtual, void, PlayReversed, (int32_t index));
    // false halts the probes and the flight's end.
    KELTO_METHOD(public_virtual, void, SetPlaying, (bool on));
    // True when this took the last hit points and removed the object.
    KELTO_METHOD(public_virtual, bool, ApplyDamage, (int32_t amount));
    // Stops the animation and destroys the hierarchy's root (at the frame's
    // end).
    KELTO_METHOD(public_virtual, void, Remove, ());
    // One probe straight down from position (kProbeDepth units).
    KELTO_METHOD(public_virtual, void, SpawnGroundEffects, (KeltoEngine::Vector3 position));
    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
};
} // namespace Game
