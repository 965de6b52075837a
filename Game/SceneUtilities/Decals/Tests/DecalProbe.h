#pragma once
// Game.Tests.DecalProbe: the decal scene's driver for the test player runs.
// At Start it builds its projector's decal, as a hit mark does, and logs
// "DecalProbe: <n> vertices, all in the box <True|False>".

#include "Game/SceneUtilities/Decals/DecalProjector.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game::Tests
{
using namespace Aotrun;

class DecalProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(DecalProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<Game::DecalProjector>, projector);

private:
    void Start();
};
} // namespace Game::Tests
