// Delegates: making, invoking, combining, removal by target and method,
// closures and dynamic invocation.
#include "Platform/Aotrun/Tests/AotrunTestClasses.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/System/Action.h"
#include "Platform/Aotrun/System/AppDomain.h"
#include "Platform/Aotrun/System/Comparison.h"
#include "Platform/Aotrun/System/Formatting.h"
#include "Platform/Aotrun/System/Func.h"
#include "Platform/Aotrun/System/Predicate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace AotTest;
using System::Action;
using System::Delegate;
using System::Func;
using System::String;

namespace AotTest
{
// Records calls in a shared log: "<name>:<value>".
class Recorder : public System::Object
{
    KELTO_MANAGED_CLASS(Recorder, System::Object)
    KELTO_FIELD(public, Ref<String>, name);
    // Each entry ends in a space, so value 3 on a recorder named "a" adds "a:3 " to the log. The
    // name is read through a pointer, so it has to be set before the first call.
    KELTO_METHOD(public, void, Hear, (int32_t value)) { s_Log += name->ToUtf8() + ":" + std::to_string(value) + " "; }
    KELTO_METHOD(public, int32_t, Twice, (int32_t value)) { return value * 2; }
    // A static method has no target, so its entry carries the fixed word "static" in place of a
    // recorder's name.
    KELTO_METHOD(public_static, void, Shout, (int32_t value)) { s_Log += "static:" + std::to_string(value) + " "; }
    // Raises without touching the log, so an empty log after a chain that starts here shows that
    // no later call ran.
    KELTO_METHOD(public, void, Fail, (int32_t)) { Raise<System::InvalidOperationException>("recorder failed"); }
    // One log for all recorders makes the order of calls visible across targets. It keeps growing
    // until a test clears it, so clear it before each measured invocation.
    inline static std::string s_Log;
};

// An event field, as game code declares one.
class Announcer : public System::Object
{
    KELTO_MANAGED_CLASS(Announcer, System::Object)
    KELTO_FIELD(public, Event<Action<int32_t>>, Announced);
};
} // namespace AotTest

KELTO_REGISTER_CLASS(AotTest::Recorder, "AotrunTests", "AotTest", "Recorder") {}
KELTO_REGISTER_CLASS(AotTest::Announcer, "AotrunTests", "AotTest", "Announcer") {}

namespace
{
using IntHandler = Action<int32_t>;

// Gives each recorder its name at once, because Hear dereferences it. Two calls with the same name
// still give two distinct targets.
Recorder* MakeRecorder(const char* name)
{
    Recorder* recorder = New<Recorder>();
    recorder->name = String::New(name);
    return recorder;
}

// Returns what a single invocation logged, as the log is cleared first. A null list yields an
// empty string, which lets callers pass the result of Remove directly even when nothing is left.
std::string Heard(Delegate* handlers, int32_t value)
{
    Recorder::s_Log.clear();
    if (handlers)
        Cast<IntHandler>(handlers)->Invoke(value);
    return Recorder::s_Log;
}

// Kept out of line so that the raw pointers to the target and the delegate live in a frame that is
// gone once this returns. The caller then holds just the handle number, and the handle has to keep
// the delegate and its capture alive.
__attribute__((noinline)) uint32_t MakeCapturingDelegate()
{
    Target* captured = New<Target>();
    captured->tag = 99;
    auto read = Func<int32_t>::FromLambda([captured] { return captured->tag; });
    return aotrun_gchandle_new(read, false);
}
} // namespace

