/*
 * Supplies the message handlers and coroutines that the behaviour and coroutine tests watch, and
 * registers their classes with the managed runtime. Handlers append to one process-wide list
 * through Record, so the order of entries is the order in which the engine made its calls. Some
 * handlers then raise, destroy their own component or flip another one, which puts the engine's
 * passes under stress in mid-call. The coroutines record between yields, so their entries show in
 * which pass each resume happened. Tests empty the list between phases, because nothing here
 * clears it.
 */
#include "ScriptingApi/Core/Tests/ScriptBehaviourTestClasses.h"

#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/GC.h"

#include "Runtime/Core/Strings/StringUtility.h"

namespace BehaviourTest
{
// The list is built on first use and handed out by reference, so the fixture can clear it or swap
// its contents away.
std::vector<std::string>& Trace()
{
    static std::vector<std::string> s_Trace;
    return s_Trace;
}

void Record(KeltoEngine::Object* self, const std::string& what)
{
    // Needs a live object, since the name is asked from self at the time of the call.
    Trace().push_back(self->get_name()->ToUtf8() + "." + what);
}

void Lifecycle::Awake() { Record(this, "Awake"); }
void Lifecycle::OnEnable() { Record(this, "OnEnable"); }
void Lifecycle::Start() { Record(this, "Start"); }
void Lifecycle::Update() { Record(this, "Update"); }
void Lifecycle::LateUpdate() { Record(this, "LateUpdate"); }
void Lifecycle::FixedUpdate() { Record(this, "FixedUpdate"); }
void Lifecycle::OnDisable() { Record(this, "OnDisable"); }
void Lifecycle::OnDestroy() { Record(this, "OnDestroy"); }
void Lifecycle::Reset() { Record(this, "Reset"); }

void ThrowingAwake::Awake()
{
    // Recorded before the raise, as nothing after the raise runs; the entry proves that the call
    // was made.
    Record(this, "Awake");
    Raise<System::InvalidOperationException>("no awake");
}

void SelfDestroyingStart::Start()
{
    Record(this, "Start");
    // OnDisable and OnDestroy run inside this call, so their entries follow "Start" directly.
    KeltoEngine::Object::DestroyImmediate(Ref<KeltoEngine::Object>(this));
}

void ThrowingUpdate::Update()
{
    Record(this, "Update");
    Raise<System::InvalidOperationException>("no update");
}

void SelfDestroyingUpdate::Update()
{
    Record(this, "Update");
    // Both fields are set before the destroy, so reading them back afterwards shows whether the
    // managed object kept its contents. The label is a separate heap object held through this
    // field, so it survives only if the collector still traces this instance.
    sentinel = 0x5eed;
    label = System::String::New("kept");
    KeltoEngine::Object::DestroyImmediate(Ref<KeltoEngine::Object>(this));
    // Only this call holds the managed object now: it must survive a
    // collection and the allocations after it while the call runs.
    System::GC::Collect();
    // The strings are dropped at once; their allocations would be likely to overwrite memory that
    // had been freed wrongly.
    for (int i = 0; i < 1000; ++i)
        System::String::New("filler text of some length");
    // Writes to the trace directly, because Record would ask the destroyed object for its name. An
    // intact object gives "after destroy: 5eed kept".
    Trace().push_back(FormatString("after destroy: %x %s", sentinel, label->ToUtf8().c_str()));
}

void DestroyAgain::OnDestroy()
{
    Record(this, "OnDestroy");
    KeltoEngine::Object::DestroyImmediate(Ref<KeltoEngine::Object>(this));
}

void Switcher::Update()
{
    Record(this, "Update");
    // The switch acts at once: the other behaviour's OnEnable or OnDisable is recorded before this
    // Update returns.
    other->set_enabled(!other->get_enabled());
}

void Callee::TakeFloat(float value) { Record(this, FormatString("TakeFloat %g", value)); }
void Callee::TakeInt(int32_t value) { Record(this, FormatString("TakeInt %d", value)); }
void Callee::TakeDouble(double value) { Record(this, FormatString("TakeDouble %g", value)); }
void Callee::TakeText(Ref<System::String> value) { Record(this, "TakeText " + value->ToUtf8()); }
void Callee::TakeTransform(Ref<KeltoEngine::Transform>) { Record(this, "TakeTransform"); }
void Callee::Ping() { Record(this, "Ping"); }
// The first entry comes from the first step, the second from the resume after the yield.
Enumerator Callee::Pulse()
{
    Record(this, "Pulse 1");
    co_yield nullptr;
    Record(this, "Pulse 2");
}
void Callee::OnCollisionEnter() { Record(this, "OnCollisionEnter"); }
void Callee::OnWillRenderObject() { Record(this, "OnWillRenderObject"); }
void Callee::OnControllerColliderHit(Ref<KeltoEngine::Transform>) { Record(this, "OnControllerColliderHit"); }

Enumerator Runner::Steps()
{
    Record(this, "step 1");
    co_yield nullptr;
    Record(this, "step 2");
    co_yield New<KeltoEngine::WaitForEndOfFrame>();
    Record(this, "step 3");
    // The fixture's clock moves 0.1 s per frame, so 0.25 s is first exceeded on the third frame
    // after this yield.
    co_yield New<KeltoEngine::WaitForSeconds>(0.25f);
    Record(this, "step 4");
    co_yield New<KeltoEngine::WaitForFixedUpdate>();
    Record(this, "step 5");
}

Enumerator Runner::Ticks(int32_t count)
{
    // Ticks(3) yields after each of its three ticks and records "ticks done" on the fourth step; a
    // count of zero records it on the first step.
    for (int32_t i = 1; i <= count; ++i)
    {
        Record(this, FormatString("tick %d", i));
        co_yield nullptr;
    }
    Record(this, "ticks done");
}

Enumerator Runner::Outer()
{
    Ref<KeltoEngine::Coroutine> inner = StartCoroutine(Ticks(1));
    Record(this, "outer waits");
    co_yield inner;
    Record(this, "outer resumed");
    // The same handle has already finished here, so this covers waiting for a coroutine that will
    // not signal again.
    co_yield inner;
    Record(this, "outer resumed again");
}

Enumerator Runner::AwaitShared()
{
    Record(this, "await shared");
    co_yield shared;
    Record(this, "shared finished");
}

Enumerator Runner::AwaitInner()
{
    Record(this, "await inner");
    co_yield StartCoroutine(Ticks(3));
    Record(this, "inner finished");
}

Enumerator Runner::Forever()
{
    // There is no way out of the loop, so the coroutine has to be ended from outside.
    for (int32_t i = 1;; ++i)
    {
        Record(this, FormatString("forever %d", i));
        co_yield nullptr;
    }
}

Enumerator Runner::AwaitRequest()
{
    Record(this, "await request");
    co_yield request;
    Record(this, "request done");
}

Enumerator Runner::AwaitOperation()
{
    Record(this, "await operation");
    co_yield operation;
    Record(this, "operation done");
}

Enumerator Runner::Failing()
{
    Record(this, "failing 1");
    co_yield nullptr;
    // Placed after a yield, so the exception comes out of a resume and not out of the first step.
    Raise<System::InvalidOperationException>("step failed");
    co_yield nullptr;
}

Enumerator Runner::HoldMarker()
{
    // No field refers to the marker; the suspended coroutine's own frame has to keep it alive.
    // Each resume reads it again and should record 7.
    Ref<Marker> marker = New<Marker>();
    marker->value = 7;
    for (;;)
    {
        co_yield nullptr;
        Record(this, FormatString("marker %d", marker->value));
    }
}
} // namespace BehaviourTest

