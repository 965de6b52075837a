// The event system: persistent listeners found by name and called in each
// argument mode, runtime listeners, invocation passes, typed calls.
#include "ScriptingApi/Events/CachedListenerCall.h"
#include "ScriptingApi/Events/NativeReference.h"
#include "ScriptingApi/Events/ScriptEvent.h"
#include "ScriptingApi/Events/Tests/EventTestClasses.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Core/Tests/ObjectApiTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace EventTest;
using KeltoEngine::ActionListenerCall;
using KeltoEngine::EventAction;
using KeltoEngine::GameObject;
using KeltoEngine::ListenerCall;
using KeltoEngine::ListenerCallState;
using KeltoEngine::NativeReference;
using KeltoEngine::ObjectArray;
using KeltoEngine::PersistentListener;
using KeltoEngine::PersistentListenerMode;
using KeltoEngine::ScriptEvent;
using KeltoEngine::ScriptEventBase;
using KeltoEngine::Vector2;
using Aotrun::operator""_s;
using Log = std::vector<std::string>;

namespace
{
class ScriptEventTest : public ObjectApiTest
{
protected:
    void SetUp() override
    {
        ObjectApiTest::SetUp();
        EventLog().clear();
        listener = AddScript<Listener>(MakeObject("Listener"));
        other = AddScript<Listener>(MakeObject("Other"));
    }

    // A stored listener as scene data holds it.
    static Ref<PersistentListener> Stored(Ref<KeltoEngine::Object> target, const char* method,
                                          PersistentListenerMode mode,
                                          ListenerCallState state = ListenerCallState::RuntimeOnly)
    {
        Ref<PersistentListener> stored = New<PersistentListener>();
        stored->Set(target, target ? Ref<System::String>(System::String::New(method)) : nullptr, mode, state);
        return stored;
    }
    static void AddStored(ScriptEventBase& event, Ref<PersistentListener> stored)
    {
        event.GetPersistentListeners()->GetListeners()->Add(stored);
    }

    Ref<Listener> listener;
    Ref<Listener> other;
};

// What the event raised: "Class" of the managed exception, or "nothing".
template<class Body>
std::string RaisedClassName(Body&& body)
{
    std::string message = ApiTest::RaisedMessage(body);
    return message.substr(0, message.find(':'));
}
} // namespace

