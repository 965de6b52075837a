// The collector (bdwgc): start-up, allocation, finalisers drained on the main
// thread, collection, and thread registration.
#include "Platform/Aotrun/Aotrun.h"

#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/Exception.h"
#include "Platform/Aotrun/ManagedException.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/GcAllocator.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Threads/Thread.h"

#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>

struct RtThread
{
    uint64_t token;
    bool registeredByUs; // we called GC_register_my_thread, so we unregister
};

namespace Aotrun
{
namespace
{
constexpr size_t kInitialHeapBytes = 32u << 20;
std::once_flag s_CollectorOnce;
std::atomic<bool> s_CollectorReady{false};
pthread_t s_CollectorMainThread;
std::atomic<uint64_t> s_NextThreadToken{1};
thread_local uint64_t t_ThreadToken = 0;
thread_local RtThread* t_CurrentThread = nullptr;
thread_local bool t_KnownRegistered = false; // the collector scans this thread's stack
pthread_key_t s_AutoDetachKey;
std::atomic<int> s_PendingFinalizers{0};
std::atomic<int> s_CollectorMode{kAotrunCollectorStopTheWorld};

// A per-thread front end for small scanned objects: free lists of each size
// filled a batch at a time by GC_malloc_many (one lock per batch instead of
// per object). The lists live in uncollectable, scanned memory, so the free
// objects they hold stay out of the collector's reach until handed out.
constexpr size_t kGranuleBytes = 16;
constexpr size_t kCachedGranules = 32; // objects up to 512 bytes
struct SmallObjectCache
{
    void* lists[kCachedGranules + 1];
};
thread_local SmallObjectCache* t_SmallObjects = nullptr;
pthread_key_t s_SmallObjectsKey;

void QuietWarning(char* message, GC_word value)
{
    // The collector's notes ("Repeated allocation of very large block") are
    // not errors of the engine; keep them out of the log unless debugging.
    (void)message;
    (void)value;
}

void StartCollector()
{
    GC_set_all_interior_pointers(1); // coroutine frames and Ref<> may point inside blocks
    // Marking on the collecting thread alone: helper threads (one per core
    // otherwise) only pay off for heaps far larger than a game's managed heap,
    // and starting them doubled the player's start-up time.
    GC_set_markers_count(1);
    GC_INIT();
    // A roomier start than the collector's default avoids a burst of early
    // collections while the engine loads.
    GC_expand_hp(kInitialHeapBytes);
    GC_allow_register_threads();
    GC_set_finalize_on_demand(1);
    GC_set_finalizer_notifier([] { s_PendingFinalizers.fetch_add(1, std::memory_order_relaxed); });
    GC_set_warn_proc(&QuietWarning);
    if (s_CollectorMode.load(std::memory_order_relaxed) == kAotrunCollectorIncremental)
        GC_enable_incremental();
    pthread_key_create(&s_AutoDetachKey, [](void* thread) { aotrun_thread_detach(static_cast<RtThread*>(thread)); });
    // A thread's cache goes with it: what it still holds becomes garbage.
    pthread_key_create(&s_SmallObjectsKey, [](void* cache) { GC_FREE(cache); });
    s_CollectorMainThread = pthread_self();
    s_CollectorReady.store(true, std::memory_order_release);
}

// Managed memory touched by a thread the collector does not know: its stack
// would not be scanned (objects only it holds could be collected) and a
// collection it started would abort. That is a fault of the native caller;
// report it and attach the thread until it ends, so nothing is lost.
void EnsureThreadRegistered()
{
    if (t_KnownRegistered)
        return;
    if (t_CurrentThread || pthread_equal(pthread_self(), s_CollectorMainThread) || GC_thread_is_registered())
    {
        t_KnownRegistered = true;
        return;
    }
    ErrorString("Aotrun: managed memory used on a thread that is not attached to the runtime; attaching it until "
                "it ends (attach threads that touch managed objects, e.g. with ScriptingThreadAttachScope)");
    if (RtThread* thread = aotrun_thread_attach(nullptr))
        pthread_setspecific(s_AutoDetachKey, thread);
    t_KnownRegistered = true;
}

void RunManagedFinalizer(void* object, void*)
{
    auto managed = static_cast<System::Object*>(object);
    if (System::Exception* failure = Guard([managed] { ObjectAccess::Finalize(managed); }))
        ReportUnhandled(failure, "finalizer");
}
} // namespace

void EnsureCollector()
{
    if (!s_CollectorReady.load(std::memory_order_acquire))
        std::call_once(s_CollectorOnce, StartCollector);
}

void SetMainThread()
{
    EnsureCollector();
    s_CollectorMainThread = pthread_self();
}

uint64_t CurrentThreadToken()
{
    if (t_ThreadToken == 0)
        t_ThreadToken = s_NextThreadToken.fetch_add(1, std::memory_order_relaxed);
    return t_ThreadToken;
}

void* AllocateScannedBlock(size_t size)
{
    EnsureCollector();
    EnsureThreadRegistered();
    void* memory = GC_MALLOC(size);
    if (memory == nullptr)
        RaiseOutOfMemory();
    return memory;
}

// Zeroed, scanned memory for a small object from the calling thread's cache.
void* AllocateSmallScanned(size_t size)
{
    const size_t granules = (size + kGranuleBytes - 1) / kGranuleBytes;
    if (granules == 0 || granules > kCachedGranules)
        return GC_MALLOC(size);
    SmallObjectCache* cache = t_SmallObjects;
    if (cache == nullptr)
    {
        cache = static_cast<SmallObjectCache*>(GC_MALLOC_UNCOLLECTABLE(sizeof(SmallObjectCache)));
        if (cache == nullptr)
            return nullptr;
        std::memset(cache, 0, sizeof(SmallObjectCache));
        pthread_setspecific(s_SmallObjectsKey, cache);
        t_SmallObjects = cache;
    }
    void*& head = cache->lists[granules];
    if (head == nullptr)
    {
        head = GC_malloc_many(granules * kGranuleBytes); // cleared but for the link word
        if (head == nullptr)
            return nullptr;
    }
    void* object = head;
    head = GC_NEXT(object);
    GC_NEXT(object) = nullptr;
    return object;
}

void* AllocateInstance(RtClass* klass, size_t size)
{
    EnsureCollector();
    EnsureThreadRegistered();
    void* memory;
    if (klass->Is(kRtClassPointerFree))
    {
        memory = GC_MALLOC_ATOMIC(size);
        if (memory)
            std::memset(memory, 0, size);
    }
    else
        memory = AllocateSmallScanned(size);
    if (memory == nullptr)
        RaiseOutOfMemory();
    return memory;
}

void FinishInstance(System::Object* object, RtClass* klass)
{
    ObjectAccess::SetClass(object, klass);
    if (klass->Is(kRtClassHasFinalizer))
        GC_register_finalizer_no_order(object, &RunManagedFinalizer, nullptr, nullptr, nullptr);
}

void* AllocateArray(RtClass* arrayClass, uintptr_t length)
{
    const size_t elementSize = static_cast<size_t>(arrayClass->elementSize);
    constexpr size_t kLimit = size_t(1) << 40; // far beyond any real array, far below overflow
    if (length > kLimit / (elementSize ? elementSize : 1))
        RaiseOutOfMemory();
    return AllocateInstance(arrayClass, System::Array::kElementOffset + length * elementSize);
}

void* AllocateRootedBlock(size_t size)
{
    EnsureCollector();
    EnsureThreadRegistered();
    void* memory = GC_MALLOC_UNCOLLECTABLE(size == 0 ? 1 : size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void FreeRootedBlock(void* block)
{
    if (block)
        GC_FREE(block);
}

void FinishArray(System::Object* array, RtClass* arrayClass, uintptr_t length)
{
    ObjectAccess::SetClass(array, arrayClass);
    ObjectAccess::SetArrayLength(static_cast<System::Array*>(array), length);
}
} // namespace Aotrun

using namespace Aotrun;

void aotrun_set_collector_mode(AotrunCollectorMode mode)
{
    if (!s_CollectorReady.load(std::memory_order_acquire))
        s_CollectorMode.store(mode, std::memory_order_relaxed);
}

AotrunCollectorMode aotrun_get_collector_mode()
{
    return static_cast<AotrunCollectorMode>(s_CollectorMode.load(std::memory_order_relaxed));
}

void aotrun_gc_collect()
{
    EnsureCollector();
    GC_gcollect();
}

int aotrun_gc_run_finalizers()
{
    EnsureCollector();
    if (!aotrun_thread_is_main())
        return 0;
    s_PendingFinalizers.store(0, std::memory_order_relaxed);
    return GC_invoke_finalizers();
}

int aotrun_gc_pending_finalizers()
{
    EnsureCollector();
    return GC_should_invoke_finalizers();
}

size_t aotrun_gc_heap_size()
{
    EnsureCollector();
    return GC_get_heap_size();
}

RtThread* aotrun_thread_attach(RtDomain*)
{
    EnsureCollector();
    if (t_CurrentThread)
        return t_CurrentThread;
    auto thread = new RtThread{CurrentThreadToken(), false};
    if (!GC_thread_is_registered())
    {
        GC_stack_base stackBase;
        if (GC_get_stack_base(&stackBase) != GC_SUCCESS)
        {
            ErrorString("Aotrun: cannot find the stack of the thread to attach");
            delete thread;
            return nullptr;
        }
        GC_register_my_thread(&stackBase);
        thread->registeredByUs = true;
    }
    t_CurrentThread = thread;
    return thread;
}

void aotrun_thread_detach(RtThread* thread)
{
    if (thread == nullptr)
        return;
    if (thread != t_CurrentThread)
    {
        ErrorString("Aotrun: a thread can only detach itself");
        return;
    }
    if (thread->registeredByUs)
        GC_unregister_my_thread();
    t_CurrentThread = nullptr;
    t_KnownRegistered = false;
    if (pthread_getspecific(s_AutoDetachKey) == thread)
        pthread_setspecific(s_AutoDetachKey, nullptr);
    delete thread;
}

RtThread* aotrun_thread_current()
{
    return t_CurrentThread;
}

bool aotrun_thread_is_main()
{
    return s_CollectorReady.load(std::memory_order_acquire) && pthread_equal(pthread_self(), s_CollectorMainThread);
}
