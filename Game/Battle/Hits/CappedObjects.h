#pragma once
// What the capped lists of spawned objects share: each list is a component on
// a holder object of its own, named after the list's class and made on first
// use; its static operations act on the one registered instance. The holder
// does not survive a level load, so a destroyed holder (which compares equal
// to null) leaves the list unregistered and the next call makes a new one.
// Main thread only.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Object.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/Managed.h"

namespace Game::CappedObjects
{
using namespace Aotrun;
using ObjectList = System::Collections::Generic::List<KeltoEngine::GameObject>;

// Drops the oldest entry when the list holds at least capacity objects,
// destroying it unless it is already gone. One entry per call.
void EvictOldest(const Ref<ObjectList>& items, int32_t capacity);

// Destroys every listed object still alive, in list order, and empties it.
void DestroyAll(const Ref<ObjectList>& items);

// A new holder object named className carrying a fresh T, stored as T's
// instance.
template<class T>
Ref<T> CreateHolder(const char* className)
{
    Ref<KeltoEngine::GameObject> holder = New<KeltoEngine::GameObject>(System::String::New(className));
    Ref<T> list = holder->AddComponent<T>();
    T::Statics().instance = list;
    return list;
}

// CreateHolder for the lists that keep their objects in `items`.
template<class T>
Ref<T> CreateItemsHolder(const char* className)
{
    Ref<T> list = CreateHolder<T>(className);
    list->items = New<ObjectList>();
    return list;
}

// DestroyAll of those lists; nothing while none is registered.
template<class T>
void DestroyAllItems()
{
    if (T::Statics().instance)
        DestroyAll(T::Statics().instance->items);
}

// The registered T, made with its construction capacity when there is none.
template<class T>
Ref<T> Registered()
{
    Ref<T> list = T::Statics().instance;
    return list ? list : T::CreateHolder();
}

// SetCapacity of the lists that keep their objects in `items`: makes the
// holder with the given capacity, or empties the registered list first.
template<class T>
void SetCapacity(int32_t capacity)
{
    Ref<T> list = T::Statics().instance;
    if (!list)
        list = T::CreateHolder();
    else
        DestroyAll(list->items);
    list->capacity = capacity;
}

// Add of the lists that keep their objects under the holder.
template<class T>
void AddParented(const Ref<KeltoEngine::GameObject>& object)
{
    Ref<T> list = Registered<T>();
    EvictOldest(list->items, list->capacity);
    list->items->Add(object);
    object->get_transform()->set_parent(list->get_transform());
}

// The Awake of every list: the first awake instance registers.
template<class T>
void RegisterIfFirst(T* list)
{
    if (!T::Statics().instance)
        T::Statics().instance = list;
}
} // namespace Game::CappedObjects
