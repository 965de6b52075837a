#pragma once
// Game.LifetimeDestroyer: destroys its object in the first frame whose
// accumulated game time is above lifetime (3 s). Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class LifetimeDestroyer : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LifetimeDestroyer, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, float, lifetime);
    KELTO_FIELD(public, float, elapsed);

    void ctor();

private:
    void Update();
};
} // namespace Game
