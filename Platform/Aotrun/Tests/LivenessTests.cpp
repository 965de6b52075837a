// The liveness walk, generators and internal calls.
#include "Platform/Aotrun/Tests/AotrunTestClasses.h"

#include "Platform/Aotrun/Aotrun.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace AotTest;

namespace
{
// Checks which objects a liveness walk reports, how generators step, raise and end, and how
// internal calls resolve. The liveness tests share one path: a walk hands its finds in batches to
// Collect, which sums them up in a Found that the test then compares. Objects are told apart by
// tag, so a test gives each target its own. The generator tests step the same bodies directly and
// through the runtime's invoke. In the internal-call test the registrations build on one another,
// so the order of its steps matters.
struct Found
{
    std::set<int32_t> tags;
    int batches = 0;
    int largestBatch = 0;
    // Counts duplicates, which the tag set drops: a target reported twice leaves reports above
    // tags.size().
    int reports = 0;
};

void Collect(AotrunObject** objects, int count, void* userData)
{
    auto found = static_cast<Found*>(userData);
    ++found->batches;
    found->largestBatch = std::max(found->largestBatch, count);
    for (int i = 0; i < count; ++i)
    {
        // Compares the exact class, so even a subclass of Target, which the walk's filter lets
        // through, would fail here.
        EXPECT_EQ(aotrun_object_get_class(objects[i]), Target::GetClass());
        found->tags.insert(static_cast<Target*>(objects[i])->tag);
        ++found->reports;
    }
}

Target* NewTarget(int32_t tag)
{
    Target* target = New<Target>();
    target->tag = tag;
    return target;
}

// The walk writes into the local Found through userData, so the state is ended before the result
// is returned.
Found WalkFrom(AotrunObject* root)
{
    Found found;
    RtLivenessState* state = aotrun_liveness_begin(Target::GetClass(), 10, &Collect, &found);
    aotrun_liveness_from_root(root, state);
    aotrun_liveness_end(state);
    return found;
}
} // namespace