TEST(AotrunDelegate, InvokesEveryCallInOrder)
{
    Recorder* a = MakeRecorder("a");
    Recorder* b = MakeRecorder("b");
    Delegate* handlers = nullptr;
    // The list starts as null, and combining null with a delegate gives a list of that one call.
    // Handlers can therefore be added without a special first case.
    handlers = Delegate::Combine(handlers, IntHandler::From<&Recorder::Hear>(a));
    handlers = Delegate::Combine(handlers, IntHandler::From<&Recorder::Shout>());
    handlers = Delegate::Combine(handlers, IntHandler::From<&Recorder::Hear>(b));
    EXPECT_EQ(Heard(handlers, 3), "a:3 static:3 b:3 ");
    EXPECT_EQ(handlers->InvocationCount(), 3);
    EXPECT_EQ(handlers->get_Target(), b); // a combined delegate shows its last call
    EXPECT_EQ(handlers->GetRtClass(), IntHandler::GetClass());

    auto twice = Func<int32_t, int32_t>::From<&Recorder::Twice>(a);
    // Combine returns a plain Delegate, so the result has to be cast back before it can be invoked
    // with typed arguments.
    auto both = Cast<Func<int32_t, int32_t>>(
        Delegate::Combine(twice, Func<int32_t, int32_t>::FromLambda([](int32_t v) { return v + 1; })));
    // Every call gets the original argument: Twice(10) gives 20, which is dropped, and the lambda
    // then returns 10 + 1 = 11, not 21.
    EXPECT_EQ(both->Invoke(10), 11); // the last call's result

    // An exception stops the chain.
    Delegate* failing = Delegate::Combine(IntHandler::From<&Recorder::Fail>(a), IntHandler::From<&Recorder::Hear>(b));
    Recorder::s_Log.clear();
    EXPECT_EQ(RaisedClass([&] { Cast<IntHandler>(failing)->Invoke(1); }),
              System::InvalidOperationException::GetClass());
    // Fail comes first in the chain, so Hear on b never gets to add "b:1 ".
    EXPECT_EQ(Recorder::s_Log, "");

    // Both take an int, but one returns nothing and the other an int. Delegates of different types
    // cannot share a list.
    EXPECT_EQ(RaisedClass([&] { Delegate::Combine(handlers, twice); }), System::ArgumentException::GetClass());
    // An instance method without a target is refused when the delegate is made, not later when it
    // is invoked.
    EXPECT_EQ(RaisedClass([] { IntHandler::From<&Recorder::Hear>(nullptr); }), System::ArgumentException::GetClass());
}

TEST(AotrunDelegate, RemovalMatchesTargetAndMethod)
{
    Recorder* a = MakeRecorder("a");
    Recorder* b = MakeRecorder("b");
    auto hearA = [&] { return IntHandler::From<&Recorder::Hear>(a); }; // a new delegate object each time
    auto hearB = [&] { return IntHandler::From<&Recorder::Hear>(b); };
    auto shout = [] { return IntHandler::From<&Recorder::Shout>(); };

    // The two calls give separate objects, so this passes by comparing target and method rather
    // than addresses. The next two checks change the target alone, then the method alone.
    EXPECT_TRUE(hearA()->Equals(hearA()));
    EXPECT_FALSE(hearA()->Equals(hearB()));
    EXPECT_FALSE(hearA()->Equals(IntHandler::From<&Recorder::Fail>(a)));
    // Equal delegates have to hash alike, or a hashed lookup would miss an equal one.
    EXPECT_EQ(hearA()->GetHashCode(), hearA()->GetHashCode());
    // A delegate made from the method record is the same call.
    const RtMethod* hear = aotrun_class_find_method(Recorder::GetClass(), "Hear", 1, 0);
    // The delegate built from a looked-up method record and the one built from the C++ member
    // pointer have to match, otherwise a handler added one way could not be removed the other way.
    EXPECT_TRUE(IntHandler::FromMethod(a, hear)->Equals(hearA()));

    Delegate* chain = Delegate::Combine(Delegate::Combine(hearA(), hearB()), hearA());
    EXPECT_EQ(Heard(Delegate::Remove(chain, hearA()), 1), "a:1 b:1 "); // the last occurrence goes
    // RemoveAll takes both a entries out of a, b, a and leaves b, where Remove above takes just
    // one.
    EXPECT_EQ(Heard(Delegate::RemoveAll(chain, hearA()), 1), "b:1 ");

    Delegate* abc = Delegate::Combine(Delegate::Combine(hearA(), hearB()), shout());
    // A removal value with several calls is matched as one run: b, static is found inside a, b,
    // static and leaves a.
    EXPECT_EQ(Heard(Delegate::Remove(abc, Delegate::Combine(hearB(), shout())), 2), "a:2 ");
    EXPECT_EQ(Delegate::Remove(abc, Delegate::Combine(shout(), hearB())), abc); // not a contiguous match
    // When nothing matches, the very same list object comes back, so the test can compare
    // pointers. The new recorder is a target that the list does not hold.
    EXPECT_EQ(Delegate::Remove(abc, IntHandler::From<&Recorder::Hear>(MakeRecorder("c"))), abc);
    // Taking out the last call gives null rather than an empty delegate, so callers have to check
    // before they invoke the result.
    EXPECT_EQ(Delegate::Remove(hearA(), hearA()), nullptr);
    Delegate* single = Delegate::Remove(Delegate::Combine(hearA(), hearB()), hearA());
    EXPECT_EQ(single->InvocationCount(), 1);
    EXPECT_EQ(single->get_Target(), b);
    EXPECT_EQ(Delegate::Remove(nullptr, hearA()), nullptr);
    // Lists are equal when their calls match pairwise in order. The same two calls in reverse
    // order are a different list, as the next check shows.
    EXPECT_TRUE(Delegate::op_Equality(Delegate::Combine(hearA(), hearB()), Delegate::Combine(hearA(), hearB())));
    EXPECT_FALSE(Delegate::op_Equality(Delegate::Combine(hearA(), hearB()), Delegate::Combine(hearB(), hearA())));
}

