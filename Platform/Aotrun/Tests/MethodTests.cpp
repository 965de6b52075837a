// Method search, invocation, constructors, dispatch and exceptions.
#include "Platform/Aotrun/Tests/AotrunTestClasses.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/RtTypes.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace AotTest;

namespace
{
std::vector<std::string> MethodNames(RtClass* klass)
{
    std::vector<std::string> names;
    void* iterator = nullptr;
    while (const RtMethod* method = aotrun_class_get_methods(klass, &iterator))
        names.push_back(aotrun_method_get_name(method));
    return names;
}
} // namespace

TEST(AotrunMethodSearch, FollowsTheSearchFlags)
{
    RtClass* derived = Derived::GetClass();
    RtClass* overloads = Overloads::GetClass();

    // Not declared by Derived itself: found in the base, unless flag 8.
    const RtMethod* reset = aotrun_class_find_method(derived, "Reset", -1, 0);
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(aotrun_method_get_class(reset), Base::GetClass());
    EXPECT_EQ(aotrun_class_find_method(derived, "Reset", -1, kAotrunSearchThisClassOnly), nullptr);
    // A message (Update) Derived declares is found without a registration line.
    EXPECT_EQ(aotrun_method_get_class(aotrun_class_find_method(derived, "Update", -1, kAotrunSearchThisClassOnly)), derived);
    EXPECT_EQ(aotrun_method_get_class(aotrun_class_find_method(derived, "Value", 0, kAotrunSearchThisClassOnly)), derived);

    // Flag 4 skips the earlier overload that takes a parameter; the generic
    // definition registered between them is never returned.
    const RtMethod* first = aotrun_class_find_method(overloads, "Pick", -1, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(aotrun_method_get_param_count(first), 1);
    const RtMethod* noParameters = aotrun_class_find_method(overloads, "Pick", -1, kAotrunSearchNoParameters);
    ASSERT_NE(noParameters, nullptr);
    EXPECT_EQ(aotrun_method_get_param_count(noParameters), 0);
    EXPECT_FALSE(aotrun_method_is_generic(noParameters));
    EXPECT_EQ(aotrun_class_find_method(overloads, "Pick", 0, 0), noParameters);
    EXPECT_EQ(aotrun_class_find_method(overloads, "Pick", 2, 0), nullptr);
    const RtMethod* inflated = aotrun_class_find_method(overloads, "Generic", -1, 0);
    ASSERT_NE(inflated, nullptr); // an inflated generic method is found
    EXPECT_TRUE(aotrun_method_is_inflated(inflated));

    // Flags 1 and 2 filter instance and static methods.
    EXPECT_EQ(aotrun_class_find_method(overloads, "StaticPick", -1, kAotrunSearchInstanceOnly), nullptr);
    EXPECT_NE(aotrun_class_find_method(overloads, "StaticPick", -1, kAotrunSearchStaticOnly), nullptr);
    EXPECT_EQ(aotrun_class_find_method(overloads, "Pick", -1, kAotrunSearchStaticOnly), nullptr);
    EXPECT_EQ(aotrun_class_find_method(derived, "Missing", -1, 0), nullptr);
    EXPECT_EQ(aotrun_class_find_method(nullptr, "Update", -1, 0), nullptr);

    // Own methods in registration order, generic definition included.
    EXPECT_EQ(MethodNames(overloads), (std::vector<std::string>{"Pick", "Pick", "Pick", "Generic", "StaticPick"}));

    // Collection: own methods first, then the bases', filtered.
    std::vector<const RtMethod*> statics;
    aotrun_class_collect_methods(derived, statics, kAotrunSearchStaticOnly);
    ASSERT_FALSE(statics.empty());
    EXPECT_STREQ(aotrun_method_get_name(statics[0]), "Twice");
    std::vector<const RtMethod*> own;
    aotrun_class_collect_methods(derived, own, kAotrunSearchThisClassOnly);
    EXPECT_EQ(own.size(), MethodNames(derived).size());
}

TEST(AotrunMethodSearch, DescribesParametersAndResults)
{
    const RtMethod* fill = aotrun_class_find_method(Derived::GetClass(), "Fill", 2, 0);
    ASSERT_NE(fill, nullptr);
    EXPECT_TRUE(aotrun_method_is_instance(fill));
    EXPECT_EQ(aotrun_type_get_kind(aotrun_method_get_return_type(fill)), kRtTypeVoid);
    EXPECT_TRUE(aotrun_type_is_byref(aotrun_method_get_param_type(fill, 0)));
    EXPECT_EQ(aotrun_type_get_kind(aotrun_method_get_param_type(fill, 0)), kRtTypeString);
    EXPECT_EQ(aotrun_class_from_type(aotrun_method_get_param_type(fill, 1)), ClassOf<int32_t>());
    EXPECT_EQ(aotrun_method_get_param_type(fill, 2), nullptr);
    EXPECT_EQ(aotrun_method_get_full_name(fill), "AotTest.Derived:Fill (System.String&,System.Int32&)");

    const RtMethod* twice = aotrun_class_find_method(Base::GetClass(), "Twice", 1, 0);
    EXPECT_FALSE(aotrun_method_is_instance(twice));
    EXPECT_TRUE(aotrun_method_get_flags(twice) & kRtMethodStatic);
    const RtMethod* update = aotrun_class_find_method(Base::GetClass(), "Update", 0, 0);
    EXPECT_TRUE(aotrun_method_get_flags(update) & kRtMethodVirtual);
    const RtMethod* walk = aotrun_class_find_method(Walker::GetClass(), "Walk", 1, 0);
    EXPECT_EQ(aotrun_method_get_return_type(walk)->klass, System::Collections::IEnumerator::GetClass());
}

TEST(AotrunInvoke, PassesArgumentsAndBoxesResults)
{
    Derived* derived = New<Derived>();
    AotrunObject* exception = nullptr;

    const RtMethod* twice = aotrun_class_find_method(Base::GetClass(), "Twice", 1, 0);
    int32_t value = 21;
    void* args[] = {&value};
    AotrunObject* result = aotrun_runtime_invoke(twice, nullptr, args, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(Unbox<int32_t>(result), 42);

    const RtMethod* fill = aotrun_class_find_method(Derived::GetClass(), "Fill", 2, 0);
    System::String* text = nullptr;
    int32_t number = 0;
    void* outArgs[] = {&text, &number};
    EXPECT_EQ(aotrun_runtime_invoke(fill, derived, outArgs, &exception), nullptr);
    EXPECT_EQ(aotrun_string_to_utf8(text), "filled");
    EXPECT_EQ(number, 42);

    const RtMethod* offset = aotrun_class_find_method(Derived::GetClass(), "Offset", 2, 0);
    Point point{1, 2, 3};
    float by = 0.5f;
    void* structArgs[] = {&point, &by};
    const Point moved = Unbox<Point>(aotrun_runtime_invoke(offset, derived, structArgs, &exception));
    EXPECT_EQ(moved.x, 1.5f);
    EXPECT_EQ(moved.weight, 3);

    const RtMethod* sulk = aotrun_class_find_method(Derived::GetClass(), "Sulk", 0, 0);
    AotrunObject* mood = aotrun_runtime_invoke(sulk, derived, nullptr, &exception);
    EXPECT_EQ(aotrun_object_get_class(mood), ClassOf<Mood>());
    EXPECT_EQ(Unbox<Mood>(mood), Mood::Angry);

    // The boxed boolean result is read as one byte.
    const RtMethod* equals = aotrun_class_find_method(System::Object::GetClass(), "Equals", 1, 0);
    void* self[] = {derived};
    EXPECT_EQ(*static_cast<uint8_t*>(aotrun_object_unbox(aotrun_runtime_invoke(equals, derived, self, &exception))), 1);
}

TEST(AotrunInvoke, DispatchesVirtualAndInterfaceMethods)
{
    Derived* derived = New<Derived>();
    const RtMethod* baseValue = aotrun_class_find_method(Base::GetClass(), "Value", 0, 0);
    const RtMethod* derivedValue = aotrun_class_find_method(Derived::GetClass(), "Value", 0, 0);
    EXPECT_EQ(aotrun_object_get_virtual_method(derived, baseValue), derivedValue);
    EXPECT_EQ(aotrun_object_get_virtual_method(New<Base>(), baseValue), baseValue);
    EXPECT_FALSE(aotrun_method_get_flags(derivedValue) & kRtMethodNewSlot);
    const RtMethod* twice = aotrun_class_find_method(Base::GetClass(), "Twice", 1, 0);
    EXPECT_EQ(aotrun_object_get_virtual_method(derived, twice), twice); // not virtual: unchanged

    // Update is a plain C++ override (a message): Derived's own record is
    // the answer, and invoking the base record runs the override too.
    const RtMethod* update = aotrun_class_find_method(Base::GetClass(), "Update", 0, 0);
    EXPECT_EQ(aotrun_method_get_class(aotrun_object_get_virtual_method(derived, update)), Derived::GetClass());
    AotrunObject* exception = nullptr;
    aotrun_runtime_invoke(update, derived, nullptr, &exception);
    EXPECT_EQ(derived->updates, 10);

    // Interface methods map to the class's implementation, overrides included.
    const RtMethod* greet = aotrun_class_find_method(IGreeter::GetClass(), "Greet", 1, 0);
    const RtMethod* loudGreet = aotrun_class_find_method(LoudGreeter::GetClass(), "Greet", 1, 0);
    LoudGreeter* loud = New<LoudGreeter>();
    EXPECT_EQ(aotrun_object_get_virtual_method(loud, greet), loudGreet);
    EXPECT_EQ(aotrun_object_get_virtual_method(derived, greet), nullptr);
    EXPECT_EQ(Cast<IGreeter>(loud)->Greet(3), 300);
    EXPECT_EQ(Cast<IGreeter>(New<Greeter>())->Greet(3), 3);
    EXPECT_THROW(Cast<IGreeter>(derived), ManagedException);

    // The coroutine's MoveNext found through IEnumerator.
    const RtMethod* moveNext =
        aotrun_class_find_method(System::Collections::IEnumerator::GetClass(), "MoveNext", 0, 0);
    Enumerator walk = New<Walker>()->Walk(1);
    const RtMethod* implementation = aotrun_object_get_virtual_method(walk, moveNext);
    ASSERT_NE(implementation, nullptr);
    EXPECT_EQ(aotrun_method_get_class(implementation), Generator::GetClass());
}

TEST(AotrunInvoke, ThrowingMethodFillsTheExceptionSlot)
{
    Derived* derived = New<Derived>();
    const RtMethod* raise = aotrun_class_find_method(Derived::GetClass(), "Throw", 1, 0);
    System::String* message = System::String::New("broken on purpose");
    void* args[] = {message};
    AotrunObject* exception = nullptr;
    AotrunObject* result = nullptr;
    EXPECT_NO_THROW(result = aotrun_runtime_invoke(raise, derived, args, &exception));
    EXPECT_EQ(result, nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(aotrun_object_get_class(exception), System::InvalidOperationException::GetClass());
    auto managed = static_cast<System::Exception*>(exception);
    EXPECT_EQ(managed->get_Message()->ToUtf8(), "broken on purpose");
    // Where it was raised: the method, its file and the line of the raise.
    const std::string trace = aotrun_string_to_utf8(managed->get_StackTrace());
    EXPECT_EQ(trace.rfind("  at AotTest.Derived.Throw (System.String) [0x00000] in "
                          "Platform/Aotrun/Tests/AotrunTestClasses.cpp:25",
                          0),
              0u)
        << trace;
    EXPECT_EQ(aotrun_get_stack_trace(), ""); // frames are popped again
    {
        KELTO_SCRIPT_FRAME("Game.Player", "Jump");
        EXPECT_NO_THROW(aotrun_runtime_invoke(raise, derived, args, &exception));
        const std::string nested = aotrun_string_to_utf8(static_cast<System::Exception*>(exception)->get_StackTrace());
        ASSERT_NE(nested.find("Game.Player.Jump ()"), std::string::npos) << nested;
        EXPECT_LT(nested.find("Derived.Throw"), nested.find("Game.Player.Jump ()")) << nested; // innermost first
    }
    EXPECT_EQ(aotrun_get_stack_trace(), "");

    // A null target of an instance method is a NullReferenceException.
    EXPECT_NO_THROW(aotrun_runtime_invoke(raise, nullptr, args, &exception));
    EXPECT_EQ(aotrun_object_get_class(exception), System::NullReferenceException::GetClass());

    // A null argument dereferenced by the method raises, still caught.
    void* nullArgs[] = {nullptr};
    const RtMethod* greet = aotrun_class_find_method(IGreeter::GetClass(), "Greet", 1, 0);
    EXPECT_NO_THROW(aotrun_runtime_invoke(greet, New<Greeter>(), nullArgs, &exception)); // abstract: cannot be invoked
    EXPECT_EQ(aotrun_object_get_class(exception), System::MissingMethodException::GetClass());

    // Without a slot the exception goes to the unhandled-exception notification.
    static int s_Notified = 0;
    s_Notified = 0;
    aotrun_install_unhandled_exception_hook([](AotrunObject*, void*) { ++s_Notified; }, &s_Notified);
    EXPECT_NO_THROW(aotrun_runtime_invoke(raise, derived, args, nullptr));
    EXPECT_EQ(s_Notified, 1);
    aotrun_unhandled_exception(exception);
    EXPECT_EQ(s_Notified, 2);
    aotrun_install_unhandled_exception_hook(nullptr, &s_Notified);
}

// The boundary takes calls it need not check (an instance method without
// parameters on an object of exactly its class) by a few compares; every
// other call still goes through the checks. Both kinds give the same
// guarantees: a raise comes back as the managed exception with the method in
// its trace, and the script frames are popped again.
TEST(AotrunInvoke, UncheckedAndCheckedCallsKeepTheBoundarysGuarantees)
{
    const RtMethod* refuse = aotrun_class_find_method(Derived::GetClass(), "Refuse", 0, 0);
    const RtMethod* value = aotrun_class_find_method(Base::GetClass(), "Value", 0, 0);
    const RtMethod* twice = aotrun_class_find_method(Base::GetClass(), "Twice", 1, 0);
    ASSERT_NE(refuse, nullptr);
    AotrunObject* exception = nullptr;

    // Unchecked: the raise is caught and traced like any other.
    EXPECT_NO_THROW(aotrun_runtime_invoke(refuse, New<Derived>(), nullptr, &exception));
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(aotrun_object_get_class(exception), System::InvalidOperationException::GetClass());
    auto managed = static_cast<System::Exception*>(exception);
    EXPECT_EQ(managed->get_Message()->ToUtf8(), "refused");
    const std::string trace = aotrun_string_to_utf8(managed->get_StackTrace());
    EXPECT_NE(trace.find("AotTest.Derived.Refuse ()"), std::string::npos) << trace;
    EXPECT_EQ(aotrun_get_stack_trace(), "");

    struct Case
    {
        const char* what;
        const RtMethod* method;
        AotrunObject* self;
        void** args;
        RtClass* raised; // null: the call returns
    };
    int32_t three = 3;
    void* three_[] = {&three};
    const Case cases[] = {
        {"a subclass of the method's class", refuse, New<Plain>(), nullptr,
         System::InvalidOperationException::GetClass()},
        {"a null target", refuse, nullptr, nullptr, System::NullReferenceException::GetClass()},
        {"an unrelated target", refuse, New<Base>(), nullptr, System::Reflection::TargetException::GetClass()},
        {"a static method with a target of its class", twice, New<Base>(), three_, nullptr},
        {"a static method without its arguments", twice, New<Base>(), nullptr, System::ArgumentException::GetClass()},
        {"a null method", nullptr, New<Derived>(), nullptr, System::ArgumentNullException::GetClass()},
        {"a base method on a subclass", value, New<Derived>(), nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        exception = nullptr;
        AotrunObject* result = nullptr;
        EXPECT_NO_THROW(result = aotrun_runtime_invoke(c.method, c.self, c.args, &exception));
        EXPECT_EQ(exception ? aotrun_object_get_class(exception) : nullptr, c.raised);
        EXPECT_EQ(result != nullptr, c.raised == nullptr);
        EXPECT_EQ(aotrun_get_stack_trace(), "");
    }
}

// A behaviour-shaped call on an object of exactly the method's class goes
// straight to the C++ function: the class's final overrider for a virtual
// method, the function itself otherwise, inside a script frame of the
// method. Any other target takes the checked call, which dispatches the same.
TEST(AotrunInvoke, PlainCallsRunTheFinalOverriderInTheirOwnFrame)
{
    const RtMethod* update = aotrun_class_find_method(Watcher::GetClass(), "Update", 0, 0);
    const RtMethod* tick = aotrun_class_find_method(Watcher::GetClass(), "Tick", 0, 0);
    LateWatcher* late = New<LateWatcher>();
    const RtMethod* lateUpdate = aotrun_object_get_virtual_method(late, update);
    ASSERT_NE(lateUpdate, update);
    // The shapes the player loop calls take the plain call; others do not.
    EXPECT_NE(update->plainEntry, nullptr);
    EXPECT_NE(lateUpdate->plainEntry, nullptr);
    EXPECT_NE(tick->plainEntry, nullptr);
    EXPECT_EQ(aotrun_class_find_method(Base::GetClass(), "Value", 0, 0)->plainEntry, nullptr);   // a result
    EXPECT_EQ(aotrun_class_find_method(Base::GetClass(), "Twice", 1, 0)->plainEntry, nullptr);   // static
    EXPECT_EQ(aotrun_class_find_method(Base::GetClass(), "Reset", 1, 0)->plainEntry, nullptr);   // a parameter

    struct Case
    {
        const char* what;
        const RtMethod* method;
        Watcher* self;
        int32_t marks;
    };
    const Case cases[] = {
        {"own virtual method", update, New<Watcher>(), 1},
        {"plain C++ override, own record", lateUpdate, late, 100},
        {"base record on the subclass (checked)", update, New<LateWatcher>(), 100},
        {"non-virtual method", tick, New<Watcher>(), 1000},
        {"non-virtual base method on the subclass (checked)", tick, New<LateWatcher>(), 1000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Watcher::s_InnermostFrame = nullptr;
        AotrunObject* exception = nullptr;
        EXPECT_EQ(aotrun_runtime_invoke(c.method, c.self, nullptr, &exception), nullptr);
        EXPECT_EQ(exception, nullptr);
        EXPECT_EQ(c.self->marks, c.marks);
        EXPECT_EQ(Watcher::s_InnermostFrame, c.method);
        EXPECT_EQ(aotrun_get_stack_trace(), "");
    }
}

// A raise keeps only where it happened; the trace is put into words when
// first read, after the raise's frames are gone, and tells what the first
// raise saw.
TEST(AotrunInvoke, StackTraceIsMadeWhenFirstReadFromWhatTheFirstRaiseSaw)
{
    Derived* derived = New<Derived>();
    const RtMethod* raise = aotrun_class_find_method(Derived::GetClass(), "Throw", 1, 0);
    void* args[] = {System::String::New("read later")};
    AotrunObject* exception = nullptr;
    {
        KELTO_SCRIPT_FRAME("Game.Player", "Jump");
        EXPECT_NO_THROW(aotrun_runtime_invoke(raise, derived, args, &exception));
    }
    ASSERT_NE(exception, nullptr);
    auto managed = static_cast<System::Exception*>(exception);
    EXPECT_TRUE(managed->m_StackTrace == nullptr);
    EXPECT_NE(managed->m_RaiseCapture, nullptr);
    EXPECT_THROW(Aotrun::Raise(managed), ManagedException); // raised again: the first raise's place stays
    const std::string trace = aotrun_string_to_utf8(managed->get_StackTrace());
    EXPECT_EQ(managed->m_RaiseCapture, nullptr);
    EXPECT_EQ(trace.rfind("  at AotTest.Derived.Throw (System.String) [0x00000] in "
                          "Platform/Aotrun/Tests/AotrunTestClasses.cpp:25",
                          0),
              0u)
        << trace;
    EXPECT_NE(trace.find("Game.Player.Jump ()"), std::string::npos) << trace;
    EXPECT_EQ(aotrun_string_to_utf8(managed->get_StackTrace()), trace);
    EXPECT_NE(aotrun_string_to_utf8(managed->ToString()).find("\n" + trace), std::string::npos);
}

TEST(AotrunInvoke, ExceptionsFromNamesCarryMessages)
{
    System::Exception* argument = aotrun_exception_from_name_msg(nullptr, "System", "ArgumentException", "bad value");
    EXPECT_EQ(aotrun_object_get_class(argument), System::ArgumentException::GetClass());
    EXPECT_EQ(argument->get_Message()->ToUtf8(), "bad value");

    ConsoleCapture capture;
    System::Exception* unknown = aotrun_exception_from_name_msg(aotrun_get_corlib(), "Nowhere", "NoException", "m");
    EXPECT_EQ(aotrun_object_get_class(unknown), System::Exception::GetClass());
    EXPECT_TRUE(capture.Contains("Nowhere.NoException"));

    struct DefaultCase
    {
        RtClass* klass;
        const char* message;
    };
    const DefaultCase defaults[] = {
        {System::NullReferenceException::GetClass(), "Object reference not set to an instance of an object"},
        {System::IndexOutOfRangeException::GetClass(), "Array index is out of range."},
        {System::Exception::GetClass(), "Exception of type 'System.Exception' was thrown."},
    };
    for (const DefaultCase& test : defaults)
        EXPECT_EQ(NewException(test.klass, nullptr)->get_Message()->ToUtf8(), test.message);

    try
    {
        RaiseArgumentNull("target");
    }
    catch (const ManagedException& raised)
    {
        EXPECT_EQ(raised.Get()->get_Message()->ToUtf8(), "Argument cannot be null.\nParameter name: target");
    }

    // aotrun_raise_exception unwinds to the caller's boundary.
    AotrunObject* caught = nullptr;
    try
    {
        aotrun_raise_exception(argument);
    }
    catch (const ManagedException& raised)
    {
        caught = raised.Get();
    }
    EXPECT_EQ(caught, argument);
}

TEST(AotrunConstructors, RunBaseFirstAndReportExceptions)
{
    Derived* derived = New<Derived>();
    EXPECT_EQ(derived->constructed, 1);
    EXPECT_EQ(derived->derivedConstructed, 2); // Base::ctor ran first

    AotrunObject* exception = reinterpret_cast<AotrunObject*>(1);
    AotrunObject* raw = aotrun_object_new(Derived::GetClass(), &exception);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(static_cast<Derived*>(raw)->constructed, 0); // no constructor ran
    aotrun_runtime_object_init(raw, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(static_cast<Derived*>(raw)->derivedConstructed, 2);

    // A class without a constructor of its own does not re-run its base's.
    Plain* plain = New<Plain>();
    EXPECT_EQ(plain->constructed, 1);
    EXPECT_EQ(plain->derivedConstructed, 2);
    EXPECT_EQ(Plain::GetClass()->constructorChain.size(), 2u);

    // Creation fails (null, exception out) when the static constructor throws,
    // now and on every later attempt.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        EXPECT_EQ(aotrun_object_new(BrokenStatics::GetClass(), &exception), nullptr);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(aotrun_object_get_class(exception), System::TypeInitializationException::GetClass());
        auto inner = static_cast<System::Exception*>(exception)->get_InnerException();
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->get_Message()->ToUtf8(), "bad static data");
    }
    EXPECT_EQ(aotrun_object_new(IGreeter::GetClass(), &exception), nullptr); // interfaces have no instances
    EXPECT_NE(exception, nullptr);
    EXPECT_EQ(aotrun_object_new(nullptr, &exception), nullptr);
}
