#pragma once
// Game.IntervalSpawnEntry: one wave of an interval spawner (scene data).

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class IntervalSpawnEntry : public System::Object
{
    KELTO_MANAGED_CLASS(IntervalSpawnEntry, System::Object)

    // The wave's candidates: positions in the spawner's prefabs, -1 for
    // no object.
    KELTO_FIELD(public, Ref<Array<int32_t>>, prefabIndices);
    // Seconds between two spawns.
    KELTO_FIELD(public, float, interval);
    // Given to the spawner's animations when the wave is selected.
    KELTO_FIELD(public, float, animationSpeed);
};
} // namespace Game