TEST(AotrunDelegate, LambdasAreEqualOnlyToThemselvesAndKeepCapturesAlive)
{
    // Both lambdas capture a copy of the pointer, so they count into the same local, which has to
    // outlive every invocation.
    int32_t calls = 0;
    int32_t* counter = &calls;
    auto first = Action<>::FromLambda([counter] { ++*counter; });
    auto second = Action<>::FromLambda([counter] { ++*counter; });
    // The bodies and captures are identical, yet each FromLambda result has its own identity. Code
    // that wants to unsubscribe a lambda must keep the delegate it subscribed.
    EXPECT_FALSE(first->Equals(second));
    Delegate* both = Delegate::Combine(first, second);
    Cast<Action<>>(both)->Invoke();
    EXPECT_EQ(calls, 2);
    Delegate* left = Delegate::Remove(both, first);
    // With one call left, the result is the original second object itself, not a new list around
    // it.
    EXPECT_EQ(left, second);
    EXPECT_EQ(Delegate::Remove(left, Action<>::FromLambda([counter] { ++*counter; })), second);

    const uint32_t handle = MakeCapturingDelegate();
    // Collecting several times gives the captured target every chance to be reclaimed if the
    // delegate did not keep it reachable.
    for (int i = 0; i < 3; ++i)
        aotrun_gc_collect();
    auto read = static_cast<Func<int32_t>*>(aotrun_gchandle_get_target(handle));
    EXPECT_EQ(read->Invoke(), 99);
    // The handle is released only after the last use of read, because the handle is what has kept
    // that delegate alive.
    aotrun_gchandle_free(handle);
}

TEST(AotrunDelegate, DynamicAndBoxedCalls)
{
    Recorder* a = MakeRecorder("a");
    const RtMethod* twiceMethod = aotrun_class_find_method(Recorder::GetClass(), "Twice", 1, 0);
    auto twice = Func<int32_t, int32_t>::FromMethod(a, twiceMethod);
    EXPECT_EQ(twice->Invoke(21), 42);
    // Dynamic calls take their arguments as an array of objects, so the int is boxed. The same
    // array serves both delegates below.
    auto args = ArrayOf<Ref<System::Object>>::New({BoxValue(5)});
    // The int result comes back boxed and has to be unboxed, while the String result of the lambda
    // below needs only a cast.
    EXPECT_EQ(Unbox<int32_t>(twice->DynamicInvoke(args)), 10);
    auto lambda = Func<int32_t, String*>::FromLambda([](int32_t v) { return Format("<{0}>", v); });
    EXPECT_EQ(Cast<String>(lambda->DynamicInvoke(args))->ToUtf8(), "<5>");
    EXPECT_EQ(RaisedClass([&] { twice->DynamicInvoke(nullptr); }), System::ArgumentException::GetClass());
    // A method record whose C++ signature differs from the delegate's goes
    // through the boxed call: Twice returns int, this delegate wants long.
    EXPECT_EQ(RaisedClass([&] { Func<int32_t, int64_t>::FromMethod(a, twiceMethod)->Invoke(1); }),
              System::InvalidCastException::GetClass());
    // Nothing is invoked here, so the missing target is already caught when the delegate is made,
    // as it is with From.
    EXPECT_EQ(RaisedClass([&] { Func<int32_t, int32_t>::FromMethod(nullptr, twiceMethod); }),
              System::ArgumentException::GetClass());
    // Invoke found by name on the delegate class.
    const RtMethod* invoke = aotrun_class_find_method(Func<int32_t, int32_t>::GetClass(), "Invoke", 1, 0);
    ASSERT_NE(invoke, nullptr);
    int32_t value = 8;
    // Value-type arguments are passed as pointers to the raw value, not as boxed objects. With
    // value at 8 the call returns a boxed 16.
    void* params[1] = {&value};
    AotrunObject* exception = nullptr;
    EXPECT_EQ(Unbox<int32_t>(aotrun_runtime_invoke(invoke, twice, params, &exception)), 16);
}

