#pragma once
// Game.DestroyAfterSeconds: destroys its object a whole number of seconds
// (scaled time, default 5) after start. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class DestroyAfterSeconds : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(DestroyAfterSeconds, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, int32_t, seconds);

    void ctor();

private:
    void Start();
};
} // namespace Game
