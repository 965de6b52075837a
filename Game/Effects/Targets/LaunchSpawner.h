#pragma once
// Game.LaunchSpawner: the spawner of battle mode C. SelectWave draws one
// launch time in [0, duration] for each object of the wave; each frame of a
// running wave launches, in list order, as many objects as have times due:
// the next listed prefab is cloned near the spawner (a random x offset in
// [-spreadX, spreadX], rowSpacing further along -z per launch), pushed with
// the wave's force plus random jitter (never further out for a spot far to
// one side), turned 45 degrees about its up axis towards the side it flies
// to and spun about its own x axis. Each launch is reported to the mode's
// controller; a due time while the controller allows no more is dropped.
// A stopped spawner still counts time, so IsFinished turns true once its
// time passes the duration.
//
// Its wave table answers the value file's messages as the interval
// spawner's does (per entry: duration, spare, force x, y, z, list length
// and the indices). Main thread only.

#include "Game/Battle/BattleControllerModeC.h"
#include "Game/Effects/Targets/LaunchSpawnEntry.h"
#include "Game/Effects/Targets/SpawnerBase.h"

namespace System::Collections
{
class Hashtable;
} // namespace System::Collections

namespace Game
{
using namespace Aotrun;

class LaunchSpawner : public SpawnerBase
{
    KELTO_MANAGED_CLASS(LaunchSpawner, SpawnerBase)

    KELTO_FIELD(public, Ref<Array<LaunchSpawnEntry>>, entries);
    // Of the launch force (2: velocity change).
    KELTO_FIELD(public, int32_t, forceMode);
    KELTO_FIELD(public, Ref<BattleControllerModeC>, controller);
    // Launch times still to come, seconds since the wave was selected, in
    // the order drawn.
    KELTO_FIELD(public, Ref<List<float>>, spawnTimes);
    // Launches of the wave so far: the read position in its list.
    KELTO_FIELD(public, int32_t, launchCount);
    KELTO_FIELD(public, float, rowSpacing);
    KELTO_FIELD(public, float, spreadX);
    KELTO_FIELD(public, float, forceJitterY);
    KELTO_FIELD(public, float, forceJitterX);
    // Half-width of the x offsets whose force jitter may go either way.
    KELTO_FIELD(public, float, centreBand);

    static constexpr float kTurnThreshold = 0.5f;
    static constexpr float kTurnDegrees = 45.0f;
    static constexpr float kSpin = 100.0f;

    void ctor();
    KELTO_METHOD(public_override, void, SelectWave, (int32_t wave));
    KELTO_METHOD(public_override, bool, IsFinished, ());
    KELTO_METHOD(public_override, int32_t, GetWaveCount, ());
    KELTO_METHOD(public_override, int32_t, GetObjectCount, (int32_t wave));
    KELTO_METHOD(public_override, void, Start, ());
    // -1 or a random element of the wave's list (the spawner launches in
    // list order and does not use it).
    KELTO_METHOD(public_virtual, int32_t, PickPrefab, (int32_t wave));
    KELTO_METHOD(public_virtual, void, DumpTable, (Ref<System::Collections::Hashtable> table));
    KELTO_METHOD(public_virtual, void, LoadTable, (Ref<Array<float>> numbers));
    KELTO_METHOD(public_virtual, void, Update, ());
    // The value file's save and load messages.
    KELTO_METHOD(public, void, SaveObjectValues, (Ref<System::Collections::Hashtable> table));
    KELTO_METHOD(public, void, LoadObjectValues, (Ref<Array<float>> numbers));

private:
    void Launch(int32_t prefabIndex);
};
} // namespace Game