TEST_F(ScriptEventTest, StoredListenersCallTheirMethodInEachArgumentMode)
{
    Ref<KeltoEngine::Transform> transform = Wrap<GameObject>(&MakeObject("Anchor"))->get_transform();
    Ref<GameObject> gameObject = Wrap<GameObject>(&MakeObject("Holder"));
    Ref<GameObject> destroyedHolder = Wrap<GameObject>(&MakeObject("Gone"));
    Ref<Listener> doomed = AddScript<Listener>(MakeObject("Doomed"));

    struct Case
    {
        const char* method;
        PersistentListenerMode mode;
        const char* typeName;     // object argument's stored type name
        Ref<KeltoEngine::Object> objectArgument;
        const char* expected;     // null: no call
    };
    const Case cases[] = {
        {"TakeFloat", PersistentListenerMode::EventDefined, nullptr, nullptr, "TakeFloat 2.25"},
        {"Ping", PersistentListenerMode::Void, nullptr, nullptr, "Ping"},
        {"TakeObject", PersistentListenerMode::Object, nullptr, transform, "TakeObject Anchor"},
        {"TakeTransform", PersistentListenerMode::Object, "KeltoEngine.Transform", transform, "TakeTransform Anchor"},
        // Assembly-qualified names resolve too; an argument of another type is dropped.
        {"TakeTransform", PersistentListenerMode::Object, "KeltoEngine.Transform, KeltoEngine", gameObject,
         "TakeTransform null"},
        // A name that names no type: the method taking an engine object.
        {"TakeObject", PersistentListenerMode::Object, "No.Such.Type", gameObject, "TakeObject Holder"},
        {"TakeInt", PersistentListenerMode::Int, nullptr, nullptr, "TakeInt 7"},
        {"TakeFloat", PersistentListenerMode::Float, nullptr, nullptr, "TakeFloat 0.5"},
        {"TakeString", PersistentListenerMode::String, nullptr, nullptr, "TakeString seven"},
        {"TakeBool", PersistentListenerMode::Bool, nullptr, nullptr, "TakeBool true"},
        // Found on the base: its private method, and the int form behind a
        // derived object form (primitive-ness differs).
        {"Secret", PersistentListenerMode::Void, nullptr, nullptr, "Secret"},
        {"Take", PersistentListenerMode::Int, nullptr, nullptr, "Take int 7"},
        // Left out silently.
        {"Counted", PersistentListenerMode::Void, nullptr, nullptr, nullptr},  // static
        {"Missing", PersistentListenerMode::Void, nullptr, nullptr, nullptr},
        {"TakeInt", PersistentListenerMode::Float, nullptr, nullptr, nullptr}, // no float form
        {"Ping", static_cast<PersistentListenerMode>(9), nullptr, nullptr, nullptr},
        {"", PersistentListenerMode::Void, nullptr, nullptr, nullptr},
    };

    Ref<ScriptEvent<float>> event = New<ScriptEvent<float>>();
    Log expected;
    for (const Case& c : cases)
    {
        Ref<PersistentListener> stored = Stored(listener, c.method, c.mode);
        stored->get_arguments()->Set(c.objectArgument, c.typeName ? System::String::New(c.typeName) : nullptr, 7, 0.5f,
                                     "seven"_s, true);
        AddStored(*event, stored);
        if (c.expected)
            expected.push_back(c.expected);
    }
    // Off, and a target destroyed before the first invocation.
    AddStored(*event, Stored(listener, "Pong", PersistentListenerMode::Void, ListenerCallState::Off));
    AddStored(*event, Stored(doomed, "Pong", PersistentListenerMode::Void));
    KeltoEngine::Object::DestroyImmediate(doomed);
    KeltoEngine::Object::DestroyImmediate(destroyedHolder);

    event->Invoke(2.25f);
    EXPECT_EQ(EventLog(), expected);
    EXPECT_EQ(event->GetCallList()->PersistentCount(), static_cast<int32_t>(expected.size()));

    // Modes 1 to 6 do not depend on the event's arguments.
    EventLog().clear();
    Ref<ScriptEvent<>> plain = New<ScriptEvent<>>();
    for (const Case& c : cases)
        if (c.mode != PersistentListenerMode::EventDefined)
        {
            Ref<PersistentListener> stored = Stored(listener, c.method, c.mode);
            stored->get_arguments()->Set(c.objectArgument, c.typeName ? System::String::New(c.typeName) : nullptr, 7,
                                         0.5f, "seven"_s, true);
            AddStored(*plain, stored);
        }
    plain->Invoke();
    expected.erase(expected.begin());
    EXPECT_EQ(EventLog(), expected);
}

TEST_F(ScriptEventTest, StoredCallsAreBuiltOnceUntilDataIsReadAgain)
{
    Ref<ScriptEvent<>> event = New<ScriptEvent<>>();
    Ref<PersistentListener> stored = Stored(listener, "Ping", PersistentListenerMode::Void);
    AddStored(*event, stored);
    event->Invoke();
    // Changed after the first invocation: no effect until data is read again.
    stored->Set(listener, "Pong"_s, PersistentListenerMode::Void, ListenerCallState::RuntimeOnly);
    event->Invoke();
    event->OnAfterDeserialize();
    event->Invoke();
    EXPECT_EQ(EventLog(), (Log{"Ping", "Ping", "Pong"}));

    // A target destroyed after the calls were built is still called (a
    // reference test), and the type name follows the event's class.
    KeltoEngine::Object::DestroyImmediate(listener);
    EventLog().clear();
    event->Invoke();
    EXPECT_EQ(EventLog(), (Log{"Pong"}));
    EXPECT_NE(event->ToString()->ToUtf8().find("KeltoEngine.ScriptEvent"), std::string::npos);

    // A build that fails part-way (a Vector2 event cannot bind a method
    // taking object) fails again, without keeping the calls made before.
    Ref<ScriptEvent<Vector2>> broken = New<ScriptEvent<Vector2>>();
    AddStored(*broken, Stored(other, "Ping", PersistentListenerMode::Void));
    AddStored(*broken, Stored(other, "Take", PersistentListenerMode::EventDefined));
    for (int pass = 0; pass < 2; ++pass)
    {
        EXPECT_EQ(RaisedClassName([&] { broken->Invoke(Vector2{1, 2}); }), "ArgumentException");
        EXPECT_EQ(broken->GetCallList()->PersistentCount(), 1);
    }
}

