#pragma once
// Game.Tests.RangeBattleRecorder: the target range's battle controller for
// the test player runs. It logs each notice the player's shots send it
// ("RangeBattleRecorder: fired", "... result hit" or "... result miss",
// "... floating kind K value V"), and at reportFrame where each of the
// watched bodies stands and how many marks each carries, with the impact
// list's count. It seeds the scripts' random source (marks spin at random
// and the frames are compared with golden images) and gives the cap lists
// room.

#include "Game/Battle/BattleControllerBase.h"

#include "ScriptingApi/Core/GameObject.h"

namespace Game::Tests
{
using namespace Aotrun;

class RangeBattleRecorder : public Game::BattleControllerBase
{
    KELTO_MANAGED_CLASS(RangeBattleRecorder, Game::BattleControllerBase)
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, bodies);
    KELTO_FIELD(public, int32_t, reportFrame);
    KELTO_FIELD(private, int32_t, frame);
    KELTO_METHOD(public_override, void, Awake, ());
    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, void, OnShotFired, ());
    KELTO_METHOD(public_override, void, OnShotResult, (bool hit));
    KELTO_METHOD(public_override, void, ShowFloatingText,
                 (int32_t kind, Ref<KeltoEngine::GameObject> target, int32_t value));
    void Update();
};
} // namespace Game::Tests
