#pragma once
// Game.ExpiringPickup: a world pickup that lives 10 seconds, blinks at the
// end and carries a value another script can take once.
// Declared ahead of its own work with its fields and only what the hit
// scripts call; each call raises NotImplementedException until its own work
// completes it.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Color.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class Material;
}

namespace Game
{
using namespace Aotrun;

class ExpiringPickup : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ExpiringPickup, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, int32_t, value);
    KELTO_FIELD(public, float, lifetime);
    KELTO_FIELD(public, float, blinkWindow);
    KELTO_FIELD(public, int32_t, kind);
    KELTO_FIELD(public, float, elapsed);
    KELTO_FIELD(public, Ref<KeltoEngine::Material>, material);
    KELTO_FIELD(public, bool, taken);
    KELTO_FIELD(public, KeltoEngine::Color, color);
    KELTO_FIELD(public, KeltoEngine::Color, dimColor);
    KELTO_FIELD(public, KeltoEngine::Color, alertColor);
    KELTO_FIELD(public, float, dimThreshold);
    KELTO_FIELD(public, float, alertThreshold);
    KELTO_FIELD(public, float, blinkSpeed);
    KELTO_FIELD(public, bool, towardsDim);

    // The value the first time, -1 afterwards.
    KELTO_METHOD(public_virtual, int32_t, TakeValue, ());
    KELTO_METHOD(public_virtual, int32_t, GetKind, ());
};
} // namespace Game
