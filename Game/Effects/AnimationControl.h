#pragma once
// Game.AnimationControl: sets the speed of every state of its object's own
// animation at start and stops that animation at its first update (while
// stopOnFirstUpdate is set); other scripts stop or play a referenced
// animation through it. Main thread only.

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class AnimationControl : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(AnimationControl, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::Animation>, target);
    KELTO_FIELD(public, float, speed);
    KELTO_FIELD(public, bool, stopOnFirstUpdate);

    void ctor();

    KELTO_METHOD(public, void, Halt, ());
    // Stops target when it is set.
    KELTO_METHOD(public_virtual, void, StopTarget, ());
    // Plays target's default clip when it is set and not playing.
    KELTO_METHOD(public, void, PlayTarget, ());

private:
    void Start();
    void Update();
};
} // namespace Game
