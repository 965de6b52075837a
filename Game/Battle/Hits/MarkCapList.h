#pragma once
// Game.MarkCapList: keeps at most capacity surface marks (20), oldest first;
// a new one while full destroys the oldest. Marks stay under their surfaces.
// Add answers the local height that lifts the new mark 0.01 above the highest
// listed one (never below 0.61). Static operations on the one registered
// list (see CappedObjects.h).

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Game/Battle/Hits/CappedObjects.h"

namespace Game
{
using namespace Aotrun;

class MarkCapList : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(MarkCapList, KeltoEngine::ScriptBehaviour)

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<MarkCapList>, instance);
    };
    KELTO_STATICS(StaticFields)

    KELTO_FIELD(public, int32_t, capacity);
    KELTO_FIELD(public, Ref<CappedObjects::ObjectList>, items);

    static constexpr const char* kClassName = "MarkCapList";
    static constexpr float kBaseHeight = 0.6f;
    static constexpr float kLift = 0.01f;

    void ctor();
    KELTO_METHOD(public_static, void, SetCapacity, (int32_t newCapacity));
    KELTO_METHOD(public_static, void, DestroyAll, ());
    KELTO_METHOD(public_static, float, Add, (Ref<KeltoEngine::GameObject> object));
    static Ref<MarkCapList> CreateHolder();

private:
    void Awake();
};
} // namespace Game
