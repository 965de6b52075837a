/*
 * Holds projected marks and their lift offsets in two parallel lists on one registered component.
 * Add makes room, drops entries whose mark is gone, then appends to both lists. Single removals go
 * through RemoveEntry so that an index keeps meaning the same mark in each.
 */
#include "Game/Battle/Hits/MarkGroupCapList.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GameObject;

void MarkGroupCapList::ctor() { capacity = 1; }

void MarkGroupCapList::Awake() { CappedObjects::RegisterIfFirst(this); }

Ref<MarkGroupCapList> MarkGroupCapList::CreateHolder()
{
    Ref<MarkGroupCapList> list = CappedObjects::CreateHolder<MarkGroupCapList>(kClassName);
    list->marks = New<CappedObjects::ObjectList>();
    list->offsets = New<System::Collections::Generic::List<float>>();
    return list;
}

void MarkGroupCapList::SetCapacity(int32_t newCapacity)
{
    Ref<MarkGroupCapList> list = Statics().instance;
    if (!list)
        list = CreateHolder();
    else
        DestroyAll();
    list->capacity = newCapacity;
}

void MarkGroupCapList::DestroyAll()
{
    Ref<MarkGroupCapList> list = Statics().instance;
    if (!list)
        return;
    CappedObjects::DestroyAll(list->marks);
    list->offsets->Clear();
}

void MarkGroupCapList::RemoveEntry(int32_t index)
{
    marks->RemoveAt(index);
    offsets->RemoveAt(index);
}

float MarkGroupCapList::Add(Ref<GameObject> mark)
{
    Ref<MarkGroupCapList> list = CappedObjects::Registered<MarkGroupCapList>();
    if (list->marks->get_Count() == list->capacity)
    {
        Ref<GameObject> oldest = list->marks[0];
        if (oldest)
            KeltoEngine::Object::Destroy(oldest);
        list->RemoveEntry(0);
    }
    // i stays put after a removal because the next entry slides into its place: with the second of
    // three marks gone, the third becomes index 1 and is tested next.
    for (int32_t i = 0; i < list->marks->get_Count();)
    {
        if (list->marks[i])
            ++i;
        else
            list->RemoveEntry(i);
    }
    // Comes to 0.0006 for every mark, whatever the list holds.
    float offset = 0.0001f;
    offset += 0.0005f;
    list->marks->Add(mark);
    list->offsets->Add(offset);
    return offset;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::MarkGroupCapList, "Assembly-CSharp", "Game", "MarkGroupCapList") {}
