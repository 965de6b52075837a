#pragma once
// Game.Tests.BattleLifeProbe: watches a main battle of the game's content on
// the test player's frames. It survives level loads; in Awake, and again
// after each level load (over the scene's own stage lists), it puts its
// stage list in the place of the current stage's and of the chapter's final
// list (the one the spawn points are matched against), and sets the
// behaviour parameters parameterOverrides names (kind, variant, index,
// value in fours) to shorten a life for the run. An enemy whose kind is
// finishKinds[i] takes, once it has reached state finishStates[i], the hit
// of a direct shot worth all its health (the kill a shooting player makes).
// In the battle scene
// it logs, each at the frame it happens ("BattleLifeProbe: <frame> ..."):
//   "<kind> <code> out at <x>, <z>"   an enemy released
//   "<kind> <code> state <n>"        a kind's state changed
//   "<kind> <code> shot"             the probe's shot killed it
//   "<kind> <code> gone"             the enemy's object went
//   "drop <name> at <x>, <z>"        a drop came out
//   "life <text>"                    the life text changed
//   "battle over, result <r>"        the battle ended
//   "stage screen shown, stage record <a> <b> <c>"   the result screen's root
//                                    is active; the current stage's record
//   "stage <n> loaded"               a level load with current stage n
// where kind is the enemy kind's class name.

#include "Game/Enemies/EnemyBase.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game::Tests
{
using namespace Aotrun;

class BattleLifeProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(BattleLifeProbe, KeltoEngine::ScriptBehaviour)
    // The stage list the battle plays (header and entries).
    KELTO_FIELD(public, Ref<Array<int32_t>>, stageList);
    KELTO_FIELD(public, Ref<Array<float>>, parameterOverrides);
    KELTO_FIELD(public, Ref<Array<System::String>>, finishKinds);
    KELTO_FIELD(public, Ref<Array<int32_t>>, finishStates);
    KELTO_FIELD(private, Ref<Array<KeltoEngine::GameObject>>, watched);
    KELTO_FIELD(private, Ref<Array<System::String>>, watchedNames);
    KELTO_FIELD(private, Ref<Array<int32_t>>, watchedStates);
    KELTO_FIELD(private, Ref<Array<bool>>, watchedShot);
    KELTO_FIELD(private, Ref<Array<KeltoEngine::Object>>, seenDrops);
    KELTO_FIELD(private, int32_t, dropsSeen);
    KELTO_FIELD(private, Ref<System::String>, lastLife);
    KELTO_FIELD(private, bool, overLogged);
    KELTO_FIELD(private, bool, screenLogged);

private:
    void Awake();
    void OnLevelWasLoaded(int32_t level);
    void PlaceStageList();
    void Update();
    // The slot of enemy among the watched ones, -1 when new.
    int32_t SlotOf(const Ref<KeltoEngine::GameObject>& enemy);
    // The finishing shot when the enemy in slot is due one.
    void FinishWhenDue(int32_t slot, const Ref<EnemyBase>& kind, const Ref<System::String>& kindName);
    void LogNewDrops();
};
} // namespace Game::Tests
