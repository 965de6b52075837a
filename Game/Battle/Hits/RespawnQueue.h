#pragma once
// Game.RespawnQueue: hidden objects come back, each after its own delay in
// scaled time, at most one per frame (entries behind a released one wait a
// frame longer). When capacity entries are pending, the oldest comes back at
// once to make room. An entry whose object was destroyed while it waited is
// dropped when it comes up, on overflow and in ReactivateAll. Static
// operations on the one registered queue, on a holder object named after the
// class that does not survive a level load. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Game/Battle/Hits/RespawnEntry.h"

namespace Game
{
using namespace Aotrun;

class RespawnQueue : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RespawnQueue, KeltoEngine::ScriptBehaviour)

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<RespawnQueue>, instance);
    };
    KELTO_STATICS(StaticFields)

    // The most pending entries (100 at construction).
    KELTO_FIELD(public, int32_t, capacity);
    // Oldest first.
    KELTO_FIELD(public, Ref<System::Collections::Generic::List<RespawnEntry>>, entries);

    static constexpr const char* kClassName = "RespawnQueue";

    void ctor();
    // Re-activates every pending object of a registered queue, or makes the
    // holder; then stores the capacity.
    KELTO_METHOD(public_static, void, SetCapacity, (int32_t newCapacity));
    KELTO_METHOD(public_static, void, ReactivateAll, ());
    KELTO_METHOD(public_static, void, Add, (Ref<KeltoEngine::GameObject> target, int32_t delay));
    static Ref<RespawnQueue> CreateHolder();

private:
    void Awake();
    void Update();
};
} // namespace Game
