#pragma once
// Game.ExpiringPickup: a pickup that lives lifetime seconds of game time,
// blinks its material between grey and red in the last blinkWindow
// seconds, then destroys its parent object (or itself without a parent).
// Its value can be taken once; its kind is set and read by other scripts.
// Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Rendering/Material.h"

namespace Game
{
using namespace Aotrun;

class ExpiringPickup : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ExpiringPickup, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, int32_t, value);
    KELTO_FIELD(public, float, lifetime);
    KELTO_FIELD(public, float, blinkWindow);
    KELTO_FIELD(public, int32_t, kind);
    KELTO_FIELD(public, float, elapsed);
    // The renderer's own material, taken at start.
    KELTO_FIELD(public, Ref<KeltoEngine::Material>, material);
    KELTO_FIELD(public, bool, taken);
    KELTO_FIELD(public, KeltoEngine::Color, color);
    KELTO_FIELD(public, KeltoEngine::Color, dimColor);
    KELTO_FIELD(public, KeltoEngine::Color, alertColor);
    KELTO_FIELD(public, float, dimThreshold);
    KELTO_FIELD(public, float, alertThreshold);
    // Blend factor a game second.
    KELTO_FIELD(public, float, blinkSpeed);
    KELTO_FIELD(public, bool, towardsDim);

    void ctor();

    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    // value the first time, -1 afterwards.
    KELTO_METHOD(public_virtual, int32_t, TakeValue, ());
    KELTO_METHOD(public_virtual, void, SetKind, (int32_t newKind));
    KELTO_METHOD(public_virtual, int32_t, GetKind, ());
};
} // namespace Game
