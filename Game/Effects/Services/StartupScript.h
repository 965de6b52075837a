#pragma once
// Game.StartupScript: the start-up scene's script. Its start opens the
// analytics session once per run (a start-up event naming the device and
// its system) and adds the game's first level to the start-up scene; then,
// once delay seconds of frames have passed, it calls the target's one-flag
// operation once with false. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

// What a start-up scene's designated behaviour offers: one operation taking
// a flag.
class StartupTarget : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(StartupTarget, KeltoEngine::ScriptBehaviour)

public:
    KELTO_METHOD(public_virtual, void, OnStartupDelay, (bool flag));
};

class StartupScript : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(StartupScript, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<StartupTarget>, target);
    KELTO_FIELD(public, float, delay);

    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    void ctor();
};
} // namespace Game
