// Reflection as the engine's event system uses it: method objects with
// identity, GetMethod with the default binder, delegates bound to method
// objects, constructors by parameter types, generic types closed at run time
// over a shared instantiation; event fields, catching a managed exception
// type and the guarded boundary; generators without finalizers; internal
// calls checked against their registered signature.
#include "Platform/Aotrun/Tests/AotrunTestClasses.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/System/Action.h"
#include "Platform/Aotrun/System/GenericDefinition.h"
#include "Platform/Aotrun/System/Reflection/MethodBase.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace AotTest
{
using System::Type;
using System::Reflection::BindingFlags;
using System::Reflection::MethodInfo;

// A listener with private targets, as scene data names them.
class Listener : public System::Object
{
    KELTO_MANAGED_CLASS(Listener, System::Object)

    KELTO_FIELD(public, float, lastFloat);
    KELTO_FIELD(public, int32_t, lastInt);
    KELTO_FIELD(public, Ref<System::Object>, lastObject);

protected:
    KELTO_METHOD(protected, void, OnShared, (int32_t value)) { lastInt = value + 1000; }

private:
    KELTO_METHOD(private, void, OnValue, (float value)) { lastFloat = value; }
    KELTO_METHOD(private, void, OnValue, (int32_t value)) { lastInt = value; }
    KELTO_METHOD(private, void, OnObject, (Ref<System::Object> value)) { lastObject = value; }
    KELTO_METHOD(private, void, OnWide, (double value)) { lastFloat = static_cast<float>(value); }
    KELTO_METHOD(private, void, Either, (Ref<System::String> value)) { lastObject = value; }
    KELTO_METHOD(private, void, Either, (Ref<Target> value)) { lastObject = value; }
    KELTO_METHOD(private, void, Pair, (Ref<System::Object> a, Ref<System::String> b)) { lastObject = b; (void)a; }
    KELTO_METHOD(private, void, Pair, (Ref<System::String> a, Ref<System::Object> b)) { lastObject = a; (void)b; }
    KELTO_METHOD(private_static, void, Count, (int32_t)) {}
};

class SubListener : public Listener
{
    KELTO_MANAGED_CLASS(SubListener, Listener)
};

// Constructors chosen by their parameter types.
class Parcel : public System::Object
{
    KELTO_MANAGED_CLASS(Parcel, System::Object)
    KELTO_FIELD(public, int32_t, weight);
    KELTO_FIELD(public, Ref<System::String>, label);
    KELTO_FIELD(public, int32_t, built);
    KELTO_CTOR(public, (int32_t grams)) { weight = grams; }
    KELTO_CTOR(public, (Ref<System::String> text)) { label = text; }
    void ctor() { built += 1; }
};

// Attributes with constructor arguments, and classes that carry them.
class Needs : public System::Attribute
{
    KELTO_MANAGED_CLASS(Needs, System::Attribute)
    KELTO_FIELD(public, Ref<Type>, first);
    KELTO_FIELD(public, Ref<Type>, second);
    KELTO_FIELD(public, Ref<System::String>, note);
    KELTO_FIELD(public, int32_t, built);
    KELTO_CTOR(public, (Ref<Type> a)) { first = a; }
    KELTO_CTOR(public, (Ref<Type> a, Ref<Type> b))
    {
        first = a;
        second = b;
    }
    KELTO_CTOR(public, (Ref<System::String> text)) { note = text; }
    void ctor() { built += 1; }
};

class NeedsMore : public Needs
{
    KELTO_MANAGED_CLASS(NeedsMore, Needs)
    void ctor() {}
};

class Marked : public System::Object
{
    KELTO_MANAGED_CLASS(Marked, System::Object)
};

class MarkedChild : public Marked
{
    KELTO_MANAGED_CLASS(MarkedChild, Marked)
};

// An engine class a type name in scene data might name.
class Door : public EngineThing
{
    KELTO_MANAGED_CLASS(Door, EngineThing)
};

// A generic class with one C++ instantiation shared by every engine-object
// type argument (as the event system's stored-argument calls are).
template<class T>
class Cached final : public System::Object
{
    KELTO_GENERIC_CLASS(Cached, System::Object)

public:
    static RtClass* RtRegister()
    {
        return RegisterGenericInstance<Cached>(GenericDefinition("AotrunTests", "AotTest", "Cached`1"), {ClassOf<T>()},
                                               ClassOf<T>());
    }
    static void RtDescribe(ClassBuilder<Cached>&) {}

    KELTO_FIELD(public, Ref<T>, argument);
    KELTO_FIELD(public, Ref<System::Object>, target);
    KELTO_CTOR(public, (Ref<System::Object> owner, Ref<T> value))
    {
        target = owner;
        argument = value;
    }
};

// Scores through an event field.
class Scoreboard : public System::Object
{
    KELTO_MANAGED_CLASS(Scoreboard, System::Object)
    KELTO_FIELD(public, Event<System::Action<int32_t>>, ScoreChanged);
};

class Walkers : public System::Object
{
    KELTO_MANAGED_CLASS(Walkers, System::Object)
    KELTO_METHOD(public_static, Enumerator, Hold, (Ref<Target> target));
};

Enumerator Walkers::Hold(Ref<Target> target)
{
    co_yield target;
    co_yield nullptr;
}
} // namespace AotTest

