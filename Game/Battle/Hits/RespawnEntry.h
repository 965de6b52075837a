#pragma once
// Game.RespawnEntry: one pending re-activation of the respawn queue: a
// hidden object, whole seconds to wait and the scaled time waited so far.

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class RespawnEntry : public System::Object
{
    KELTO_MANAGED_CLASS(RespawnEntry, System::Object)

    KELTO_FIELD(public, int32_t, delay);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, target);
    KELTO_FIELD(public, float, elapsed);

    KELTO_CTOR(public, (Ref<KeltoEngine::GameObject> newTarget, int32_t newDelay));
    // Adds the frame's scaled time; once the delay is reached, activates the
    // target and answers true.
    KELTO_METHOD(public, bool, Tick, ());
};
} // namespace Game
