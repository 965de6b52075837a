#pragma once
// Game.DestroyAfterDelay: destroys its object delay seconds (scaled time)
// after start; the default 0 destroys it at the end of its start frame.
// Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class DestroyAfterDelay : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(DestroyAfterDelay, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, float, delay);

private:
    void Start();
};
} // namespace Game
