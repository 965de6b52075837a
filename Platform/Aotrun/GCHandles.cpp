// GC handles: 32-bit values naming a slot of a table the collector scans.
// A handle is (generation << 24) | (slot + 1); freeing a slot bumps its
// generation, so a stale handle no longer answers its old target.
// Weak slots hold the target hidden from the scan and registered as a
// disappearing link, which the collector clears when the target dies.
#include "Platform/Aotrun/Aotrun.h"

#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/Handle.h"

#include "Runtime/Core/Log/Log.h"

#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>

#include <mutex>

namespace Aotrun
{
namespace
{
constexpr uint32_t kSlotBits = 24;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr uint32_t kGenerationMask = 0x7f; // keeps handles positive as signed values
constexpr uint32_t kPageSize = 4096;
constexpr uint32_t kMaxPages = (kSlotMask + 1) / kPageSize;
constexpr uint32_t kNoSlot = 0xffffffffu;

enum SlotKind : uint8_t
{
    kSlotFree = 0,
    kSlotStrong = 1,
    kSlotPinned = 2,
    kSlotWeak = 3,
};

struct Slot
{
    void* target; // strong: the object; weak: hidden pointer (or 0 once cleared)
    uint32_t nextFree;
    uint8_t generation;
    uint8_t kind;
};

struct HandleTable
{
    std::mutex mutex;
    Slot* pages[kMaxPages] = {};
    uint32_t pageCount = 0;
    uint32_t firstFree = kNoSlot;
};

HandleTable& Table()
{
    static HandleTable* s_Table = new HandleTable;
    return *s_Table;
}

Slot* SlotAt(HandleTable& table, uint32_t index)
{
    return &table.pages[index / kPageSize][index % kPageSize];
}

uint32_t NewHandle(System::Object* object, SlotKind kind)
{
    if (object == nullptr)
        return 0;
    EnsureCollector();
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (table.firstFree == kNoSlot)
    {
        if (table.pageCount == kMaxPages)
        {
            ErrorString("Aotrun: out of GC handles");
            return 0;
        }
        // Uncollectable but scanned: strong targets in it stay alive.
        auto page = static_cast<Slot*>(GC_MALLOC_UNCOLLECTABLE(sizeof(Slot) * kPageSize));
        if (page == nullptr)
            return 0;
        const uint32_t base = table.pageCount * kPageSize;
        for (uint32_t i = 0; i < kPageSize; ++i)
        {
            page[i].target = nullptr;
            page[i].kind = kSlotFree;
            page[i].generation = 1;
            page[i].nextFree = i + 1 < kPageSize ? base + i + 1 : kNoSlot;
        }
        table.pages[table.pageCount++] = page;
        table.firstFree = base;
    }
    const uint32_t index = table.firstFree;
    Slot* slot = SlotAt(table, index);
    table.firstFree = slot->nextFree;
    slot->kind = kind;
    slot->nextFree = kNoSlot;
    if (kind == kSlotWeak)
    {
        slot->target = reinterpret_cast<void*>(GC_HIDE_POINTER(object));
        GC_general_register_disappearing_link(&slot->target, object);
    }
    else
        slot->target = object;
    return (static_cast<uint32_t>(slot->generation) << kSlotBits) | (index + 1);
}

// The slot a live handle names, or null. Call with the table lock held.
Slot* Resolve(HandleTable& table, uint32_t handle)
{
    const uint32_t index = (handle & kSlotMask) - 1;
    if ((handle & kSlotMask) == 0 || index / kPageSize >= table.pageCount)
        return nullptr;
    Slot* slot = SlotAt(table, index);
    if (slot->kind == kSlotFree || slot->generation != ((handle >> kSlotBits) & kGenerationMask))
        return nullptr;
    return slot;
}

void* RevealWeak(void* slotAddress)
{
    void* hidden = *static_cast<void**>(slotAddress);
    return hidden ? GC_REVEAL_POINTER(reinterpret_cast<GC_word>(hidden)) : nullptr;
}
} // namespace

uint32_t NewStrongHandle(System::Object* object)
{
    return NewHandle(object, kSlotStrong);
}

void FreeHandle(uint32_t handle)
{
    aotrun_gchandle_free(handle);
}

System::Object* HandleTarget(uint32_t handle)
{
    return aotrun_gchandle_get_target(handle);
}

uint32_t NewObjectHandle(const void* object, bool weak)
{
    auto target = static_cast<System::Object*>(const_cast<void*>(object));
    return NewHandle(target, weak ? kSlotWeak : kSlotStrong);
}

void* ObjectHandleTarget(uint32_t handle)
{
    return aotrun_gchandle_get_target(handle);
}

void FreeObjectHandle(uint32_t handle)
{
    aotrun_gchandle_free(handle);
}
} // namespace Aotrun

using namespace Aotrun;

uint32_t aotrun_gchandle_new(AotrunObject* object, bool pinned)
{
    return NewHandle(object, pinned ? kSlotPinned : kSlotStrong);
}

uint32_t aotrun_gchandle_new_weak(AotrunObject* object)
{
    return NewHandle(object, kSlotWeak);
}

AotrunObject* aotrun_gchandle_get_target(uint32_t handle)
{
    if (handle == 0)
        return nullptr;
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    Slot* slot = Resolve(table, handle);
    if (slot == nullptr)
        return nullptr;
    if (slot->kind != kSlotWeak)
        return static_cast<AotrunObject*>(slot->target);
    // The collector may clear the link concurrently: read under its lock.
    return static_cast<AotrunObject*>(GC_call_with_alloc_lock(&RevealWeak, &slot->target));
}

void aotrun_gchandle_free(uint32_t handle)
{
    if (handle == 0)
        return;
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    Slot* slot = Resolve(table, handle);
    if (slot == nullptr)
        return; // already freed: a second free changes nothing
    if (slot->kind == kSlotWeak)
        GC_unregister_disappearing_link(&slot->target);
    slot->target = nullptr;
    slot->kind = kSlotFree;
    slot->generation = static_cast<uint8_t>((slot->generation % kGenerationMask) + 1); // 1..127, never 0
    const uint32_t index = (handle & kSlotMask) - 1;
    slot->nextFree = table.firstFree;
    table.firstFree = index;
}
