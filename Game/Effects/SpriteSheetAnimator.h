#pragma once
// Game.SpriteSheetAnimator: a flip-book over a grid of tiles on its
// renderer's material, once in real time (then its object is deactivated)
// or looping in game time.
//
// Declared ahead of its own work: its fields, and PlayRealtime (the
// player's reload plays the reload indicator's sheet), which raises
// NotImplementedException until built.
//
// Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class SpriteSheetAnimator : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SpriteSheetAnimator, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, int32_t, columns);
    KELTO_FIELD(public, int32_t, rows);
    KELTO_FIELD(public, bool, useRealtime);
    KELTO_FIELD(public, float, rate);
    KELTO_FIELD(public, int32_t, lastFrame);
    KELTO_FIELD(public, float, elapsed);
    KELTO_FIELD(public, float, lastRealtime);

    void ctor();

    // One pass of the sheet over duration seconds of scaled real time, then
    // its object is deactivated.
    KELTO_METHOD(public_virtual, void, PlayRealtime, (float duration));
};
} // namespace Game
