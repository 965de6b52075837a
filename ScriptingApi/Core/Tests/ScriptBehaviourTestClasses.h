#pragma once
// Script classes of the script-behaviour and coroutine tests. Every call the
// engine makes into them is written to one trace ("Name.Message", the game
// object's name first), so a test compares whole call sequences; the frame
// driver writes its own pass markers into the same trace.

#include "ScriptingApi/Core/AsyncOperation.h"
#include "ScriptingApi/Core/Coroutine.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Web/WWW.h"

#include <string>
#include <vector>

namespace BehaviourTest
{
using namespace Aotrun;

std::vector<std::string>& Trace();
// Appends "<game object name>.<what>" for a behaviour.
void Record(KeltoEngine::Object* self, const std::string& what);

// Records every lifecycle message.
class Lifecycle : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(Lifecycle, KeltoEngine::ScriptBehaviour)
    void Awake();
    void OnEnable();
    void Start();
    void Update();
    void LateUpdate();
    void FixedUpdate();
    void OnDisable();
    void OnDestroy();
    void Reset();
};

// Registered abstract: no component can have an instance of it.
class AbstractLifecycle : public Lifecycle
{
    KELTO_MANAGED_CLASS(AbstractLifecycle, Lifecycle)
};

// Awake raises after recording.
class ThrowingAwake : public Lifecycle
{
    KELTO_MANAGED_CLASS(ThrowingAwake, Lifecycle)
    void Awake();
};

// Start destroys its own component at once.
class SelfDestroyingStart : public Lifecycle
{
    KELTO_MANAGED_CLASS(SelfDestroyingStart, Lifecycle)
    void Start();
};

// Update raises after recording, every frame.
class ThrowingUpdate : public Lifecycle
{
    KELTO_MANAGED_CLASS(ThrowingUpdate, Lifecycle)
    void Update();
};

// Update destroys its own component at once, lets the collector run and
// allocate, then reads its own fields again (written to the trace).
class SelfDestroyingUpdate : public Lifecycle
{
    KELTO_MANAGED_CLASS(SelfDestroyingUpdate, Lifecycle)
    KELTO_FIELD(public, int32_t, sentinel);
    KELTO_FIELD(public, Ref<System::String>, label);
    void Update();
};

// OnDestroy destroys its own component again.
class DestroyAgain : public Lifecycle
{
    KELTO_MANAGED_CLASS(DestroyAgain, Lifecycle)
    void OnDestroy();
};

// Each Update flips the other behaviour's enabled switch.
class Switcher : public Lifecycle
{
    KELTO_MANAGED_CLASS(Switcher, Lifecycle)
    KELTO_FIELD(public, Ref<KeltoEngine::Behaviour>, other);
    void Update();
};

// Methods called by name with one argument, and engine messages.
class Callee : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(Callee, KeltoEngine::ScriptBehaviour)
    KELTO_METHOD(public, void, TakeFloat, (float value));
    KELTO_METHOD(public, void, TakeInt, (int32_t value));
    KELTO_METHOD(public, void, TakeDouble, (double value));
    KELTO_METHOD(public, void, TakeText, (Ref<System::String> value));
    KELTO_METHOD(public, void, TakeTransform, (Ref<KeltoEngine::Transform> value));
    KELTO_METHOD(public, void, Ping, ());
    KELTO_METHOD(public, Enumerator, Pulse, ());
    void OnCollisionEnter();
    void OnWillRenderObject();
    KELTO_METHOD(public, void, OnControllerColliderHit, (Ref<KeltoEngine::Transform> hit));
};

// Serialized fields of its own.
class Stored : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(Stored, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, int32_t, count);
    KELTO_FIELD(public, float, speed);
    KELTO_FIELD(public, Ref<System::String>, title);
};

// Not an engine object.
class Marker : public System::Object
{
    KELTO_MANAGED_CLASS(Marker, System::Object)
    KELTO_FIELD(public, int32_t, value);
};

// Coroutines, each recording its steps.
class Runner : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(Runner, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<KeltoEngine::Coroutine>, shared);
    KELTO_FIELD(public, Ref<KeltoEngine::AsyncOperation>, operation);
    KELTO_FIELD(public, Ref<KeltoEngine::WWW>, request);
    // null, end of frame, 0.25 s, fixed step, then ends.
    KELTO_METHOD(public, Enumerator, Steps, ());
    // Yields null count times, then ends.
    KELTO_METHOD(public, Enumerator, Ticks, (int32_t count));
    // Starts Ticks(1), waits for it, then waits for it again (finished).
    KELTO_METHOD(public, Enumerator, Outer, ());
    // Waits for `shared`.
    KELTO_METHOD(public, Enumerator, AwaitShared, ());
    // Starts Ticks(3) from an enumerator and waits for it.
    KELTO_METHOD(public, Enumerator, AwaitInner, ());
    // Yields null forever.
    KELTO_METHOD(public, Enumerator, Forever, ());
    // Waits for `operation`.
    KELTO_METHOD(public, Enumerator, AwaitOperation, ());
    // Waits for `request`.
    KELTO_METHOD(public, Enumerator, AwaitRequest, ());
    // Raises in its second step.
    KELTO_METHOD(public, Enumerator, Failing, ());
    // Holds a Marker in a local across its yields.
    KELTO_METHOD(public, Enumerator, HoldMarker, ());
};
} // namespace BehaviourTest
