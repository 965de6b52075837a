/*
 * Awake publishes this pool in the static instance, and Start then makes one list per prefab and
 * fills it with clones. Spawn and Despawn both find the list by comparing names, so an object's
 * name is what ties it to its pool. Build has to run before either is used, since both index pools
 * and Despawn parents objects under root.
 */
#include "Game/Toolkit/ObjectPool.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GameObject;
using System::Collections::Generic::List;

void ObjectPool::ctor() { defaultPreloadCount = 3; }

void ObjectPool::Awake() { Register(); }

void ObjectPool::Start() { Build(); }

void ObjectPool::Register() { Statics().instance = this; }

void ObjectPool::Build()
{
    root = New<GameObject>(System::String::New(kRootName));
    pools = Array<List<GameObject>>::New(prefabs->get_Length());
    for (int32_t i = 0; i < prefabs->get_Length(); ++i)
    {
        pools[i] = New<List<GameObject>>();
        // With preloadCounts {5} and a default of 3, prefab 0 gets 5 clones and prefab 1 gets 3. A
        // count of 0 or less leaves the list empty.
        const int32_t count = i < preloadCounts->get_Length() ? preloadCounts[i] : defaultPreloadCount;
        Ref<GameObject> prefab = prefabs[i];
        for (int32_t n = 0; n < count; ++n)
        {
            Ref<GameObject> clone = Instantiate(prefab);
            // Instantiate adds "(Clone)" to the name. Without the prefab's own name, FindPrefab
            // would return -1 and the clone would stay active and outside the pool.
            clone->set_name(prefab->get_name());
            // Despawn needs root and pools[i], so both are set before the first clone is made.
            Despawn(clone);
        }
    }
}

int32_t ObjectPool::FindPrefab(const Ref<System::String>& name)
{
    for (int32_t i = 0; i < prefabs->get_Length(); ++i)
        if (prefabs[i]->get_name() == name)
            return i;
    return -1;
}

Ref<GameObject> ObjectPool::Spawn(Ref<System::String> prefabName, bool pooledOnly)
{
    const int32_t index = FindPrefab(prefabName);
    if (index < 0)
        return nullptr;
    Ref<List<GameObject>> pool = pools[index];
    if (pool->get_Count() > 0)
    {
        Ref<GameObject> clone = pool->get_Item(0);
        // Despawn adds at the end, so taking from the front makes the list a queue.
        pool->RemoveAt(0);
        clone->get_transform()->set_parent(nullptr);
        clone->SetActiveRecursively(true);
        return clone;
    }
    if (pooledOnly)
        return nullptr;
    return Instantiate(prefabs[index]);
}

void ObjectPool::Despawn(Ref<GameObject> obj)
{
    const int32_t index = FindPrefab(obj->get_name());
    if (index < 0)
        return;
    Ref<List<GameObject>> pool = pools[index];
    // Taken twice, a clone would later be handed to two users.
    if (pool->Contains(obj))
    {
        if (KeltoEngine::Debug::get_isDebugBuild())
            KeltoEngine::Debug::Log("ObjectPool: "_s + obj->get_name() + " is pooled already"_s);
        return;
    }
    obj->SetActiveRecursively(false);
    obj->get_transform()->set_parent(root->get_transform());
    pool->Add(obj);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ObjectPool, "Assembly-CSharp", "Game", "ObjectPool") {}
