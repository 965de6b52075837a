#pragma once
// Game.AimRecoil: makes the player's aim wander while firing. The player
// controller configures it from the equipped weapon's figures and, per
// shot, hands it a reference point and takes its kick as the shot's offset.
//
// Declared ahead of its own work: its fields, and the operations the player
// calls, each raising NotImplementedException until built.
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
    KELTO_FIELD(public, KeltoEngine::Vector2, halfExtent);
    KELTO_FIELD(public, bool, wideBox);
    KELTO_FIELD(public, float, auxScale);
    KELTO_FIELD(public, bool, auxFlag);
    KELTO_FIELD(public, float, holdTimer);
    KELTO_FIELD(public, KeltoEngine::Vector2, referencePoint);
    KELTO_FIELD(public, KeltoEngine::Rect, referenceRect);
    KELTO_FIELD(public, KeltoEngine::Rect, offset);
    KELTO_FIELD(public, float, kick);
    KELTO_FIELD(public, float, kickScaled);
    KELTO_FIELD(public, float, jitter);
    KELTO_FIELD(public, float, jitterScaled);
    KELTO_FIELD(public, KeltoEngine::Rect, box);
    KELTO_FIELD(public, float, recoverySpeed);
    KELTO_FIELD(public, float, holdTime);
    KELTO_FIELD(public, bool, active);
    KELTO_FIELD(public, int32_t, shotCount);
    KELTO_FIELD(public, int32_t, driftDirection);

    void ctor();

    KELTO_METHOD(public_virtual, void, SetReferencePoint, (float x, float y));
    // holdTime is a boxed number of the weapon table.
    KELTO_METHOD(public_virtual, void, Configure,
                 (bool wide, bool aux, Ref<System::Object> holdTime, float kick, float jitter, float halfX, float halfY,
                  float recoverySpeed));
    KELTO_METHOD(public_virtual, KeltoEngine::Vector2, Kick, ());
};
} // namespace Game