TEST(AotrunDelegate, PredicatesAndComparisonsDriveLists)
{
    auto numbers = New<System::Collections::Generic::List<int32_t>>();
    for (int32_t v : {4, 1, 3})
        numbers->Add(v);
    // Returning y - x sorts in descending order: for x = 4 and y = 1 the result is -3, so 4 goes
    // before 1.
    numbers->Sort(System::Comparison<int32_t>::FromLambda([](int32_t x, int32_t y) { return y - x; }));
    EXPECT_EQ(std::vector<int32_t>(numbers->begin(), numbers->end()), (std::vector<int32_t>{4, 3, 1}));
    auto odd = System::Predicate<int32_t>::FromLambda([](int32_t v) { return v % 2 == 1; });
    // Find returns the first match in list order. The list is now 4, 3, 1, so it gives 3 and not
    // the smaller 1.
    EXPECT_EQ(numbers->Find(odd), 3);
    // The result is the number of items removed: 3 and 1 go, 4 stays.
    EXPECT_EQ(numbers->RemoveAll(odd), 2);
    // The cast picks the Comparison overload of Sort, as a bare null would not say which one is
    // meant.
    EXPECT_EQ(RaisedClass([&] { numbers->Sort(static_cast<System::Comparison<int32_t>*>(nullptr)); }),
              System::ArgumentNullException::GetClass());
    EXPECT_STREQ(System::Predicate<int32_t>::GetClass()->name, "Predicate`1");
    EXPECT_EQ(aotrun_class_get_parent(System::Predicate<int32_t>::GetClass()), System::MulticastDelegate::GetClass());
}

TEST(AotrunDelegate, UnhandledExceptionEventReachesSubscribers)
{
    using System::AppDomain;
    using System::UnhandledExceptionEventArgs;
    using System::UnhandledExceptionEventHandler;
    // Static, so that the lambda can use it without a capture. It keeps its text if the test runs
    // again in the same process, hence the clear that follows.
    static std::string s_Seen;
    s_Seen.clear();
    auto first = UnhandledExceptionEventHandler::FromLambda([](System::Object* sender, UnhandledExceptionEventArgs* e) {
        s_Seen += sender == AppDomain::get_CurrentDomain() ? "domain:" : "other:";
        s_Seen += DescribeException(e->get_ExceptionObject());
        s_Seen += e->get_IsTerminating() ? " terminating;" : ";";
    });
    auto failing = UnhandledExceptionEventHandler::FromLambda(
        [](System::Object*, UnhandledExceptionEventArgs*) { Raise<System::NotSupportedException>("handler fails"); });
    AppDomain* domain = AppDomain::get_CurrentDomain();
    // The order of adding matters: the failing handler has to come first for the empty result
    // below to show that the chain stopped.
    domain->add_UnhandledException(failing);
    domain->add_UnhandledException(first);
    aotrun_unhandled_exception(NewException(System::FormatException::GetClass(), "lost"));
    EXPECT_EQ(s_Seen, ""); // the failing handler ran first and stopped the chain, quietly
    // Removal works because the test kept this delegate; a new lambda with the same body would not
    // match.
    domain->remove_UnhandledException(failing);
    aotrun_unhandled_exception(NewException(System::FormatException::GetClass(), "lost"));
    EXPECT_EQ(s_Seen, "domain:System.FormatException: lost;");
    // Unsubscribes so that later tests in the process do not reach this handler. The text staying
    // the same after the next report shows that it is gone.
    domain->remove_UnhandledException(first);
    aotrun_unhandled_exception(NewException(System::FormatException::GetClass(), "again"));
    EXPECT_EQ(s_Seen, "domain:System.FormatException: lost;");
}

TEST(AotrunDelegate, EventSubscribesAndUnsubscribesAMethodInOneCall)
{
    Ref<Announcer> announcer = New<Announcer>();
    Ref<Recorder> a = MakeRecorder("a");
    Ref<Recorder> b = MakeRecorder("b");
    // Each Add returns something that can be added to again, and the handlers run in the order of
    // this chain.
    announcer->Announced.Add<&Recorder::Hear>(a).Add<&Recorder::Hear>(b).Add<&Recorder::Shout>();
    Recorder::s_Log.clear();
    announcer->Announced(3);
    EXPECT_EQ(Recorder::s_Log, "a:3 b:3 static:3 ");

    // Removal names the same method and target; another target's stays.
    announcer->Announced.Remove<&Recorder::Hear>(a).Remove<&Recorder::Shout>();
    // The new recorder shares the name "a" but is another object, so nothing matches and b stays
    // subscribed.
    announcer->Announced.Remove<&Recorder::Hear>(MakeRecorder("a"));
    Recorder::s_Log.clear();
    announcer->Announced(4);
    EXPECT_EQ(Recorder::s_Log, "b:4 ");
    announcer->Announced.Remove<&Recorder::Hear>(b);
    // Once the last handler is removed, the event tests as false, so callers can ask whether
    // anyone listens.
    EXPECT_FALSE(announcer->Announced);
    announcer->Announced(5); // no handlers: nothing happens
}