// Messages from the engine use the names registered here, so the namespace reads "BehaviourTests"
// and not the C++ one. An empty body sets no further options.
KELTO_REGISTER_CLASS(BehaviourTest::Lifecycle, "Assembly-CSharp", "BehaviourTests", "Lifecycle") {}
KELTO_REGISTER_CLASS(BehaviourTest::AbstractLifecycle, "Assembly-CSharp", "BehaviourTests", "AbstractLifecycle")
{
    // Abstract in the runtime's class data alone; the C++ type has no pure virtual methods.
    c.Abstract();
}
KELTO_REGISTER_CLASS(BehaviourTest::ThrowingAwake, "Assembly-CSharp", "BehaviourTests", "ThrowingAwake") {}
KELTO_REGISTER_CLASS(BehaviourTest::SelfDestroyingStart, "Assembly-CSharp", "BehaviourTests", "SelfDestroyingStart") {}
KELTO_REGISTER_CLASS(BehaviourTest::ThrowingUpdate, "Assembly-CSharp", "BehaviourTests", "ThrowingUpdate") {}
KELTO_REGISTER_CLASS(BehaviourTest::SelfDestroyingUpdate, "Assembly-CSharp", "BehaviourTests", "SelfDestroyingUpdate") {}
KELTO_REGISTER_CLASS(BehaviourTest::DestroyAgain, "Assembly-CSharp", "BehaviourTests", "DestroyAgain") {}
KELTO_REGISTER_CLASS(BehaviourTest::Switcher, "Assembly-CSharp", "BehaviourTests", "Switcher") {}
KELTO_REGISTER_CLASS(BehaviourTest::Callee, "Assembly-CSharp", "BehaviourTests", "Callee") {}
KELTO_REGISTER_CLASS(BehaviourTest::Stored, "Assembly-CSharp", "BehaviourTests", "Stored") {}
KELTO_REGISTER_CLASS(BehaviourTest::Marker, "Assembly-CSharp", "BehaviourTests", "Marker") {}
KELTO_REGISTER_CLASS(BehaviourTest::Runner, "Assembly-CSharp", "BehaviourTests", "Runner") {}
