#pragma once
// Game.AnimationAutoPlay: plays the named clip of its object's own
// animation at start; an empty name plays nothing. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class AnimationAutoPlay : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(AnimationAutoPlay, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<System::String>, animationName);

private:
    void Start();
};
} // namespace Game
