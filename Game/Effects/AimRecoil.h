#pragma once
// Game.AimRecoil: makes the player's aim wander while firing. The player
// controller configures it from the equipped weapon's figures and, per
// shot, hands it a reference point and takes its kick as the shot's offset.
//
// It keeps a two-dimensional offset in the units of the owner's aim point:
// each kick moves it by random amounts that grow within a burst (kicks less
// than holdTime apart) and sway sideways from the sixth shot on; it never
// leaves box beyond a jitter of a fifth of the box's half size at the edge.
// After the hold time it returns to (0, 0) at recoverySpeed units a second
// of scaled time. Draws come from the engine's shared random generator.
//
// Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class AimRecoil : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(AimRecoil, KeltoEngine::ScriptBehaviour)

public:
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        // On the kick figure (2), also the least climb of a burst shot.
        KELTO_FIELD(public, float, KickFactor);
        // On the jitter figure (1).
        KELTO_FIELD(public, float, JitterFactor);
        // The box's enlargement with wideBox (3).
        KELTO_FIELD(public, float, WideFactor);
    };
    KELTO_STATICS(StaticFields)

    // Kept for the owner; the component reads none of these four.
    KELTO_FIELD(public, KeltoEngine::Vector2, halfExtent);
    // Read when the box is computed.
    KELTO_FIELD(public, bool, wideBox);
    KELTO_FIELD(public, float, auxScale);
    KELTO_FIELD(public, bool, auxFlag);
    // Seconds left of the hold after the last kick; exactly 0: no burst.
    KELTO_FIELD(public, float, holdTimer);
    KELTO_FIELD(public, KeltoEngine::Vector2, referencePoint);
    KELTO_FIELD(public, KeltoEngine::Rect, referenceRect);
    // Only x and y are used.
    KELTO_FIELD(public, KeltoEngine::Rect, offset);
    KELTO_FIELD(public, float, kick);
    KELTO_FIELD(public, float, kickScaled);
    KELTO_FIELD(public, float, jitter);
    KELTO_FIELD(public, float, jitterScaled);
    // Its four numbers are minimum x, minimum y, maximum x, maximum y
    // (-100, -100, 100, 100).
    KELTO_FIELD(public, KeltoEngine::Rect, box);
    // Units a second toward zero on each axis (3).
    KELTO_FIELD(public, float, recoverySpeed);
    KELTO_FIELD(public, float, holdTime);
    KELTO_FIELD(public, bool, active);
    // Kicks of the current burst.
    KELTO_FIELD(public, int32_t, shotCount);
    // -1, 0 or +1: the sideways sway from the sixth shot of a burst.
    KELTO_FIELD(public, int32_t, driftDirection);

    void ctor();
    static void cctor();

    KELTO_METHOD(public_virtual, void, SetHalfExtent, (float x, float y));
    KELTO_METHOD(public_virtual, void, SetAuxFlag, (bool value));
    // Takes effect at the next SetJitter or Configure.
    KELTO_METHOD(public_virtual, void, SetWideBox, (bool value));
    KELTO_METHOD(public_virtual, void, SetAuxScale, (float value));
    KELTO_METHOD(public_virtual, void, SetReferencePoint, (float x, float y));
    // Idle at (0, 0).
    KELTO_METHOD(public_virtual, void, ResetOffset, ());
    KELTO_METHOD(public_virtual, void, SetRecoverySpeed, (float value));
    KELTO_METHOD(public_virtual, void, SetHoldTime, (float value));
    // The box is not recomputed.
    KELTO_METHOD(public_virtual, void, SetKick, (float value));
    // Recomputes the box from the kick and the wide flag already set.
    KELTO_METHOD(public_virtual, void, SetJitter, (float value));
    // holdTime is a boxed number of the weapon table, converted as the
    // runtime converts numbers (a non-number raises).
    KELTO_METHOD(public_virtual, void, Configure,
                 (bool wide, bool aux, Ref<System::Object> holdTime, float kick, float jitter, float halfX, float halfY,
                  float recoverySpeed));
    // One shot: the new offset.
    KELTO_METHOD(public_virtual, KeltoEngine::Vector2, Kick, ());
    // point kept inside bounds (read as minimum x, minimum y, maximum x,
    // maximum y) with a jitter at the edge; an edge from the sixth shot on
    // turns the sway.
    KELTO_METHOD(public_virtual, KeltoEngine::Vector2, ClampToBox, (KeltoEngine::Rect bounds, KeltoEngine::Vector2 point));
    KELTO_METHOD(public_virtual, KeltoEngine::Rect, ComputeBox, ());
    // The hold countdown, then the recovery.
    KELTO_METHOD(public_virtual, void, Update, ());
};
} // namespace Game
