// The collector (bdwgc): start-up, allocation, finalisers drained on the main
// thread, collection, and thread registration.
#include "Platform/Aotrun/Aotrun.h"

#include "Platform/Aotrun/Aotrun_Local.h"
#include "Platform/Aotrun/Exception.h"
#include "Platform/Aotrun/ManagedException.h"
#include "Platform/Aotrun/ClassBuilder.h"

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
std::atomic<int> s_PendingFinalizers{0};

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
    s_CollectorMainThread = pthread_self();
    s_CollectorReady.store(true, std::memory_order_release);
}

void RunManagedFinalizer(void* object, void*)
{
    auto* managed = static_cast<System::Object*>(object);
    try
    {
        managed->Finalize();
    }
    catch (const ManagedException& exception)
    {
        ReportUnhandled(exception.Get(), "finalizer");
    }
    catch (const std::exception& exception)
    {
        ErrorString(FormatString("Aotrun: native exception in finalizer of %s: %s",
                                 ClassFullName(managed->GetRtClass()), exception.what()));
    }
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
    void* memory = GC_MALLOC(size);
    if (memory == nullptr)
        RaiseOutOfMemory();
    return memory;
}

void* AllocateInstance(RtClass* klass, size_t size)
{
    EnsureCollector();
    void* memory;
    if (klass->Is(kRtClassPointerFree))
    {
        memory = GC_MALLOC_ATOMIC(size);
        if (memory)
            std::memset(memory, 0, size);
    }
    else
        memory = GC_MALLOC(size);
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

void FinishArray(System::Object* array, RtClass* arrayClass, uintptr_t length)
{
    ObjectAccess::SetClass(array, arrayClass);
    ObjectAccess::SetArrayLength(static_cast<System::Array*>(array), length);
}
} // namespace Aotrun

using namespace Aotrun;

#if defined(KELTO_SANITIZE)
// AddressSanitizer's fake stacks would move locals where the collector does
// not look; keep them off in every program that runs managed code.
extern "C" __attribute__((weak, visibility("default"))) const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0";
}
#endif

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
    auto* thread = new RtThread{CurrentThreadToken(), false};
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
