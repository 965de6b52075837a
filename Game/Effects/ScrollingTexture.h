#pragma once
// Game.ScrollingTexture: scrolls the main texture of its object's material
// along x by speed x factor a second of scaled time (about -2.67 with the
// defaults); the offset grows without bound. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class ScrollingTexture : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ScrollingTexture, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, float, speed);
    KELTO_FIELD(public, float, factor);
    KELTO_FIELD(public, float, offset);
    // speed x factor, offset units a second.
    KELTO_FIELD(public, float, scrollRate);
    // The next frame recomputes scrollRate first.
    KELTO_FIELD(public, bool, recomputePending);

    void ctor();

    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, SetSpeed, (float value));
    KELTO_METHOD(public_virtual, void, Recompute, ());
    KELTO_METHOD(public_virtual, void, Update, ());
};
} // namespace Game
