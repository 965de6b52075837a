#pragma once
// Game.DestroyAfterAnimation: destroys its object at the first update when
// its own animation has stopped and at least minimumTime seconds of real
// time (unaffected by the time scale) have passed since start. The object
// must carry an animation component: without one each update raises.
// Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class DestroyAfterAnimation : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(DestroyAfterAnimation, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, float, minimumTime);
    // Real time before which the object is kept.
    KELTO_FIELD(public, float, earliestTime);

    void ctor();

private:
    void Start();
    void Update();
};
} // namespace Game
