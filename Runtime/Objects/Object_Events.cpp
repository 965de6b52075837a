// Object events: the intrusive per-object callback list and its pool.
#include "Runtime/Objects/EventManager.h"

#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectEvents_Local.h"

#include "Runtime/Core/Memory/Memory.h"

#include <cassert>
#include <vector>

namespace
{
// Fixed-block pool: entries are carved from 4096-byte blocks and recycled
// through a free list; blocks are returned only when the pool is destroyed.
class EventEntryPool
{
public:
    static constexpr size_t kBlockBytes = 4096;

    EventEntryPool() = default;
    EventEntryPool(const EventEntryPool&) = delete;
    EventEntryPool& operator=(const EventEntryPool&) = delete;
    ~EventEntryPool()
    {
        while (m_Blocks)
        {
            Block* next = m_Blocks->next;
            KELTO_FREE(kMemPoolAlloc, m_Blocks);
            m_Blocks = next;
        }
    }

    EventEntry* Allocate()
    {
        if (!m_FreeList && !AddBlock())
            return nullptr;
        FreeSlot* slot = m_FreeList;
        m_FreeList = slot->next;
        ++m_LiveCount;
        return &slot->entry;
    }

    void Free(EventEntry* entry)
    {
        // The free-list link shares its storage with the entry, so this write destroys the start
        // of the entry. Callers must read what they need, such as next, before they free it.
        FreeSlot* slot = reinterpret_cast<FreeSlot*>(entry);
        slot->next = m_FreeList;
        m_FreeList = slot;
        --m_LiveCount;
    }

    size_t GetLiveCount() const { return m_LiveCount; }

private:
    union FreeSlot
    {
        FreeSlot* next;
        EventEntry entry;
    };
    struct Block
    {
        Block* next;
    };
    // The block header is rounded up to the alignment of a slot so that the first slot is aligned.
    // With 8-byte pointers the header stays 8 bytes and a slot takes 24, so one block holds (4096
    // - 8) / 24 = 170 slots.
    static constexpr size_t kHeaderBytes = (sizeof(Block) + alignof(FreeSlot) - 1) / alignof(FreeSlot) * alignof(FreeSlot);
    static constexpr size_t kSlotsPerBlock = (kBlockBytes - kHeaderBytes) / sizeof(FreeSlot);

    bool AddBlock()
    {
        Block* block = static_cast<Block*>(KELTO_MALLOC(kMemPoolAlloc, kBlockBytes));
        if (!block)
            return false;
        block->next = m_Blocks;
        m_Blocks = block;
        FreeSlot* slots = reinterpret_cast<FreeSlot*>(reinterpret_cast<char*>(block) + kHeaderBytes);
        // Filling from the last slot down leaves slot 0 at the head of the free list, so a new
        // block is handed out in ascending address order.
        for (size_t i = kSlotsPerBlock; i-- > 0;)
        {
            slots[i].next = m_FreeList;
            m_FreeList = &slots[i];
        }
        return true;
    }

    Block* m_Blocks = nullptr;
    FreeSlot* m_FreeList = nullptr;
    size_t m_LiveCount = 0;
};

EventEntryPool* s_Pool = nullptr;
// Deliveries in progress (nested when a callback triggers another delivery).
// While one runs, entries are not recycled: a walk may still step through
// an entry that a callback removed.
int s_DeliveryDepth = 0;
std::vector<EventEntry*> s_DeferredEntries;

EventEntryPool& GetPool()
{
    if (!s_Pool)
        CreateEventManager();
    return *s_Pool;
}

void ReleaseEntry(EventEntry* entry)
{
    // During a delivery only the callback is cleared. The entry keeps its memory and its next
    // pointer, so a walk that reaches it calls nothing and carries on. It still counts as live
    // until the outermost delivery ends.
    if (s_DeliveryDepth > 0)
    {
        entry->callback = nullptr;
        s_DeferredEntries.push_back(entry);
        return;
    }
    GetPool().Free(entry);
}
} // namespace

void CreateEventManager()
{
    if (!s_Pool)
        s_Pool = KELTO_NEW(EventEntryPool, kMemManager)();
}

void DestroyEventManager()
{
    assert(s_DeliveryDepth == 0 && "event manager destroyed during an event delivery");
    // The deferred pointers lead into the pool's blocks, so they are dropped before the pool is
    // deleted.
    s_DeferredEntries.clear();
    s_DeferredEntries.shrink_to_fit();
    KELTO_DELETE(s_Pool, kMemManager);
    s_Pool = nullptr;
}

size_t GetEventManagerLiveEntryCount() { return s_Pool ? s_Pool->GetLiveCount() : 0; }

void FreeEventList(EventEntry* head)
{
    while (head)
    {
        EventEntry* next = head->next;
        ReleaseEntry(head);
        head = next;
    }
}

// New entries go to the head: the latest callback runs first, and one added during a delivery is
// not reached by the walk already under way. Duplicates are not checked, so a pair added twice is
// called twice. If the pool cannot grow, nothing is added.
void Object::AddEvent(Object* object, ObjectEventCallback callback, void* userData)
{
    if (!object || !callback)
        return;
    EventEntry* entry = GetPool().Allocate();
    if (!entry)
        return;
    entry->userData = userData;
    entry->next = object->m_EventList;
    entry->callback = callback;
    object->m_EventList = entry;
}

void Object::RemoveEvent(Object* object, ObjectEventCallback callback, void* userData)
{
    if (!object || !callback)
        return;
    // Walking the links rather than the entries lets the head and a middle entry be unlinked in
    // the same way. Only the first match goes, which for a duplicated pair is the one added last.
    for (EventEntry** link = &object->m_EventList; *link; link = &(*link)->next)
    {
        EventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next; // the entry keeps its own next for a walk that stands on it
            ReleaseEntry(entry);
            return;
        }
    }
}

bool Object::HasEvent(const Object* object, ObjectEventCallback callback, void* userData)
{
    if (!object || !callback)
        return false;
    for (const EventEntry* entry = object->m_EventList; entry; entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
            return true;
    }
    return false;
}

void Object::InvokeEvent(Object* object, int32_t kind)
{
    if (!object)
        return;
    ++s_DeliveryDepth;
    for (EventEntry* entry = object->m_EventList; entry;)
    {
        // The successor is read before the call, so changes the callback makes to the list do not
        // divert this walk. If the callback removes that successor, deferral keeps it readable and
        // its null callback is skipped.
        EventEntry* next = entry->next;
        if (entry->callback)
            entry->callback(entry->userData, object, kind);
        entry = next;
    }
    // Only the outermost delivery recycles. When a callback triggers another delivery, the depth
    // goes 1, 2, 1, and the entries wait until it reaches 0 because the outer walk may still stand
    // on one of them.
    if (--s_DeliveryDepth == 0 && !s_DeferredEntries.empty())
    {
        for (EventEntry* entry : s_DeferredEntries)
            GetPool().Free(entry);
        s_DeferredEntries.clear();
    }
}