using namespace AotTest;

KELTO_REGISTER_CLASS(AotTest::Listener, "AotrunTests", "AotTest", "Listener") {}
KELTO_REGISTER_CLASS(AotTest::SubListener, "AotrunTests", "AotTest", "SubListener") {}
KELTO_REGISTER_CLASS(AotTest::Parcel, "AotrunTests", "AotTest", "Parcel") {}
KELTO_REGISTER_CLASS(AotTest::Door, "AotrunTests", "AotTest", "Door") {}
KELTO_REGISTER_CLASS(AotTest::Needs, "AotrunTests", "AotTest", "Needs") {}
KELTO_REGISTER_CLASS(AotTest::NeedsMore, "AotrunTests", "AotTest", "NeedsMore") {}
KELTO_REGISTER_CLASS(AotTest::Marked, "AotrunTests", "AotTest", "Marked")
{
    c.AttributeOfTypes<AotTest::Needs>({AotTest::Target::GetClass(), AotTest::Door::GetClass()});
    c.Attribute<AotTest::Needs>("why");
    c.Attribute(::Aotrun::Declare::Attribute("AotTest.NeedsMore")); // by name: bound when asked
    c.Attribute<AotTest::Parcel>();
}
KELTO_REGISTER_CLASS(AotTest::MarkedChild, "AotrunTests", "AotTest", "MarkedChild")
{
    c.AttributeOfTypes<AotTest::Needs>({AotTest::Door::GetClass()});
}
KELTO_REGISTER_CLASS(AotTest::Scoreboard, "AotrunTests", "AotTest", "Scoreboard") {}
KELTO_REGISTER_CLASS(AotTest::Walkers, "AotrunTests", "AotTest", "Walkers") {}

namespace
{
using System::String;

Ref<Type::TypeArray> Types(std::initializer_list<RtClass*> classes)
{
    Ref<Type::TypeArray> types = Type::TypeArray::New(static_cast<int32_t>(classes.size()));
    int32_t i = 0;
    for (RtClass* klass : classes)
        types[i++] = Type::FromClass(klass);
    return types;
}

constexpr BindingFlags kAnyInstance = BindingFlags::Instance | BindingFlags::Public | BindingFlags::NonPublic;

Ref<MethodInfo> Find(RtClass* klass, const char* name, std::initializer_list<RtClass*> types,
                     BindingFlags flags = kAnyInstance)
{
    return Type::FromClass(klass)->GetMethod(String::New(name), flags, nullptr, Types(types), nullptr);
}
} // namespace

