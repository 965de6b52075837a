#pragma once
// Game.EffectCapList: keeps at most capacity spawned effects, oldest first, parented under its
// holder; a new one arriving while the list is full destroys the oldest.
// Static operations on the one registered list (see CappedObjects.h).

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Game/Battle/Hits/CappedObjects.h"

namespace Game
{
using namespace Aotrun;

class EffectCapList : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(EffectCapList, KeltoEngine::ScriptBehaviour)

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<EffectCapList>, instance);
    };
    KELTO_STATICS(StaticFields)

    // The most objects kept (30 at construction; callers pass at least 1).
    KELTO_FIELD(public, int32_t, capacity);
    // Oldest first.
    KELTO_FIELD(public, Ref<CappedObjects::ObjectList>, items);

    static constexpr const char* kClassName = "EffectCapList";

    void ctor();
    // Empties a registered list (destroying its objects) or makes the holder.
    KELTO_METHOD(public_static, void, SetCapacity, (int32_t newCapacity));
    KELTO_METHOD(public_static, void, DestroyAll, ());
    KELTO_METHOD(public_static, void, Add, (Ref<KeltoEngine::GameObject> object));
    static Ref<EffectCapList> CreateHolder();

private:
    void Awake();
};
} // namespace Game
