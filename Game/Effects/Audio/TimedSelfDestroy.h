#pragma once
// Game.TimedSelfDestroy: destroys its own game object lifetime seconds
// after the object starts. The destruction is asked for once, at start,
// through the engine's delayed destruction: a lifetime set between the
// component's addition and its start counts, a later change does not.
//
// Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class TimedSelfDestroy : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TimedSelfDestroy, KeltoEngine::ScriptBehaviour)

public:
    // The name it is added by.
    static constexpr const char* kClassName = "TimedSelfDestroy";

    // Seconds from start to destruction (default 5), in scaled game time.
    KELTO_FIELD(public, float, lifetime);

    void ctor();

private:
    void Start();
};
} // namespace Game