TEST(AotrunReflection, FindsAPrivateMethodByNameAndTypesAndBindsADelegate)
{
    RtClass* listenerClass = Listener::GetClass();
    Ref<MethodInfo> onFloat = Find(listenerClass, "OnValue", {ClassOf<float>()});
    ASSERT_TRUE(static_cast<bool>(onFloat));
    EXPECT_TRUE(onFloat->get_IsPrivate());
    EXPECT_EQ(onFloat->GetParameters()[0]->get_ParameterType()->GetRtClassOfType(), ClassOf<float>());
    // Method objects have identity.
    EXPECT_EQ(onFloat.Get(), Find(listenerClass, "OnValue", {ClassOf<float>()}).Get());
    EXPECT_NE(onFloat.Get(), Find(listenerClass, "OnValue", {ClassOf<int32_t>()}).Get());
    // Public only: not found.
    EXPECT_FALSE(Find(listenerClass, "OnValue", {ClassOf<float>()}, BindingFlags::Instance | BindingFlags::Public));

    Ref<Listener> listener = New<Listener>();
    Ref<System::Delegate> bound =
        System::Delegate::CreateDelegate(TypeObjectOf<System::Action<float>>(), listener, onFloat);
    Cast<System::Action<float>>(bound)->Invoke(2.5f);
    EXPECT_EQ(listener->lastFloat, 2.5f);
    EXPECT_EQ(bound->get_Method().Get(), onFloat.Get());
    EXPECT_TRUE(bound->Calls(listener.Get(), onFloat->Method()));
    // Two delegates of one target and method are equal however they were made.
    EXPECT_TRUE(bound->Equals(System::Delegate::CreateDelegate(TypeObjectOf<System::Action<float>>(), listener, onFloat)));

    // Binding refusals: wrong signature, missing target, foreign target.
    auto bind = [&](Ref<Type> type, Ref<System::Object> target, Ref<MethodInfo> method) {
        return RaisedClass([&] { System::Delegate::CreateDelegate(type, target, method); });
    };
    EXPECT_EQ(bind(TypeObjectOf<System::Action<int32_t>>(), listener, onFloat), System::ArgumentException::GetClass());
    EXPECT_EQ(bind(TypeObjectOf<System::Action<float>>(), nullptr, onFloat), System::ArgumentException::GetClass());
    EXPECT_EQ(bind(TypeObjectOf<System::Action<float>>(), New<Target>(), onFloat),
              System::ArgumentException::GetClass());
    EXPECT_EQ(bind(TypeObjectOf<Target>(), listener, onFloat), System::ArgumentException::GetClass());
}

TEST(AotrunReflection, TheDefaultBinderMatchesAsTheClassLibraryDoes)
{
    RtClass* listenerClass = Listener::GetClass();
    // Exact types first; else the method the arguments convert to.
    EXPECT_EQ(Find(listenerClass, "OnObject", {ClassOf<int32_t>()})->Method()->name, std::string("OnObject"));
    EXPECT_EQ(Find(listenerClass, "OnWide", {ClassOf<int32_t>()})->get_Name()->ToUtf8(), "OnWide"); // widening
    EXPECT_FALSE(Find(listenerClass, "OnWide", {ClassOf<System::String>()}));
    EXPECT_EQ(Find(listenerClass, "Either", {Target::GetClass()})->GetParameters()[0]->get_ParameterType()->GetRtClassOfType(),
              Target::GetClass());
    // An argument type no overload takes; two overloads fitting equally well.
    EXPECT_FALSE(Find(listenerClass, "Either", {System::Object::GetClass()}));
    EXPECT_EQ(RaisedClass([&] { Find(listenerClass, "Pair", {System::String::GetClass(), System::String::GetClass()}); }),
              System::Reflection::AmbiguousMatchException::GetClass());
    // Static methods need the Static flag.
    EXPECT_FALSE(Find(listenerClass, "Count", {ClassOf<int32_t>()}));
    EXPECT_TRUE(static_cast<bool>(Find(listenerClass, "Count", {ClassOf<int32_t>()},
                                       BindingFlags::Static | BindingFlags::NonPublic)));
    // From a subclass: the base's protected method is found, its private ones are not.
    EXPECT_TRUE(static_cast<bool>(Find(SubListener::GetClass(), "OnShared", {ClassOf<int32_t>()})));
    EXPECT_FALSE(Find(SubListener::GetClass(), "OnValue", {ClassOf<float>()}));

    // Invoke converts as reflection does: widening, null for a value is the default.
    Ref<Listener> listener = New<Listener>();
    Ref<System::Object> args[] = {BoxValue<int32_t>(7)};
    Ref<MethodInfo::ObjectArray> arguments = MethodInfo::ObjectArray::New(1);
    arguments[0] = args[0];
    Find(listenerClass, "OnWide", {ClassOf<double>()})->Invoke(listener, arguments);
    EXPECT_EQ(listener->lastFloat, 7.0f);
    arguments[0] = nullptr;
    Find(listenerClass, "OnValue", {ClassOf<int32_t>()})->Invoke(listener, arguments);
    EXPECT_EQ(listener->lastInt, 0);
    arguments[0] = "seven"_s;
    EXPECT_EQ(RaisedClass([&] { Find(listenerClass, "OnValue", {ClassOf<int32_t>()})->Invoke(listener, arguments); }),
              System::ArgumentException::GetClass());
}

