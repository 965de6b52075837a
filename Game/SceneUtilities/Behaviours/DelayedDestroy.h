#pragma once
// Game.DelayedDestroy: destroys its game object delay seconds after start
// (by a delayed call, so delay 0 goes in the first frame after start),
// first releasing its children into the scene at their world poses when
// releaseChildren is set. Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class DelayedDestroy : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(DelayedDestroy, KeltoEngine::ScriptBehaviour)

    // Seconds from start to destruction (default 1).
    KELTO_FIELD(public, float, delay);
    KELTO_FIELD(public, bool, releaseChildren);

    void ctor();

    // Called by name from the delayed call.
    KELTO_METHOD(public, void, Expire, ());

private:
    void Start();
};
} // namespace Game
