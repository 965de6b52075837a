#pragma once
// Game.SpriteSheetAnimator: a flip-book over a grid of tiles on its
// renderer's material, once in real time (then its object is deactivated)
// or looping in game time.
//
// Declared ahead of its own work: its fields so far (the player only keeps
// a reference to the reload indicator's animator).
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
};
} // namespace Game
