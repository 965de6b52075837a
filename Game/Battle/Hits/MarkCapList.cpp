/*
 * Caps the number of surface marks by handing nearly all list work to the shared CappedObjects
 * templates; only Add works out something itself, the height at which the newest mark clears the
 * others.
 */
#include "Game/Battle/Hits/MarkCapList.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <algorithm>

namespace Game
{
using KeltoEngine::GameObject;

void MarkCapList::ctor() { capacity = 20; }

void MarkCapList::Awake() { CappedObjects::RegisterIfFirst(this); }

Ref<MarkCapList> MarkCapList::CreateHolder() { return CappedObjects::CreateItemsHolder<MarkCapList>(kClassName); }

void MarkCapList::SetCapacity(int32_t newCapacity) { CappedObjects::SetCapacity<MarkCapList>(newCapacity); }

void MarkCapList::DestroyAll() { CappedObjects::DestroyAllItems<MarkCapList>(); }

float MarkCapList::Add(Ref<GameObject> object)
{
    Ref<MarkCapList> list = CappedObjects::Registered<MarkCapList>();
    CappedObjects::EvictOldest(list->items, list->capacity);
    list->items->Add(object);
    // The new mark is already listed, so its own local z counts too: a highest z of 0.75 answers
    // 0.76, nothing above 0.6 answers 0.61.
    float highest = kBaseHeight;
    for (Ref<GameObject> mark : *list->items)
        if (mark)
            highest = std::max(highest, mark->get_transform()->get_localPosition().z);
    return highest + kLift;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::MarkCapList, "Assembly-CSharp", "Game", "MarkCapList") {}
