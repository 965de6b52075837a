#pragma once
// Game.AnimationSpeedSetter: at start sets the playback speed of the
// default clip of an animation component. Main thread only.

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class AnimationSpeedSetter : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(AnimationSpeedSetter, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::Animation>, animationComponent);
    KELTO_FIELD(public, float, speed);

    void ctor();

private:
    void Start();
};
} // namespace Game
