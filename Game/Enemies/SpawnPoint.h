#pragma once
// Game.SpawnPoint: a designer-placed point of an enemy route. Points of one
// group are visited by rising id (0 = the entry point), wrapping to 0 after
// the highest id below 99. The first point's Awake builds a class-wide
// registry: every point, the points of each group admitted at the current
// stage, and per enemy code of the stage list the groups accepting that
// enemy's spawn type (a group once per matching point, type and entry, so
// repeats weight the spawner's choice). ClearAll empties it for the next
// scene. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace KeltoScript::Lang
{
class KeltoScriptArray;
}

namespace System::Collections
{
class Hashtable;
}

namespace Game
{
using namespace Aotrun;

class SpawnPoint : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SpawnPoint, KeltoEngine::ScriptBehaviour)

    // The other points of this group (whatever their minStage).
    KELTO_FIELD(public, Ref<KeltoScript::Lang::KeltoScriptArray>, groupPoints);
    KELTO_FIELD(public, int32_t, group);
    KELTO_FIELD(public, int32_t, id);
    // Spawn types (enemy record column 5) this point accepts.
    KELTO_FIELD(public, Ref<Array<int32_t>>, enemyTypes);
    // Half-width of the offset an enemy adds along its approach line.
    KELTO_FIELD(public, float, spread);
    // Added to an entering enemy's own height.
    KELTO_FIELD(public, float, heightOffset);
    KELTO_FIELD(public, int32_t, minStage);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<KeltoScript::Lang::KeltoScriptArray>, points);
        // group key -> script array of points
        KELTO_FIELD(public, Ref<System::Collections::Hashtable>, groups);
        // enemy code -> script array of group keys
        KELTO_FIELD(public, Ref<System::Collections::Hashtable>, groupsByCode);
    };
    KELTO_STATICS(StaticFields)

    void ctor();
    static void cctor();

    KELTO_METHOD(public_virtual, void, UpdateWaypoints, ());
    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, OnDrawGizmos, ());
    KELTO_METHOD(public_virtual, void, OnDrawGizmosSelected, ());
    KELTO_METHOD(public_virtual, void, BuildRegistry, ());
    KELTO_METHOD(public_virtual, void, BuildGroupLinks, ());

    // Null when the group is not registered or lacks the id.
    KELTO_METHOD(public_static, Ref<SpawnPoint>, Find, (int32_t group, int32_t id));
    // The point with the smallest id above id and below 99, else Find(group, 0).
    KELTO_METHOD(public_static, Ref<SpawnPoint>, FindNext, (int32_t group, int32_t id));
    // That point's id, 0 when there is none, 99 for an unregistered group.
    KELTO_METHOD(public_static, int32_t, NextId, (int32_t group, int32_t id));
    KELTO_METHOD(public_static, void, ClearAll, ());
};
} // namespace Game