TEST(AotrunReflection, ChoosesConstructorsByParameterTypes)
{
    Ref<Type> parcel = TypeObjectOf<Parcel>();
    Ref<MethodInfo::ObjectArray> arguments = MethodInfo::ObjectArray::New(1);
    arguments[0] = BoxValue<int32_t>(250);
    Ref<Parcel> heavy = Cast<Parcel>(parcel->GetConstructor(Types({ClassOf<int32_t>()}))->Invoke(arguments));
    EXPECT_EQ(heavy->weight, 250);
    EXPECT_EQ(heavy->built, 1); // the parameterless constructor ran first
    arguments[0] = "fragile"_s;
    Ref<Parcel> labelled = Cast<Parcel>(parcel->GetConstructor(Types({System::String::GetClass()}))->Invoke(arguments));
    EXPECT_TRUE(labelled->label == "fragile"_s);
    EXPECT_FALSE(parcel->GetConstructor(Types({ClassOf<double>()})));
    // Every class has its parameterless constructor.
    Ref<Type> target = TypeObjectOf<Target>();
    EXPECT_TRUE(Is<Target>(target->GetConstructor(Types({}))->Invoke(MethodInfo::ObjectArray::New(0))));
}

TEST(AotrunReflection, ClosesAGenericTypeAtRunTimeOverItsSharedInstantiation)
{
    RtClass* shared = Cached<EngineThing>::GetClass();
    Ref<Type> definition = Type::FromClass(shared)->GetGenericTypeDefinition();
    EXPECT_TRUE(definition->get_IsGenericTypeDefinition());

    // The argument is named by text, as scene data names it (its image has
    // registered it).
    Door::GetClass();
    Ref<Type> door = Type::GetType("AotTest.Door"_s);
    ASSERT_TRUE(static_cast<bool>(door));
    Ref<Type> cachedDoor = definition->MakeGenericType(Types({door->GetRtClassOfType()}));
    EXPECT_EQ(cachedDoor->get_FullName()->ToUtf8(), "AotTest.Cached`1<AotTest.Door>");
    EXPECT_NE(cachedDoor->GetRtClassOfType(), shared);
    EXPECT_EQ(definition->MakeGenericType(Types({door->GetRtClassOfType()})).Get(), cachedDoor.Get()); // one per argument
    EXPECT_EQ(definition->MakeGenericType(Types({EngineThing::GetClass()}))->GetRtClassOfType(), shared);
    EXPECT_EQ(cachedDoor->GetGenericArguments()[0].Get(), door.Get());

    // Its constructor, chosen by parameter types, makes objects of it.
    Ref<System::Reflection::ConstructorInfo> constructor =
        cachedDoor->GetConstructor(Types({System::Object::GetClass(), EngineThing::GetClass()}));
    ASSERT_TRUE(static_cast<bool>(constructor));
    Ref<MethodInfo::ObjectArray> arguments = MethodInfo::ObjectArray::New(2);
    Ref<Door> value = New<Door>();
    arguments[0] = "owner"_s;
    arguments[1] = value;
    Ref<System::Object> made = constructor->Invoke(arguments);
    EXPECT_EQ(made->GetType().Get(), cachedDoor.Get());
    EXPECT_TRUE(cachedDoor->IsInstanceOfType(made));
    EXPECT_FALSE(Type::FromClass(shared)->IsInstanceOfType(New<Target>()));
    Ref<Cached<EngineThing>> typed = Cast<Cached<EngineThing>>(made); // the shared C++ type
    EXPECT_EQ(typed->argument.Get(), value.Get());

    // Arguments the shared instantiation cannot stand for.
    EXPECT_EQ(RaisedClass([&] { definition->MakeGenericType(Types({ClassOf<int32_t>()})); }),
              System::NotSupportedException::GetClass());
    EXPECT_EQ(RaisedClass([&] { definition->MakeGenericType(Types({Target::GetClass()})); }),
              System::NotSupportedException::GetClass());
    EXPECT_EQ(RaisedClass([&] { door->MakeGenericType(Types({Door::GetClass()})); }),
              System::InvalidOperationException::GetClass());
}

