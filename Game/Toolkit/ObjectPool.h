#pragma once
// Game.ObjectPool: keeps inactive clones of a list of prefabs under one root
// object, hands them out by prefab name (first despawned, first spawned) and
// takes them back, so objects are reused instead of created and destroyed.
// Scripts reach the pool registered last through ObjectPool::instance;
// pooled objects give their own game object back through Despawn.
//
// Registers itself when it wakes and builds its lists when it starts. A
// prefab name is the key; of two prefabs with one name the first's list
// takes every clone. Despawning an object the pool already holds is
// ignored, so one clone is never handed to two users. Main thread only.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class ObjectPool : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ObjectPool, KeltoEngine::ScriptBehaviour)

    // The originals; each one's name is its key.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, prefabs);
    // The inactive clones, one list per prefab.
    KELTO_FIELD(public, Ref<Array<System::Collections::Generic::List<KeltoEngine::GameObject>>>, pools);
    // Clones made at build time per prefab.
    KELTO_FIELD(public, Ref<Array<int32_t>>, preloadCounts);
    // For a prefab beyond preloadCounts.
    KELTO_FIELD(public, int32_t, defaultPreloadCount);
    // Parent of every inactive clone.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, root);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<ObjectPool>, instance);
    };
    KELTO_STATICS(StaticFields)

    static constexpr const char* kRootName = "ObjectPoolRoot";

    void ctor();
    KELTO_METHOD(public, void, Register, ());
    KELTO_METHOD(public, void, Build, ());
    // A pooled clone of the named prefab, else null with pooledOnly, else a
    // fresh clone named "<prefab>(Clone)" (which Despawn leaves alone). Null
    // for an unknown name.
    KELTO_METHOD(public, Ref<KeltoEngine::GameObject>, Spawn, (Ref<System::String> prefabName, bool pooledOnly));
    // Deactivates obj and keeps it under root; an object named for no
    // prefab is left untouched.
    KELTO_METHOD(public, void, Despawn, (Ref<KeltoEngine::GameObject> obj));

private:
    void Awake();
    void Start();
    int32_t FindPrefab(const Ref<System::String>& name);
};
} // namespace Game
