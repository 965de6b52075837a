#pragma once
// Game.LaunchSpawnEntry: one wave of a launch spawner (scene data).

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class LaunchSpawnEntry : public System::Object
{
    KELTO_MANAGED_CLASS(LaunchSpawnEntry, System::Object)

    // The wave's objects, launched in this order: positions in the
    // spawner's prefabs, -1 for no object.
    KELTO_FIELD(public, Ref<Array<int32_t>>, prefabIndices);
    // Seconds; the launch times fall in [0, duration].
    KELTO_FIELD(public, float, duration);
    // The launch force.
    KELTO_FIELD(public, float, forceX);
    KELTO_FIELD(public, float, forceY);
    KELTO_FIELD(public, float, forceZ);
    // Loaded and dumped with the entry; the spawner does not use it.
    KELTO_FIELD(public, float, spare);
};
} // namespace Game
