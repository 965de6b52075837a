#pragma once
// Game.IntervalSpawner: the spawner of battle mode B. While running it
// clones, each time more than the wave's interval of scaled time has passed
// (the first time on the first update after SelectWave), one prefab picked
// at random from the wave's list at its own position, as long as the mode's
// controller allows spawns, and reports how many targets the clone holds
// (its active TargetWatcher objects off the excluded layer; 0 for a pick of
// -1). Without a controller it spawns without limit and reports nothing.
//
// Its wave table answers the value file's messages: a save dumps it as
// text, a load rebuilds it from the numbers (count, then per entry
// interval, animation speed, list length and the indices); a list that does
// not fit its counts is logged and the old table kept.
// Main thread only.

#include "Game/Battle/BattleControllerModeB.h"
#include "Game/Effects/Targets/IntervalSpawnEntry.h"
#include "Game/Effects/Targets/SpawnerBase.h"

#include "ScriptingApi/Animation/Animation.h"

namespace System::Collections
{
class Hashtable;
} // namespace System::Collections

namespace Game
{
using namespace Aotrun;

class IntervalSpawner : public SpawnerBase
{
    KELTO_MANAGED_CLASS(IntervalSpawner, SpawnerBase)

    // The wave table: wave n uses entry n (the last one beyond the table).
    KELTO_FIELD(public, Ref<Array<IntervalSpawnEntry>>, entries);
    KELTO_FIELD(public, Ref<BattleControllerModeB>, controller);
    // Their states get the wave's animation speed.
    KELTO_FIELD(public, Ref<List<KeltoEngine::Animation>>, animations);

    void ctor();
    KELTO_METHOD(public_override, void, SelectWave, (int32_t wave));
    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_virtual, void, SetAnimationSpeed, (float speed));
    // A prefab index drawn from the wave's list, or -1.
    KELTO_METHOD(public_virtual, int32_t, PickPrefab, (int32_t wave));
    KELTO_METHOD(public_virtual, void, DumpTable, (Ref<System::Collections::Hashtable> table));
    KELTO_METHOD(public_virtual, void, LoadTable, (Ref<Array<float>> numbers));
    KELTO_METHOD(public, void, Update, ());
    // The value file's save and load messages.
    KELTO_METHOD(public, void, SaveObjectValues, (Ref<System::Collections::Hashtable> table));
    KELTO_METHOD(public, void, LoadObjectValues, (Ref<Array<float>> numbers));
};
} // namespace Game
