#pragma once
// Game.Tests.CameraProbe: the camera scene's observer for the test player
// runs. Logs "CameraProbe: ..." lines when the main camera changes its
// projection, when the placement picks an object and when it lets it go
// (where the object then stands), and for each new copy of the spawn prefab
// (where it stands).

#include "Game/SceneControls/GridPlacementController.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game::Tests
{
using namespace Aotrun;

class CameraProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(CameraProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<Game::GridPlacementController>, placement);
    // The name of the spawn prefab's copies.
    KELTO_FIELD(public, Ref<System::String>, spawnName);
    KELTO_FIELD(private, bool, wasOrthographic);
    KELTO_FIELD(private, bool, wasDragging);
    KELTO_FIELD(private, Ref<KeltoEngine::Transform>, moving);
    KELTO_FIELD(private, Ref<KeltoEngine::GameObject>, lastSpawned);
    void Update();
};
} // namespace Game::Tests