TEST(AotrunReflection, MakesAttributeObjectsFromTheirRecordedArguments)
{
    Ref<Type> needs = TypeObjectOf<Needs>();
    NeedsMore::GetClass(); // its image has registered it: the name binds
    // Declared on the class: of the class or derived from it, in order, each
    // made by the constructor its arguments name.
    Ref<Type::ObjectArray> own = TypeObjectOf<Marked>()->GetCustomAttributes(needs, false);
    ASSERT_EQ(own->Length(), 3);
    Ref<Needs> typed = Cast<Needs>(own[0]);
    EXPECT_EQ(typed->first.Get(), TypeObjectOf<Target>().Get());
    EXPECT_EQ(typed->second.Get(), TypeObjectOf<Door>().Get());
    EXPECT_EQ(typed->built, 1); // the parameterless constructor ran first
    EXPECT_TRUE(Cast<Needs>(own[1])->note == "why"_s);
    EXPECT_TRUE(Is<NeedsMore>(own[2]));
    EXPECT_FALSE(Cast<Needs>(own[2])->first);
    // A new object per request, as the class library makes them.
    EXPECT_NE(TypeObjectOf<Marked>()->GetCustomAttributes(needs, false)[0].Get(), typed.Get());

    // Declared on the class alone, or with its bases' after its own.
    Ref<Type> child = TypeObjectOf<MarkedChild>();
    EXPECT_EQ(child->GetCustomAttributes(needs, false)->Length(), 1);
    EXPECT_EQ(child->GetCustomAttributes(needs, true)->Length(), 4);
    EXPECT_EQ(Cast<Needs>(child->GetCustomAttributes(needs, true)[0])->first.Get(), TypeObjectOf<Door>().Get());
    EXPECT_TRUE(child->IsDefined(needs, false));
    EXPECT_FALSE(child->IsDefined(TypeObjectOf<NeedsMore>(), false));
    EXPECT_FALSE(child->IsDefined(TypeObjectOf<Parcel>(), false));
    EXPECT_TRUE(child->IsDefined(TypeObjectOf<Parcel>(), true));
    EXPECT_EQ(RaisedClass([&] { child->GetCustomAttributes(nullptr, false); }),
              System::ArgumentNullException::GetClass());
}

TEST(AotrunErgonomics, EventFieldsAddRemoveAndInvokeIfSet)
{
    Ref<Scoreboard> board = New<Scoreboard>();
    board->ScoreChanged(1); // no handlers: nothing happens
    static std::string s_Heard;
    s_Heard.clear();
    Ref<System::Action<int32_t>> first = System::Action<int32_t>::FromLambda([](int32_t s) { s_Heard += "a" + std::to_string(s); });
    Ref<System::Action<int32_t>> second = System::Action<int32_t>::FromLambda([](int32_t s) { s_Heard += "b" + std::to_string(s); });
    board->ScoreChanged += first;
    board->ScoreChanged += second;
    board->ScoreChanged(2);
    board->ScoreChanged -= first;
    board->ScoreChanged(3);
    board->ScoreChanged -= second;
    board->ScoreChanged(4);
    EXPECT_EQ(s_Heard, "a2b2b3");
    EXPECT_FALSE(static_cast<bool>(board->ScoreChanged));
    // The field is a registered delegate reference.
    const RtField* field = aotrun_class_get_field_from_name(Scoreboard::GetClass(), "ScoreChanged");
    EXPECT_EQ(field->type->klass, System::Action<int32_t>::GetClass());
}

TEST(AotrunErgonomics, CatchesAGivenManagedExceptionType)
{
    int caught = 0;
    TryCatch<System::FormatException>([] { Raise<System::FormatException>("bad"); },
                                      [&](Ref<System::FormatException> e) { caught += e->get_Message() == "bad"_s; });
    EXPECT_EQ(caught, 1);
    // Base types catch derived ones; other types pass on.
    TryCatch<System::ArgumentException>([] { Raise<System::ArgumentNullException>(); },
                                        [&](Ref<System::ArgumentException>) { ++caught; });
    EXPECT_EQ(caught, 2);
    EXPECT_EQ(RaisedClass([] {
                  TryCatch<System::FormatException>([] { Raise<System::InvalidOperationException>(); },
                                                    [](Ref<System::FormatException>) {});
              }),
              System::InvalidOperationException::GetClass());
}

TEST(AotrunErgonomics, OneGuardedBoundaryTakesWhateverManagedCodeThrows)
{
    EXPECT_EQ(Guard([] {}), nullptr);
    EXPECT_EQ(Guard([] { Raise<System::FormatException>(); })->GetRtClass(), System::FormatException::GetClass());
    System::Exception* native = Guard([] { throw std::runtime_error("disk on fire"); });
    EXPECT_EQ(native->GetRtClass(), System::Exception::GetClass());
    EXPECT_EQ(native->get_Message()->ToUtf8(), "disk on fire");
    EXPECT_EQ(Guard([] { throw 7; })->get_Message()->ToUtf8(), "Unknown native exception");
}

