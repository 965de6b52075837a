/*
 * Supplies the bodies and registrations of the small managed classes used by the runtime's tests,
 * and starts the runtime for the test program. Overrides and overloads return or add different
 * numbers, so a result tells which one ran. A global test environment, added during static
 * initialisation, first initialises the runtime and then registers the image whose callback asks
 * for the classes. The Watcher methods also store the innermost script frame in a shared static,
 * where the last call overwrites earlier ones.
 */
#include "Platform/Aotrun/Tests/AotrunTestClasses.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace AotTest
{
std::atomic<int> Configured::s_Runs{0};
std::atomic<int> Finalizable::s_Finalized{0};

void Base::Update() { ++updates; }
int32_t Base::Value() { return 1; }
void Base::Reset(int32_t value) { updates = value; }
void Base::Reset() { updates = 0; }
int32_t Base::Twice(int32_t value) { return value * 2; }
// Adds instead of assigning, so a second run on the same object would show as 2.
void Base::ctor() { constructed += 1; }

int32_t Derived::Value() { return 2; }
void Derived::Update() { updates += 10; }
void Derived::Throw(Ref<System::String> message) { Raise<System::InvalidOperationException>(message->ToUtf8().c_str()); }
// Replaces the caller's string reference and writes through the pointer, which must not be null.
void Derived::Fill(Ref<System::String>& text, int32_t* number)
{
    text = System::String::New("filled");
    *number = 42;
}
// Only the coordinates move: (1, 2) with weight 3, offset by 0.5, gives (1.5, 2.5) and still
// weight 3.
Point Derived::Offset(Point point, float by) { return Point{point.x + by, point.y + by, point.weight}; }
Mood Derived::Sulk() { return Mood::Angry; }
// On a zeroed object Base::ctor leaves constructed at 1, so this stores 2; run in the wrong order
// it would store 1.
void Derived::ctor() { derivedConstructed = constructed + 1; } // runs after Base::ctor

int32_t Greeter::Greet(int32_t times) { return times; }
int32_t LoudGreeter::Greet(int32_t times) { return times * 100; }

void Configured::cctor()
{
    // Counted before the sleep, while the statics are set after it, so a thread let through too
    // early would find them unset.
    s_Runs.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // widens the race window
    s_Statics.value = 1234;
    s_Statics.name = System::String::New("configured");
}

void BrokenStatics::cctor() { Raise<System::FormatException>("bad static data"); }

void Finalizable::Finalize() { s_Finalized.fetch_add(1); }

Enumerator Walker::Walk(int32_t tag)
{
    // The local lives in the coroutine's frame. While the generator is suspended at the first
    // yield, that frame is the Target's only holder, since the object has not been handed out yet.
    Ref<Target> local = New<Target>();
    local->tag = tag;
    co_yield nullptr;
    co_yield local;
}

Enumerator Walker::Fail()
{
    // The first step succeeds; the exception comes when the generator is resumed for the second.
    co_yield nullptr;
    Raise<System::NotSupportedException>("generator failed");
}

int32_t Overloads::Pick(int32_t value) { return value; }
int32_t Overloads::Pick() { return -1; }
template<class T>
int32_t Overloads::Generic()
{
    // The size identifies the instantiation: 4 for int32_t, 8 for int64_t.
    return sizeof(T);
}
int32_t Overloads::StaticPick() { return 5; }

void RegisterTestClasses()
{
    aotrun_add_image("AotrunTests", [] {
        Derived::GetClass();
        LoudGreeter::GetClass();
        Configured::GetClass();
        BrokenStatics::GetClass();
        Finalizable::GetClass();
        Holder::GetClass();
        Walker::GetClass();
        Overloads::GetClass();
        EngineThing::GetClass();
        LateWatcher::GetClass();
    });
}

// Defined at the end: the tests pin the lines of the raises above.
void Derived::Refuse() { Raise<System::InvalidOperationException>("refused"); }

namespace
{
const RtMethod* InnermostFrame()
{
    const std::vector<AotrunStackFrame> frames = aotrun_get_stack_frames();
    // The front of the list is the innermost frame; with no frames the result is null.
    return frames.empty() ? nullptr : frames.front().method;
}
} // namespace

void Watcher::Update()
{
    // The marks use separate decimal places: 1 here, 100 in LateWatcher::Update and 1000 in Tick.
    // A total of 1100 therefore means one LateWatcher::Update and one Tick.
    marks += 1;
    s_InnermostFrame = InnermostFrame();
}
void Watcher::Tick()
{
    marks += 1000;
    s_InnermostFrame = InnermostFrame();
}
void LateWatcher::Update()
{
    marks += 100;
    s_InnermostFrame = InnermostFrame();
}
} // namespace AotTest

