// GC handles, collection, finalisers, threads and static constructors.
#include "Platform/Aotrun/Tests/AotrunTestClasses.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace AotTest;

namespace
{
// Allocation behind a call the optimiser cannot see through, so no copy of
// the addresses stays in this frame's registers or stack slots.
__attribute__((noinline)) void MakeGarbage(int count, std::vector<uint32_t>* weakHandles)
{
    for (int i = 0; i < count; ++i)
    {
        Finalizable* object = New<Finalizable>();
        object->payload = i;
        if (weakHandles)
            weakHandles->push_back(aotrun_gchandle_new_weak(object));
    }
}

__attribute__((noinline)) uint32_t MakeHeldTarget(int tag)
{
    Target* target = New<Target>();
    target->tag = tag;
    return aotrun_gchandle_new(target, true);
}

} // namespace

TEST(AotrunHandles, TargetSurvivesCollectionAtTheSameAddress)
{
    const uint32_t handle = MakeHeldTarget(77);
    ASSERT_NE(handle, 0u);
    AotrunObject* before = aotrun_gchandle_get_target(handle);
    const uintptr_t address = reinterpret_cast<uintptr_t>(before);
    before = nullptr;
    MakeGarbage(2000, nullptr);
    CollectAndFinalize();
    AotrunObject* after = aotrun_gchandle_get_target(handle);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(after), address);
    EXPECT_EQ(static_cast<Target*>(after)->tag, 77);

    aotrun_gchandle_free(handle);
    EXPECT_EQ(aotrun_gchandle_get_target(handle), nullptr);
    aotrun_gchandle_free(handle); // a second free changes nothing

    // The freed slot is reused under a new generation: the stale value stays dead.
    const uint32_t reused = aotrun_gchandle_new(New<Target>(), true);
    EXPECT_NE(reused, handle);
    EXPECT_EQ(aotrun_gchandle_get_target(handle), nullptr);
    EXPECT_NE(aotrun_gchandle_get_target(reused), nullptr);
    aotrun_gchandle_free(reused);

    EXPECT_EQ(aotrun_gchandle_new(nullptr, true), 0u);
    EXPECT_EQ(aotrun_gchandle_get_target(0), nullptr);
    EXPECT_EQ(aotrun_gchandle_get_target(0x7f00ffffu), nullptr);
}

TEST(AotrunHandles, UnreferencedObjectsAreReclaimedAndFinalized)
{
    // Conservative scanning may keep a few alive; most must go.
    constexpr int kCount = 2000;
    Finalizable::s_Finalized = 0;
    std::vector<uint32_t> weak;
    weak.reserve(kCount);
    MakeGarbage(kCount, &weak);
    CollectAndFinalize();
    int cleared = 0;
    for (uint32_t handle : weak)
    {
        if (aotrun_gchandle_get_target(handle) == nullptr)
            ++cleared;
        aotrun_gchandle_free(handle);
    }
    EXPECT_GT(cleared, kCount * 9 / 10);
    EXPECT_GT(Finalizable::s_Finalized.load(), kCount * 9 / 10);
    EXPECT_EQ(aotrun_gc_pending_finalizers(), 0);
}

TEST(AotrunHandles, FinalizersRunOnlyOnTheMainThread)
{
    Finalizable::s_Finalized = 0;
    MakeGarbage(500, nullptr);
    aotrun_gc_collect();
    aotrun_gc_collect();
    int ranElsewhere = -1;
    std::thread worker([&] {
        RtThread* thread = aotrun_thread_attach(aotrun_domain_get());
        ranElsewhere = aotrun_gc_run_finalizers();
        aotrun_thread_detach(thread);
    });
    worker.join();
    EXPECT_EQ(ranElsewhere, 0);
    EXPECT_EQ(Finalizable::s_Finalized.load(), 0); // on demand only
    aotrun_gc_run_finalizers();
    EXPECT_GT(Finalizable::s_Finalized.load(), 0);
}

TEST(AotrunThreads, AttachRegistersWithTheCollector)
{
#if defined(KELTO_SANITIZE_THREAD)
    // The collector stops the world with signals while it holds its allocation
    // lock. ThreadSanitizer holds a signal back from a thread blocked in
    // pthread_mutex_lock until the lock returns, so workers waiting for that
    // lock never stop and the collection never ends.
    GTEST_SKIP() << "collections racing with allocating threads cannot run under ThreadSanitizer";
#endif
    EXPECT_NE(aotrun_thread_current(), nullptr); // the main thread is attached at start-up
    EXPECT_TRUE(aotrun_thread_is_main());
    std::atomic<int> survivors{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 3; ++w)
    {
        workers.emplace_back([&, w] {
            EXPECT_EQ(aotrun_thread_current(), nullptr);
            RtThread* thread = aotrun_thread_attach(aotrun_domain_get());
            ASSERT_NE(thread, nullptr);
            EXPECT_EQ(aotrun_thread_attach(aotrun_domain_get()), thread);
            EXPECT_FALSE(aotrun_thread_is_main());
            // Objects held only by this thread's stack survive collections
            // that other threads trigger.
            auto list = New<System::Collections::Generic::List<Target>>();
            for (int i = 0; i < 200; ++i)
            {
                Target* target = New<Target>();
                target->tag = w * 1000 + i;
                list->Add(target);
                if (i % 50 == 0)
                    aotrun_gc_collect();
            }
            int intact = 0;
            for (int i = 0; i < list->Count(); ++i)
                intact += list->At(i)->tag == w * 1000 + i;
            if (intact == 200)
                survivors.fetch_add(1);
            aotrun_thread_detach(thread);
            EXPECT_EQ(aotrun_thread_current(), nullptr);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(survivors.load(), 3);

    ConsoleCapture capture;
    RtThread* self = aotrun_thread_current();
    std::thread other([self] { aotrun_thread_detach(self); });
    other.join();
    EXPECT_TRUE(capture.Contains("can only detach itself"));
    EXPECT_EQ(aotrun_thread_current(), self);
}

TEST(AotrunStatics, StaticConstructorRunsOnceUnderRace)
{
    // Back to never initialised, so that every repeat races again.
    Configured::s_Runs = 0;
    Configured::GetClass()->initState.store(kRtInitPending);
    std::atomic<int> seen{0};
    std::vector<std::thread> racers;
    for (int i = 0; i < 4; ++i)
    {
        racers.emplace_back([&] {
            RtThread* thread = aotrun_thread_attach(aotrun_domain_get());
            if (Configured::Statics().value == 1234 && Configured::Statics().name->ToUtf8() == "configured")
                seen.fetch_add(1);
            aotrun_thread_detach(thread);
        });
    }
    for (std::thread& racer : racers)
        racer.join();
    EXPECT_EQ(Configured::s_Runs.load(), 1);
    EXPECT_EQ(seen.load(), 4);
    New<Configured>();
    EXPECT_EQ(Configured::s_Runs.load(), 1);

    RtField* value = aotrun_class_get_field_from_name(Configured::GetClass(), "value");
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(aotrun_field_get_flags(value) & kRtFieldStatic);
    EXPECT_EQ(*static_cast<int32_t*>(aotrun_field_static_address(value)), 1234);
    EXPECT_EQ(aotrun_field_static_address(aotrun_class_get_field_from_name(Base::GetClass(), "updates")), nullptr);
}
