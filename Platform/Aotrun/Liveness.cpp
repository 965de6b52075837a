// The liveness walk: which managed objects of a class are reachable from
// given roots. Every block is scanned conservatively, so references in
// fields, arrays, lists, embedded structures and suspended coroutine frames
// are all followed, whether or not their fields were registered.
#include "Platform/Aotrun/Aotrun.h"

#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/Runtime.h"

#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>
#include <gc/gc_mark.h>

#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

// Walks the collector's heap depth-first from given roots and hands the objects it meets to a
// callback in batches. One state object carries a whole walk: begin creates it and pauses
// collection, any number of root or statics calls feed it, and end resumes collection and deletes
// it, so each begin needs its end. Push turns candidate words into unvisited heap blocks, Drain
// pops and scans them, and Flush delivers what passed the filter. Because the visited set lasts
// until end, an object reachable from several roots is reported once per walk.
struct RtLivenessState
{
    RtClass* filter = nullptr;
    AotrunLivenessCallback callback = nullptr;
    void* userData = nullptr;
    std::unordered_set<const void*> visited;
    // An explicit stack instead of recursion, so a long chain of references cannot overflow the
    // native stack.
    std::vector<const char*> pending;
    std::vector<void*> batch; // objects reported to the callback; the collector is paused meanwhile
};

namespace
{
constexpr size_t kBatchSize = 64;
constexpr int kPointerFreeKind = 0; // GC_I_PTRFREE

// The callback gets a pointer into the batch storage, which is reused afterwards, so it must copy
// what it wants to keep. With 130 matches from one root it sees 64, 64 and then 2.
void Flush(RtLivenessState* state)
{
    if (state->batch.empty())
        return;
    if (state->callback)
        state->callback(reinterpret_cast<AotrunObject**>(state->batch.data()), static_cast<int>(state->batch.size()),
                        state->userData);
    state->batch.clear();
}

void Push(RtLivenessState* state, const void* candidate)
{
    if (candidate == nullptr)
        return;
    // GC_base maps an interior pointer to the start of its block and gives null for a word outside
    // the collected heap, so arbitrary data can be passed in.
    const void* block = GC_base(const_cast<void*>(candidate));
    if (block == nullptr || !state->visited.insert(block).second)
        return;
    state->pending.push_back(static_cast<const char*>(block));
}

void ScanRange(RtLivenessState* state, const char* begin, const char* end)
{
    // Only whole words are read: with 8-byte pointers a 20-byte range yields offsets 0 and 8, and
    // the last 4 bytes are skipped.
    for (const char* word = begin; word + sizeof(void*) <= end; word += sizeof(void*))
    {
        const void* value;
        std::memcpy(&value, word, sizeof(value));
        Push(state, value);
    }
}

void Drain(RtLivenessState* state)
{
    while (!state->pending.empty())
    {
        const char* block = state->pending.back();
        state->pending.pop_back();
        size_t size = 0;
        const int kind = GC_get_kind_and_size(block, &size);
        const char* scanFrom = block;
        if (size >= sizeof(System::Object))
        {
            const void* klass;
            std::memcpy(&klass, block + sizeof(void*), sizeof(klass));
            // A block may be plain storage whose second word is arbitrary, so the word is checked
            // against the known classes before it is used as one.
            if (Aotrun::IsKnownClass(klass))
            {
                void* object = const_cast<char*>(block);
                // The filter limits reporting only; a block that fails it is still scanned, since
                // matching objects may lie behind it.
                if (state->filter == nullptr || Aotrun::IsSubclassOf(static_cast<const RtClass*>(klass), state->filter))
                {
                    state->batch.push_back(object);
                    if (state->batch.size() == kBatchSize)
                        Flush(state);
                }
                scanFrom = block + sizeof(System::Object); // the header holds no managed references
            }
        }
        if (kind != kPointerFreeKind)
            ScanRange(state, scanFrom, block + size);
    }
}
} // namespace

RtLivenessState* aotrun_liveness_begin(RtClass* filterClass, int capacity, AotrunLivenessCallback callback,
                                       void* userData)
{
    Aotrun::EnsureCollector();
    auto state = new RtLivenessState;
    state->filter = filterClass;
    state->callback = callback;
    state->userData = userData;
    state->visited.reserve(static_cast<size_t>(capacity > 1000 ? capacity : 1000));
    state->batch.reserve(kBatchSize);
    // Nothing may be reclaimed (and reused) while the walk holds raw addresses.
    GC_disable();
    return state;
}

void aotrun_liveness_from_root(AotrunObject* root, RtLivenessState* state)
{
    if (state == nullptr || root == nullptr)
        return;
    Push(state, root);
    Drain(state);
    Flush(state);
}

void aotrun_liveness_from_statics(RtLivenessState* state)
{
    if (state == nullptr)
        return;
    // Each class's statics block is scanned whole, registered or not; static
    // fields registered elsewhere are read one by one.
    std::vector<std::pair<const char*, size_t>> blocks;
    std::vector<RtField*> statics;
    {
        // The lock covers only the gathering of addresses; scanning and the callback run after it
        // is released.
        Aotrun::RegistryLock lock;
        for (RtClass* klass : Aotrun::GetClassTable().classes)
        {
            if (klass->staticData)
                blocks.emplace_back(static_cast<const char*>(klass->staticData), klass->staticDataSize);
            for (RtField* field : klass->fields)
                if ((field->flags & kRtFieldStatic) && field->staticAddress)
                    statics.push_back(field);
        }
    }
    for (const auto& [data, size] : blocks)
    {
        ScanRange(state, data, data + size);
        Drain(state);
    }
    for (RtField* field : statics)
    {
        const RtType* type = field->type;
        const char* address = static_cast<const char*>(field->staticAddress);
        // A value type is embedded in the static's storage, so its full size is scanned; other
        // non-primitive fields hold a single pointer.
        if (type->kind == kRtTypeValueType)
        {
            if (!type->klass->Is(kRtClassPointerFree))
                ScanRange(state, address, address + type->klass->valueSize);
        }
        else if (!type->klass->Is(kRtClassPrimitive))
        {
            const void* value;
            std::memcpy(&value, address, sizeof(value));
            Push(state, value);
        }
        Drain(state);
    }
    Flush(state);
}

void aotrun_liveness_end(RtLivenessState* state)
{
    if (state == nullptr)
        return;
    // Delivered before collection resumes, while the batched raw addresses are still protected.
    Flush(state);
    GC_enable();
    delete state;
}