using namespace AotTest;

KELTO_REGISTER_CLASS(AotTest::Point, "AotrunTests", "AotTest", "Point")
{
    c.Serializable();
}

KELTO_REGISTER_CLASS(AotTest::Slot, "AotrunTests", "AotTest", "Slot") {}

KELTO_REGISTER_VALUE_TYPE(AotTest::Mood, "AotrunTests", "AotTest", "Mood") {}

KELTO_REGISTER_INTERFACE(AotTest::IGreeter, "AotrunTests", "AotTest", "IGreeter") {}

KELTO_REGISTER_CLASS(AotTest::EngineThing, "AotrunTests", "AotTest", "EngineThing") {}

KELTO_REGISTER_CLASS(AotTest::Base, "AotrunTests", "AotTest", "Base") {}

KELTO_REGISTER_CLASS(AotTest::Derived, "AotrunTests", "AotTest", "Derived") {}

KELTO_REGISTER_CLASS(AotTest::Plain, "AotrunTests", "AotTest", "Plain") {}

KELTO_REGISTER_CLASS(AotTest::Watcher, "AotrunTests", "AotTest", "Watcher") {}
KELTO_REGISTER_CLASS(AotTest::LateWatcher, "AotrunTests", "AotTest", "LateWatcher") {}
KELTO_REGISTER_CLASS(AotTest::Greeter, "AotrunTests", "AotTest", "Greeter")
{
    c.Implements<IGreeter>();
}

KELTO_REGISTER_CLASS(AotTest::LoudGreeter, "AotrunTests", "AotTest", "LoudGreeter") {}

KELTO_REGISTER_CLASS(AotTest::Configured, "AotrunTests", "AotTest", "Configured") {}

KELTO_REGISTER_CLASS(AotTest::BrokenStatics, "AotrunTests", "AotTest", "BrokenStatics") {}

KELTO_REGISTER_CLASS(AotTest::Finalizable, "AotrunTests", "AotTest", "Finalizable") {}

KELTO_REGISTER_CLASS(AotTest::Target, "AotrunTests", "AotTest", "Target") {}

KELTO_REGISTER_CLASS(AotTest::Holder, "AotrunTests", "AotTest", "Holder") {}

KELTO_REGISTER_CLASS(AotTest::Walker, "AotrunTests", "AotTest", "Walker") {}

// Registered with the builder, as the core library registers its classes:
// the order and the generic bits are what the test needs.
KELTO_REGISTER_CLASS(AotTest::Overloads, "AotrunTests", "AotTest", "Overloads")
{
    KELTO_LIBRARY_METHOD_OVERLOAD(Pick, int32_t (ThisClass::*)(int32_t));
    // Registers the generic definition under the name Pick, between the two real overloads, so a
    // search by name alone meets it before the parameterless Pick.
    c.Method<&ThisClass::Generic<int32_t>>("Pick").GenericDefinition();
    KELTO_LIBRARY_METHOD_OVERLOAD(Pick, int32_t (ThisClass::*)());
    c.Method<&ThisClass::Generic<int64_t>>("Generic").Inflated();
    KELTO_LIBRARY_METHOD(StaticPick);
}

namespace
{
class AotrunEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // The runtime is initialised before the test image is added to it.
        aotrun_init("Aotrun Root Domain");
        RegisterTestClasses();
    }
};

// The variable exists to make the call happen before main. googletest takes ownership of the
// environment and runs SetUp before the first test.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new AotrunEnvironment);
} // namespace
