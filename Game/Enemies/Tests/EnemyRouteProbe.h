#pragma once
// Game.Tests.EnemyRouteProbe: makes an enemy from an inactive template at its
// start and walks it round its spawn-point route on the player's frames.
// Logs "EnemyRouteProbe: <enemy> ..." when it reaches a point and when the
// clip its animator asked for last changes (with the facing side and the
// yaw it was read at), and once which marker of a group a pick from the
// enemy chose.

#include "Game/Enemies/EnemyBase.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game::Tests
{
using namespace Aotrun;

class EnemyRouteProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(EnemyRouteProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, enemyTemplate);
    KELTO_FIELD(public, float, walkSpeed);
    // Points reached before the enemy stops (its route's length in laps).
    KELTO_FIELD(public, int32_t, pointsToVisit);
    // The marker group picked once the enemy started; -1: none.
    KELTO_FIELD(public, int32_t, markerGroup);
    KELTO_FIELD(private, Ref<Game::EnemyBase>, enemy);
    KELTO_FIELD(private, bool, routeStarted);
    KELTO_FIELD(private, int32_t, reached);
    KELTO_FIELD(private, Ref<System::String>, shownClip);

    void ctor();

private:
    void Start();
    void Update();
    void Note(Ref<System::String> what);
};
} // namespace Game::Tests
