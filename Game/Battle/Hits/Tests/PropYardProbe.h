#pragma once
// Game.Tests.PropYardProbe: the prop yard's driver and observer for the test
// player runs. Half a second in it hits the first prop as a shot would;
// each prop that hides leaves a scorch mark on the wall behind it (its
// random spin undone, so that frames repeat). Logs
// "PropYardProbe: ..." lines when a prop hides or comes back and where each
// mark stands on the wall.

#include "Game/Battle/Hits/HideAndRespawn.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Rendering/Texture.h"

namespace Game::Tests
{
using namespace Aotrun;

class PropYardProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(PropYardProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<Array<Game::HideAndRespawn>>, props);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, markPrefab);
    KELTO_FIELD(public, Ref<KeltoEngine::Texture>, markTexture);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, wall);
    // The props' explosion prefab: its blast is set to the reactive layer.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, blastPrefab);
    KELTO_FIELD(private, bool, fired);
    // Bit i: prop i was hidden last frame.
    KELTO_FIELD(private, int32_t, hiddenMask);
    void Start();
    void Update();

private:
    void LeaveMark(const Ref<Game::HideAndRespawn>& prop);
};
} // namespace Game::Tests