TEST_F(ScriptEventTest, RuntimeListenersFollowStoredOnesAndAreRemovedByTargetAndMethod)
{
    Ref<ScriptEvent<float>> event = New<ScriptEvent<float>>();
    auto take = [&](Ref<Listener> who) { return EventAction<float>::From<&Listener::TakeFloat>(who.Get()); };
    event->AddListener(take(listener));
    event->AddListener(take(listener)); // twice: runs twice
    event->AddListener(take(other));
    AddStored(*event, Stored(other, "Ping", PersistentListenerMode::Void));
    event->Invoke(1.0f);
    EXPECT_EQ(EventLog(), (Log{"Ping", "TakeFloat 1", "TakeFloat 1", "TakeFloat 1"}));

    // A new delegate of the same target and method removes both entries,
    // and only those; one made by reflection matches too.
    event->RemoveListener(take(listener));
    EXPECT_EQ(event->GetCallList()->RuntimeCount(), 1);
    Ref<System::Reflection::MethodInfo> method = TypeObjectOf<Listener>()->GetMethod(
        "TakeFloat"_s, System::Reflection::BindingFlags::Instance | System::Reflection::BindingFlags::Public);
    event->RemoveListener(Cast<EventAction<float>>(
        System::Delegate::CreateDelegate(TypeObjectOf<EventAction<float>>(), other, method)));
    EXPECT_EQ(event->GetCallList()->RuntimeCount(), 0);

    // A lambda is removed by itself.
    int32_t calls = 0;
    int32_t* counter = &calls;
    Ref<EventAction<float>> lambda = EventAction<float>::FromLambda([counter](float) { ++*counter; });
    event->AddListener(lambda);
    event->Invoke(2.0f);
    event->RemoveListener(lambda);
    event->Invoke(3.0f);
    EXPECT_EQ(calls, 1);

    // Null delegates: kept by AddListener, refused by RemoveListener, and
    // the pass that reaches one fails.
    EXPECT_EQ(RaisedClassName([&] { event->RemoveListener(nullptr); }), "NullReferenceException");
    event->AddListener(nullptr);
    EXPECT_EQ(RaisedClassName([&] { event->Invoke(4.0f); }), "NullReferenceException");
}

TEST_F(ScriptEventTest, APassRunsTheListenersItStartedWith)
{
    Ref<ScriptEvent<>> event = New<ScriptEvent<>>();
    Ref<Listener> self = listener;
    Ref<ScriptEvent<>> target = event;
    Ref<EventAction<>> pong = EventAction<>::From<&Listener::Pong>(other.Get());
    // The first listener adds a listener and removes the one after it.
    event->AddListener(EventAction<>::FromLambda([target, pong, self]() {
        EventLog().push_back("Change");
        target->AddListener(EventAction<>::From<&Listener::Ping>(self.Get()));
        target->RemoveListener(pong);
    }));
    event->AddListener(pong);
    event->Invoke();
    EXPECT_EQ(EventLog(), (Log{"Change", "Pong"})); // removed, yet still run in this pass
    EventLog().clear();
    event->Invoke();
    EXPECT_EQ(EventLog(), (Log{"Change", "Ping"}));
}

TEST_F(ScriptEventTest, AThrowingListenerEndsItsPassAndTheNextPassRunsEachListenerOnce)
{
    Ref<ScriptEvent<>> event = New<ScriptEvent<>>();
    AddStored(*event, Stored(listener, "Ping", PersistentListenerMode::Void));
    event->AddListener(EventAction<>::From<&Listener::Fail>(listener.Get()));
    event->AddListener(EventAction<>::From<&Listener::Pong>(listener.Get()));

    listener->failing = true;
    EXPECT_EQ(RaisedClassName([&] { event->Invoke(); }), "InvalidOperationException");
    EXPECT_EQ(EventLog(), (Log{"Ping", "Fail"}));

    listener->failing = false;
    EventLog().clear();
    event->Invoke();
    EXPECT_EQ(EventLog(), (Log{"Ping", "Fail", "Pong"}));

    // An invocation from one of its own listeners is a pass of its own: the
    // outer pass goes on where it was.
    Ref<ScriptEvent<>> nested = New<ScriptEvent<>>();
    nested->AddListener(EventAction<>::From<&Listener::Ping>(listener.Get()));
    nested->AddListener(EventAction<>::From<&Listener::Reenter>(listener.Get()));
    nested->AddListener(EventAction<>::From<&Listener::Pong>(listener.Get()));
    listener->reentered = nested;
    EventLog().clear();
    nested->Invoke();
    EXPECT_EQ(EventLog(), (Log{"Ping", "Reenter", "Ping", "Reenter", "Pong", "Pong"}));
    EventLog().clear();
    nested->Invoke();
    EXPECT_EQ(EventLog(), (Log{"Ping", "Reenter", "Pong"}));
}

