#pragma once
// Game.SpriteSheetAnimator: a flip-book over a grid of columns x rows tiles
// on its renderer's material (tile 0 top left, left to right, then down):
// one pass of rate seconds of real time scaled by the time scale, after
// which the object is deactivated, or an endless loop of rate tiles a
// second of game time. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class SpriteSheetAnimator : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SpriteSheetAnimator, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, int32_t, columns);
    KELTO_FIELD(public, int32_t, rows);
    // One real-time pass (true) or a loop in game time.
    KELTO_FIELD(public, bool, useRealtime);
    // The pass's seconds, or the loop's tiles a second.
    KELTO_FIELD(public, float, rate);
    // The tile shown last (-1: none yet).
    KELTO_FIELD(public, int32_t, lastFrame);
    KELTO_FIELD(public, float, elapsed);
    KELTO_FIELD(public, float, lastRealtime);

    void ctor();

    KELTO_METHOD(public_virtual, void, SetElapsed, (float seconds));
    KELTO_METHOD(public_virtual, void, Start, ());
    // Both show their first tile at once.
    KELTO_METHOD(public_virtual, void, PlayRealtime, (float duration));
    KELTO_METHOD(public_virtual, void, PlayScaled, (float framesPerSecond));
    KELTO_METHOD(public_virtual, void, Update, ());
};
} // namespace Game