// Thread cancellation unwinds through the boundary instead of being taken
// for a native exception (glibc aborts when the unwind is swallowed).
TEST(AotrunErgonomics, ThreadCancellationUnwindsThroughTheGuard)
{
    struct Run
    {
        static void* Body(void* returned)
        {
            // The cancel is already pending: the first cancellation point acts.
            *static_cast<System::Exception**>(returned) = Guard([] {
                for (;;)
                    pthread_testcancel();
            });
            return nullptr;
        }
    };
    System::Exception* returned = nullptr;
    pthread_t thread;
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_create(&thread, &attributes, &Run::Body, &returned), 0);
    pthread_attr_destroy(&attributes);
    pthread_cancel(thread);
    void* result = nullptr;
    ASSERT_EQ(pthread_join(thread, &result), 0);
    EXPECT_EQ(result, PTHREAD_CANCELED);
    EXPECT_EQ(returned, nullptr);
}

TEST(AotrunCoroutines, GeneratorsNeedNoFinalizerAndTheirFramesAreCollected)
{
    EXPECT_FALSE(Generator::GetClass()->Is(kRtClassHasFinalizer));
    // Generators abandoned mid-way: their frames (and what their parameters
    // hold) go with the next collections, most of them at least (the stack
    // is scanned conservatively).
    std::vector<WeakHandle<Target>> held;
    for (int32_t i = 0; i < 100; ++i)
    {
        Ref<Target> target = New<Target>();
        held.emplace_back(target);
        Enumerator walk = Walkers::Hold(target);
        EXPECT_TRUE(walk->MoveNext());
        EXPECT_EQ(walk->get_Current().Get(), target.Get());
    }
    CollectAndFinalize();
    int32_t cleared = 0;
    for (const WeakHandle<Target>& handle : held)
        cleared += handle.Get() == nullptr ? 1 : 0;
    EXPECT_GT(cleared, 90);
}

namespace
{
int32_t NativeScale(int32_t value, int32_t by) { return value * by; }

int32_t CallScaleRight(int32_t value)
{
    return KELTO_ICALL(int32_t (*)(int32_t, int32_t), "AotTest.Calc::Scale(System.Int32,System.Int32)")(value, 3);
}

float CallScaleWrong(float value)
{
    return KELTO_ICALL(float (*)(float, float), "AotTest.Calc::Scale(System.Single,System.Single)")(value, 3);
}
} // namespace

TEST(AotrunInternalCalls, RefuseACallSiteWhoseSignatureDiffers)
{
    AddInternalCall("AotTest.Calc::Scale", &NativeScale);
    EXPECT_EQ(CallScaleRight(4), 12);
    try
    {
        CallScaleWrong(4);
        FAIL() << "a call site with another C++ signature must be refused";
    }
    catch (const ManagedException& raised)
    {
        EXPECT_EQ(raised.Get()->GetRtClass(), System::MissingMethodException::GetClass());
        const std::string message = raised.Get()->get_Message()->ToUtf8();
        EXPECT_NE(message.find("registered as int (*)(int, int)"), std::string::npos) << message;
        EXPECT_NE(message.find("calls it as float (*)(float, float)"), std::string::npos) << message;
    }
}

TEST(AotrunThreads, AThreadThatIsNotAttachedIsReportedAndAttached)
{
#if defined(KELTO_SANITIZE_THREAD)
    // The worker's collection stops the other threads with signals, which
    // ThreadSanitizer does not always deliver in time: the collector then
    // gives up ("Signals delivery fails constantly") and aborts. The same
    // holds for AttachRegistersWithTheCollector.
    GTEST_SKIP() << "a collection from a second thread cannot run under ThreadSanitizer";
#endif
    ConsoleCapture capture;
    int32_t tag = 0;
    std::thread careless([&] {
        Ref<Target> target = New<Target>(); // managed memory on an unattached thread
        target->tag = 9;
        aotrun_gc_collect();
        tag = target->tag;
        EXPECT_NE(aotrun_thread_current(), nullptr);
    });
    careless.join();
    EXPECT_EQ(tag, 9);
    EXPECT_EQ(capture.Count("managed memory used on a thread that is not attached"), 1) << capture.Text();
}