TEST(AotrunLiveness, FindsTargetsInEveryKindOfHolder)
{
    Holder* holder = New<Holder>();
    holder->direct = NewTarget(1);
    // Only the last of three elements is set, so the walk also has to get past null ones.
    holder->array = Array<Target>::New(3);
    holder->array->At(2) = NewTarget(2);
    holder->list = New<System::Collections::Generic::List<Target>>();
    holder->list->Add(NewTarget(3));
    // Here the reference sits inside an array element rather than being the element itself.
    holder->slots = Array<Slot>::New(2);
    holder->slots->At(1).item = NewTarget(4);
    holder->embedded.item = NewTarget(5);

    const Found found = WalkFrom(holder);
    EXPECT_EQ(found.tags, (std::set<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(found.reports, 5); // each object once

    // The same target reached twice is reported once; a Target root is
    // reported itself; unreferenced targets are not reported.
    Target* shared = NewTarget(9);
    // Overwriting direct and embedded.item drops targets 1 and 5, which is why the next walk
    // expects 2, 3, 4 and 9.
    holder->direct = shared;
    holder->embedded.item = shared;
    NewTarget(10);
    EXPECT_EQ(WalkFrom(holder).tags, (std::set<int32_t>{2, 3, 4, 9}));
    EXPECT_EQ(WalkFrom(shared).tags, (std::set<int32_t>{9}));
    EXPECT_TRUE(WalkFrom(New<Base>()).tags.empty());
    EXPECT_TRUE(WalkFrom(nullptr).tags.empty());
}

TEST(AotrunLiveness, FindsTargetsHeldOnlyBySuspendedCoroutineFrames)
{
    Holder* holder = New<Holder>();
    Enumerator walk = New<Walker>()->Walk(42);
    holder->enumerator = walk.Object();
    ASSERT_TRUE(walk->MoveNext()); // the target now lives only in the frame
    EXPECT_EQ(walk->get_Current(), nullptr);
    // Collects while the generator is suspended, so target 42 survives only if the collector looks
    // into the frame.
    aotrun_gc_collect();
    EXPECT_EQ(WalkFrom(holder).tags, (std::set<int32_t>{42}));

    ASSERT_TRUE(walk->MoveNext());
    auto current = Cast<Target>(walk->get_Current());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->tag, 42); // the frame kept it alive through the collection
    EXPECT_FALSE(walk->MoveNext());
    // Stepping past the end keeps returning false.
    EXPECT_FALSE(walk->MoveNext());
}

TEST(AotrunLiveness, ReportsInBatchesAndWalksStatics)
{
    auto many = Array<Target>::New(150);
    for (int32_t i = 0; i < 150; ++i)
        many->At(i) = NewTarget(1000 + i);
    const Found batched = WalkFrom(many);
    EXPECT_EQ(batched.reports, 150);
    // 150 targets in batches of at most 64 need at least three calls, for example 64 + 64 + 22.
    EXPECT_EQ(batched.largestBatch, 64);
    EXPECT_GE(batched.batches, 3);

    Walker::Statics().kept = NewTarget(555);
    Found fromStatics;
    RtLivenessState* state = aotrun_liveness_begin(Target::GetClass(), 10, &Collect, &fromStatics);
    aotrun_liveness_from_statics(state);
    aotrun_liveness_end(state);
    // Looks for this one tag instead of comparing the whole set, since other statics may hold
    // targets too.
    EXPECT_TRUE(fromStatics.tags.count(555));
    // Drops the static reference so that target 555 does not stay reachable after this test.
    Walker::Statics().kept = nullptr;

    // The filter takes subclasses: System.Object reports everything reachable.
    int everything = 0;
    // Collect cannot serve here, because it casts each object to Target; this callback only adds
    // up the counts.
    state = aotrun_liveness_begin(
        System::Object::GetClass(), 10,
        [](AotrunObject**, int count, void* userData) { *static_cast<int*>(userData) += count; }, &everything);
    aotrun_liveness_from_root(many, state);
    aotrun_liveness_end(state);
    EXPECT_EQ(everything, 151); // the array and its targets
}

TEST(AotrunCoroutine, StepsYieldsAndEnds)
{
    Walker* walker = New<Walker>();
    Enumerator failing = walker->Fail();
    ASSERT_TRUE(failing->MoveNext());
    try
    {
        failing->MoveNext();
        ADD_FAILURE() << "no exception";
    }
    catch (const ManagedException& raised)
    {
        EXPECT_EQ(raised.Get()->GetRtClass(), System::NotSupportedException::GetClass());
    }
    EXPECT_FALSE(failing->MoveNext()); // ended by its exception

    // Through the runtime, as the engine steps coroutines.
    const RtMethod* moveNext =
        aotrun_class_find_method(System::Collections::IEnumerator::GetClass(), "MoveNext", 0, 0);
    const RtMethod* current =
        aotrun_class_find_method(System::Collections::IEnumerator::GetClass(), "get_Current", 0, 0);
    Enumerator walk = walker->Walk(7);
    // The records found above belong to the interface, which has no body to invoke, so both are
    // first mapped to the generator's implementation.
    const RtMethod* step = aotrun_object_get_virtual_method(walk, moveNext);
    const RtMethod* read = aotrun_object_get_virtual_method(walk, current);
    AotrunObject* exception = nullptr;
    int steps = 0;
    // The boxed bool drives the loop: Walk(7) answers true, true, false, leaving steps at 2.
    while (*static_cast<bool*>(aotrun_object_unbox(aotrun_runtime_invoke(step, walk, nullptr, &exception))))
    {
        ++steps;
        AotrunObject* value = aotrun_runtime_invoke(read, walk, nullptr, &exception);
        // The first yield is null, so only the second value can be cast and read.
        if (steps == 2)
        {
            EXPECT_EQ(Cast<Target>(value)->tag, 7);
        }
    }
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(exception, nullptr);

    // The method is looked up on one generator and invoked on another: the implementation belongs
    // to their class, not to a single object.
    const RtMethod* stepFail = aotrun_object_get_virtual_method(walker->Fail(), moveNext);
    Enumerator again = walker->Fail();
    aotrun_runtime_invoke(stepFail, again, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    aotrun_runtime_invoke(stepFail, again, nullptr, &exception);
    ASSERT_NE(exception, nullptr); // caught into the slot
    // The body's frame is named after its generator method, with the line of
    // the raise; MoveNext, the runtime's plumbing, is not shown.
    const std::string trace = static_cast<System::Exception*>(exception)->get_StackTrace()->ToUtf8();
    // With a start position of 0, rfind can match only at the beginning, so 0 means the trace
    // starts with this text.
    EXPECT_EQ(trace.rfind("  at AotTest.Walker.Fail () [0x00000] in Platform/Aotrun/Tests/AotrunTestClasses.cpp:61", 0),
              0u)
        << trace;
    EXPECT_EQ(trace.find("MoveNext"), std::string::npos) << trace;
    EXPECT_EQ(aotrun_get_stack_trace(), "");

    // Dispose ends a suspended generator.
    Enumerator disposed = walker->Walk(8);
    // One step suspends the body at its first yield; without Dispose the next step would return
    // true, as it does for Walk(42).
    disposed->MoveNext();
    Cast<System::IDisposable>(disposed.Object())->Dispose();
    EXPECT_FALSE(disposed->MoveNext());
}

namespace
{
int32_t NativeAdd(int32_t a, int32_t b) { return a + b; }
// Differs from NativeAdd so that results show which one ran: for 2 and 3 it gives -1, not 5.
int32_t NativeSub(int32_t a, int32_t b) { return a - b; }

// Keeps the call in a single place, so that repeated calls go through the same cached call site.
int32_t CallAdd(int32_t a, int32_t b)
{
    return KELTO_ICALL(int32_t (*)(int32_t, int32_t), "AotTest.Calc::Add(System.Int32,System.Int32)")(a, b);
}
} // namespace

TEST(AotrunInternalCalls, ResolveBySignatureThenByName)
{
    AddInternalCall("AotTest.Calc::Add", &NativeAdd);
    // Only the short name is registered, so a lookup with a signature has to fall back to the part
    // before the parenthesis.
    EXPECT_EQ(aotrun_resolve_internal_call("AotTest.Calc::Add(System.Int32,System.Int32)"),
              reinterpret_cast<const void*>(&NativeAdd));
    EXPECT_EQ(aotrun_resolve_internal_call("AotTest.Calc::Add"), reinterpret_cast<const void*>(&NativeAdd));
    // The whole name must match: neither a longer name starting with Add nor the shorter Ad finds
    // the entry.
    EXPECT_EQ(aotrun_resolve_internal_call("AotTest.Calc::Addition(System.Int32)"), nullptr);
    EXPECT_EQ(aotrun_resolve_internal_call("AotTest.Calc::Ad"), nullptr);

    // A full signature registered on its own wins over the short name.
    AddInternalCall("AotTest.Calc::Add(System.Single)", &NativeSub);
    EXPECT_EQ(aotrun_resolve_internal_call("AotTest.Calc::Add(System.Single)"),
              reinterpret_cast<const void*>(&NativeSub));

    // The call site caches what it resolved first.
    EXPECT_EQ(CallAdd(2, 3), 5);
    AddInternalCall("AotTest.Calc::Add", &NativeSub); // later one replaces
    EXPECT_EQ(aotrun_resolve_internal_call("AotTest.Calc::Add"), reinterpret_cast<const void*>(&NativeSub));
    // Still 5, although a fresh lookup now gives NativeSub; this holds only because CallAdd
    // already ran before the replacement.
    EXPECT_EQ(CallAdd(2, 3), 5);

    try
    {
        // A call site whose name resolves to nothing raises a managed exception instead of calling
        // a null pointer.
        KELTO_ICALL(void (*)(), "AotTest.Calc::Missing()")();
        ADD_FAILURE() << "no exception";
    }
    catch (const ManagedException& raised)
    {
        EXPECT_EQ(raised.Get()->GetRtClass(), System::MissingMethodException::GetClass());
    }
}
