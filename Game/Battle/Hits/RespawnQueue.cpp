/*
 * Brings hidden objects back after their delays. Add appends an entry, Update ticks the entries in
 * order, and each way out of the list reactivates the object if it still exists. CreateHolder
 * supplies the entry list, which has to be there before anything is added.
 */
#include "Game/Battle/Hits/RespawnQueue.h"

#include "Game/Battle/Hits/CappedObjects.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GameObject;
using EntryList = System::Collections::Generic::List<RespawnEntry>;

namespace
{
// An entry that can still be re-activated: its object was not destroyed
// while it waited.
bool IsLive(const Ref<RespawnEntry>& entry) { return entry && entry->target; }
} // namespace

void RespawnQueue::ctor() { capacity = 100; }

void RespawnQueue::Awake() { CappedObjects::RegisterIfFirst(this); }

Ref<RespawnQueue> RespawnQueue::CreateHolder()
{
    Ref<RespawnQueue> queue = CappedObjects::CreateHolder<RespawnQueue>(kClassName);
    queue->entries = New<EntryList>();
    return queue;
}

void RespawnQueue::SetCapacity(int32_t newCapacity)
{
    Ref<RespawnQueue> queue = Statics().instance;
    if (!queue)
        queue = CreateHolder();
    else
        ReactivateAll();
    queue->capacity = newCapacity;
}

void RespawnQueue::ReactivateAll()
{
    Ref<RespawnQueue> queue = Statics().instance;
    if (!queue)
        return;
    for (Ref<RespawnEntry> entry : *queue->entries)
        if (IsLive(entry))
            entry->target->SetActive(true);
    queue->entries->Clear();
}

void RespawnQueue::Add(Ref<GameObject> target, int32_t delay)
{
    Ref<RespawnQueue> queue = CappedObjects::Registered<RespawnQueue>();
    // With 100 waiting, the next Add brings the oldest back early, whatever is left of its delay,
    // so that giving up its entry does not leave it hidden.
    if (queue->entries->get_Count() >= queue->capacity)
    {
        Ref<RespawnEntry> oldest = queue->entries[0];
        if (IsLive(oldest))
            oldest->target->SetActive(true);
        queue->entries->RemoveAt(0);
    }
    queue->entries->Add(New<RespawnEntry>(target, delay));
}

void RespawnQueue::Update()
{
    // Only the registered queue runs; a second component, or one that has no list yet, stays idle.
    if (Statics().instance != this || !entries)
        return;
    for (int32_t i = 0; i < entries->get_Count();)
    {
        Ref<RespawnEntry> entry = entries[i];
        if (!IsLive(entry))
        {
            // Dropped as it comes up: nothing to bring back, and the walk
            // goes on so it holds up no other entry.
            entries->RemoveAt(i);
            continue;
        }
        if (entry->Tick())
        {
            entries->RemoveAt(i);
            // At most one object returns by delay per frame. Entries behind it are not ticked in
            // this frame, so its time is not added to their wait.
            return;
        }
        ++i;
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::RespawnQueue, "Assembly-CSharp", "Game", "RespawnQueue") {}