TEST_F(ScriptEventTest, TypedCallsCheckTheirArgumentsBeforeCalling)
{
    Ref<System::Reflection::MethodInfo> pair = TypeObjectOf<Listener>()->GetMethod("Pair"_s);
    Ref<ActionListenerCall<float, Ref<System::String>>> call =
        New<ActionListenerCall<float, Ref<System::String>>>(listener, pair);
    // A call whose delegate may not run (a null action) still checks first.
    Ref<ActionListenerCall<float>> blocked = New<ActionListenerCall<float>>(Ref<EventAction<float>>());

    auto args = [](std::initializer_list<Ref<System::Object>> values) {
        Ref<ObjectArray> array = ObjectArray::New(static_cast<int32_t>(values.size()));
        int32_t i = 0;
        for (const Ref<System::Object>& value : values)
            array[i++] = value;
        return array;
    };
    struct Case
    {
        Ref<ListenerCall> call;
        Ref<ObjectArray> arguments;
        const char* raised;
        const char* logged;
    };
    const Case cases[] = {
        {call, args({BoxValue(1.5f), "x"_s}), "nothing", "Pair 1.5 x"},
        {call, args({BoxValue(1.5f), nullptr}), "nothing", "Pair 1.5 null"},       // null for a class type
        {call, args({BoxValue(1.5f)}), "ArgumentException", nullptr},             // length
        {call, args({BoxValue(int32_t(1)), "x"_s}), "ArgumentException", nullptr}, // int for float
        {call, args({"x"_s, "x"_s}), "ArgumentException", nullptr},
        {call, args({nullptr, "x"_s}), "NullReferenceException", nullptr},        // null for a value
        {call, nullptr, "NullReferenceException", nullptr},
        {blocked, args({BoxValue(1.5f), BoxValue(2.5f)}), "ArgumentException", nullptr},
        {blocked, args({"x"_s}), "ArgumentException", nullptr},
    };
    for (const Case& c : cases)
    {
        EventLog().clear();
        EXPECT_EQ(RaisedClassName([&] { c.call->Invoke(c.arguments); }), c.raised);
        EXPECT_EQ(EventLog(), c.logged ? Log{c.logged} : Log{});
    }

    // An instance of a derived class passes for its base; a stored-argument
    // call ignores what the event passes.
    Ref<ScriptEvent<Ref<KeltoEngine::Object>>> objects = New<ScriptEvent<Ref<KeltoEngine::Object>>>();
    AddStored(*objects, Stored(listener, "TakeObject", PersistentListenerMode::EventDefined));
    Ref<PersistentListener> stored = Stored(listener, "TakeString", PersistentListenerMode::String);
    stored->get_arguments()->Set(nullptr, nullptr, 0, 0, "kept"_s, false);
    AddStored(*objects, stored);
    EventLog().clear();
    objects->Invoke(other);
    EXPECT_EQ(EventLog(), (Log{"TakeObject Other", "TakeString kept"}));

    // Two arguments: the stored listener's method takes both.
    Ref<ScriptEvent<float, Ref<System::String>>> pairs = New<ScriptEvent<float, Ref<System::String>>>();
    AddStored(*pairs, Stored(listener, "Pair", PersistentListenerMode::EventDefined));
    AddStored(*pairs, Stored(listener, "TakeFloat", PersistentListenerMode::EventDefined)); // one parameter: no call
    EventLog().clear();
    pairs->Invoke(0.25f, "y"_s);
    EXPECT_EQ(EventLog(), (Log{"Pair 0.25 y"}));
}

TEST(NativeReference, ComparesByPointerWithNullAsZero)
{
    auto make = [](uintptr_t pointer) {
        Ref<NativeReference> reference = New<NativeReference>();
        reference->m_Ptr = reinterpret_cast<void*>(pointer);
        return reference;
    };
    Ref<NativeReference> zero = make(0), a = make(0x10), b = make(0x10), c = make(0x20);
    EXPECT_TRUE(NativeReference::op_Equality(nullptr, nullptr));
    EXPECT_TRUE(NativeReference::op_Equality(nullptr, zero));
    EXPECT_TRUE(NativeReference::op_Equality(zero, nullptr));
    EXPECT_FALSE(NativeReference::op_Equality(a, nullptr));
    EXPECT_TRUE(NativeReference::op_Equality(a, b));
    EXPECT_FALSE(NativeReference::op_Equality(a, c));
    EXPECT_TRUE(a->Equals(b));
    EXPECT_TRUE(zero->Equals("text"_s)); // another type compares as null
    EXPECT_FALSE(a->Equals("text"_s));
    EXPECT_EQ(make(0x1234500000007ull)->GetHashCode(), 7);
}
