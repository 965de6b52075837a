#pragma once
// Game.MarkGroupCapList: keeps at most capacity projected marks, oldest first,
// each with the lift offset Add gave it; marks destroyed elsewhere are
// dropped from both lists on the next Add. Static operations on the one
// registered list (see CappedObjects.h).

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Game/Battle/Hits/CappedObjects.h"

namespace Game
{
using namespace Aotrun;

class MarkGroupCapList : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(MarkGroupCapList, KeltoEngine::ScriptBehaviour)

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<MarkGroupCapList>, instance);
    };
    KELTO_STATICS(StaticFields)

    KELTO_FIELD(public, int32_t, capacity);
    KELTO_FIELD(public, Ref<CappedObjects::ObjectList>, marks);
    // offsets[i] belongs to marks[i]; both always have the same length.
    KELTO_FIELD(public, Ref<System::Collections::Generic::List<float>>, offsets);
    // Never set by code; an on-demand list keeps it false.
    KELTO_FIELD(public, bool, replaceOverlaps);

    static constexpr const char* kClassName = "MarkGroupCapList";

    void ctor();
    KELTO_METHOD(public_static, void, SetCapacity, (int32_t newCapacity));
    KELTO_METHOD(public_static, void, DestroyAll, ());
    KELTO_METHOD(public_static, float, Add, (Ref<KeltoEngine::GameObject> mark));
    static Ref<MarkGroupCapList> CreateHolder();

private:
    void Awake();
    void RemoveEntry(int32_t index);
};
} // namespace Game
