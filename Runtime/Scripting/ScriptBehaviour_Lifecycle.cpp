// ScriptBehaviour's lifecycle: Awake, OnEnable, the pending start, the
// per-frame slots, OnDisable, OnDestroy, and the manager lists.
#include "Runtime/Scripting/ScriptBehaviour.h"

#include "Runtime/Scripting/ScriptAssetCache.h"
#include "Runtime/Scripting/ScriptingInvocationNoArgs.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
// The pending start runs in the first pass of any kind after enabling.
constexpr int32_t kPendingStartMode = DelayedCallManager::kRunFixedFrameRate |
                                      DelayedCallManager::kRunDynamicFrameRate |
                                      DelayedCallManager::kRunStartupFrame;
// A negative delay is already over when the call is queued, so the start need not wait for time to
// pass.
constexpr float kDueAtOnce = -10.0f;
// The awake mode bit of an animation that changed the object's properties.
constexpr int32_t kAwakeAnimationChangedProperties = 0x10;

void PendingStartCallback(Object* object, void*)
{
    // The call is queued by PPtr, so the object may be gone by the time it runs. The static cast
    // holds because AddToManager queues this callback with the ID of a ScriptBehaviour.
    if (object)
        static_cast<ScriptBehaviour*>(object)->CallPendingStart();
}

int32_t LifecycleSlot(ScriptMethodSlot slot) { return static_cast<int32_t>(slot); }

// Whether instance still belongs to behaviour after a script call. Reads the
// managed side only: behaviour may be gone (a script that destroyed its own
// object), so nothing of it is touched before this answers true.
bool StillAlive(ScriptingObjectPtr instance, const void* behaviour)
{
    return instance && GetCachedPtrFromScriptingObject(instance) == behaviour;
}
// OnDisable, then OnDisableINTERNAL while the instance lives; answers
// whether it still does.
bool CallDisableMethods(ScriptBehaviour& behaviour, ScriptingObjectPtr instance)
{
    // Both methods are looked up before the first call, since OnDisable may destroy the behaviour.
    // A false result tells the caller to leave without touching it.
    const ScriptingMethod onDisable = behaviour.GetMethod(LifecycleSlot(ScriptMethodSlot::OnDisable));
    const ScriptingMethod onDisableInternal = behaviour.GetMethod(LifecycleSlot(ScriptMethodSlot::OnDisableInternal));
    if (!onDisable.IsNull())
        behaviour.CallMethodNoArgs(onDisable);
    if (!onDisableInternal.IsNull() && StillAlive(instance, &behaviour))
        behaviour.CallMethodNoArgs(onDisableInternal);
    return StillAlive(instance, &behaviour);
}
} // namespace

bool ScriptBehaviour::IsGameObjectActive() const
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    return gameObject && gameObject->IsActiveInHierarchy();
}

bool ScriptBehaviour::HasStartMethod() const
{
    return !GetMethod(LifecycleSlot(ScriptMethodSlot::CoroutineStart)).IsNull() ||
           !GetMethod(LifecycleSlot(ScriptMethodSlot::CoroutineMain)).IsNull();
}

bool ScriptBehaviour::RunPendingStart()
{
    // Set before the script calls, so that an update or a queued start reached from within them
    // does not run the start methods again.
    m_Started = true;
    ScriptingObjectPtr instance = GetInstance();
    const ScriptingMethod main = GetMethod(LifecycleSlot(ScriptMethodSlot::CoroutineMain));
    const ScriptingMethod start = GetMethod(LifecycleSlot(ScriptMethodSlot::CoroutineStart));
    // CoroutineMain goes before CoroutineStart, and either may run as a coroutine. Life is checked
    // after each call, because a script that destroyed its object leaves nothing here to read.
    if (!main.IsNull())
    {
        CallMethodOrCoroutine(main, nullptr);
        if (!StillAlive(instance, this))
            return false;
    }
    if (!start.IsNull())
    {
        CallMethodOrCoroutine(start, nullptr);
        if (!StillAlive(instance, this))
            return false;
    }
    return true;
}

void ScriptBehaviour::CallPendingStart()
{
    // An update or an image filter call may have run the start already; the queued call then does
    // nothing.
    if (!GetInstance() || m_Started)
        return;
    RunPendingStart();
}

// Common path of the per-frame slots and OnRenderObject. It makes sure that the start has run,
// then invokes the slot's method directly, with the checked invocation as fallback.
void ScriptBehaviour::CallUpdateMethod(int32_t slot)
{
    ScriptingObjectPtr instance = GetInstance();
    if (!instance)
        return;
    // If the update comes before the queued start, the start methods run here, so the script does
    // not see an update first.
    if (!m_Started && !RunPendingStart())
        return;
    if (!StillAlive(instance, this))
        return;
    // GetMethod without its instance check: the instance is there.
    const ScriptingMethod method = m_Cache ? m_Cache->GetMethod(slot) : ScriptingMethod{};
    // The active state is read after the start, which may have deactivated the game object.
    if (method.IsNull() || !IsGameObjectActive())
        return;
    // Read before the call: the script may destroy this behaviour.
    const int32_t instanceID = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    // A true result means that the method was invoked, even if it threw; the exception is reported
    // and the slot is done. Only a false result goes on to the slower invocation below, so the
    // method does not run twice.
    if (ScriptingRuntimeInvokeMessage(method, instance, &exception))
    {
        if (exception)
            ReportInvocationException(exception, &instanceID);
        return;
    }
    // The checked invocation reports a thread not attached or a method
    // that takes parameters.
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = instanceID;
    invocation.Invoke();
}

void ScriptBehaviour::CallOnRenderObject() { CallUpdateMethod(LifecycleSlot(ScriptMethodSlot::OnRenderObject)); }

void ScriptBehaviour::Update() { CallUpdateMethod(LifecycleSlot(ScriptMethodSlot::Update)); }
void ScriptBehaviour::FixedUpdate() { CallUpdateMethod(LifecycleSlot(ScriptMethodSlot::FixedUpdate)); }
void ScriptBehaviour::LateUpdate() { CallUpdateMethod(LifecycleSlot(ScriptMethodSlot::LateUpdate)); }

bool ScriptBehaviour::CallAwake()
{
    // Set before the script runs, so that enabling the behaviour from within Awake does not call
    // Awake again. It is set even without an Awake method, because OnDisable and OnDestroy depend
    // on it.
    m_AwakeCalled = true;
    ScriptingObjectPtr instance = GetInstance();
    const ScriptingMethod awake = GetMethod(LifecycleSlot(ScriptMethodSlot::Awake));
    if (awake.IsNull())
        return true;
    const bool threw = !CallMethodNoArgs(awake);
    if (!StillAlive(instance, this))
        return false;
    // An Awake that threw disables the behaviour. SetEnabled can itself lead to script calls, so
    // life is tested once more for the result.
    if (threw)
        SetEnabled(false);
    return StillAlive(instance, this);
}

// Links a node only where the script has the matching method, so a script without Update costs
// nothing in the update pass. The three managers sort by execution order; the render and GUI lists
// append.
void ScriptBehaviour::AddToBehaviourLists()
{
    const int32_t order = GetExecutionOrder();
    if (!GetMethod(LifecycleSlot(ScriptMethodSlot::Update)).IsNull())
        if (BehaviourManager* manager = GetBehaviourManager())
            manager->AddBehaviour(m_UpdateNode, order);
    if (!GetMethod(LifecycleSlot(ScriptMethodSlot::FixedUpdate)).IsNull())
        if (FixedBehaviourManager* manager = GetFixedBehaviourManager())
            manager->AddBehaviour(m_FixedUpdateNode, order);
    if (!GetMethod(LifecycleSlot(ScriptMethodSlot::LateUpdate)).IsNull())
        if (LateBehaviourManager* manager = GetLateBehaviourManager())
            manager->AddBehaviour(m_LateUpdateNode, order);
    if (!GetMethod(LifecycleSlot(ScriptMethodSlot::OnRenderObject)).IsNull())
        GetRenderObjectBehaviours().PushBack(m_RenderObjectNode);
    if (!GetMethod(LifecycleSlot(ScriptMethodSlot::OnGUI)).IsNull())
        GetGUIBehaviours().PushBack(m_GUINode);
}

// Unlinks all five nodes, though AddToBehaviourLists may have linked just some, so Unlink must
// accept a node that is in no list.
void ScriptBehaviour::UnlinkListNodes()
{
    m_UpdateNode.Unlink();
    m_FixedUpdateNode.Unlink();
    m_LateUpdateNode.Unlink();
    m_GUINode.Unlink();
    m_RenderObjectNode.Unlink();
}

void ScriptBehaviour::AddToManager()
{
    ScriptingObjectPtr instance = GetInstance();
    if (!instance)
        return;
    // Queued before Awake and OnEnable run, so that a RemoveFromManager caused by either of them
    // finds the call and can cancel it. A behaviour that started earlier queues it again, and
    // CallPendingStart drops it.
    if (HasStartMethod())
        if (DelayedCallManager* calls = GetDelayedCallManager())
            calls->CallDelayed(&PendingStartCallback, PPtr<Object>(GetInstanceID()), nullptr, nullptr,
                               kPendingStartMode, kDueAtOnce, 0.0f);
    AddToBehaviourLists();
    // If Awake already ran, for instance in AwakeAfterLoad, this goes straight on to OnEnable. If
    // Awake runs now and destroys or disables the behaviour, OnEnable is skipped.
    if (!m_AwakeCalled && (!CallAwake() || !GetEnabled()))
        return;
    const ScriptingMethod onEnable = GetMethod(LifecycleSlot(ScriptMethodSlot::OnEnable));
    if (!onEnable.IsNull())
    {
        if (IsGameObjectActive())
            CallMethodNoArgs(onEnable);
        // OnEnable may destroy or disable the behaviour. Going on would attach the image filter
        // and lift the audio bypass for a behaviour that is already switched off.
        if (!StillAlive(instance, this) || !GetEnabled())
            return;
    }
    AttachImageFilter();
    SetAudioFilterBypass(false);
}

void ScriptBehaviour::RemoveFromManager()
{
    // Done before the instance check, so a behaviour that has lost its instance still leaves the
    // lists.
    UnlinkListNodes();
    ScriptingObjectPtr instance = GetInstance();
    if (!instance)
        return;
    DetachImageFilter();
    SetAudioFilterBypass(true);
    // OnDisable is called only if Awake was. When the script destroys the object here, the return
    // keeps the members below from being read.
    if (StillAlive(instance, this) && m_AwakeCalled && !CallDisableMethods(*this, instance))
        return;
    // Without this cancellation a behaviour disabled before its first pass would still start. The
    // next AddToManager queues the call afresh.
    if (StillAlive(instance, this) && HasStartMethod())
        if (DelayedCallManager* calls = GetDelayedCallManager())
            calls->CancelCallDelayed(PPtr<Object>(GetInstanceID()), &PendingStartCallback);
}

void ScriptBehaviour::AwakeAfterLoad(AwakeMode mode)
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject)
        gameObject->UpdateSupportedMessages();
    if (ScriptingObjectPtr instance = GetInstance())
    {
        const bool active = gameObject && gameObject->IsActiveInHierarchy();
        // Runs ahead of Awake and the base call. The script may destroy the object here, so a dead
        // instance ends the whole method.
        if ((mode & kAwakeAnimationChangedProperties) != 0 && active)
        {
            const ScriptingMethod applied = GetMethod(LifecycleSlot(ScriptMethodSlot::OnDidApplyAnimationProperties));
            if (!applied.IsNull())
                CallMethodNoArgs(applied);
            if (!StillAlive(instance, this))
                return;
        }
        const bool scriptableObject = GetScriptClassKind() == ScriptableObjectClass;
        // Wakes what AddToManager will not. An active but disabled component gets Awake here
        // without OnEnable; an enabled, active one is left to AddToManager; a component on an
        // inactive game object gets neither. A scriptable object without a game object has active
        // false, passes through the last term, and gets Awake and then OnEnable.
        if (!(GetEnabled() && active) && !m_AwakeCalled && (active || scriptableObject))
        {
            if (!CallAwake())
                return;
            if (scriptableObject)
            {
                const ScriptingMethod onEnable = GetMethod(LifecycleSlot(ScriptMethodSlot::OnEnable));
                if (!onEnable.IsNull())
                    CallMethodNoArgs(onEnable);
                if (!StillAlive(instance, this))
                    return;
            }
        }
    }
    Super::AwakeAfterLoad(mode);
}

void ScriptBehaviour::WillDestroyComponent()
{
    // OnDisable or OnDestroy may ask for the same object to be destroyed again. The flag, set
    // before any script runs, turns that nested call into an error instead of a recursion.
    if (m_Destroying)
    {
        ErrorString("DestroyImmediate should not be called on the same game object when destroying a ScriptBehaviour");
        return;
    }
    m_Destroying = true;
    ScriptingObjectPtr instance = GetInstance();
    // A behaviour that was not awakened gets no OnDestroy either.
    if (!instance || !m_AwakeCalled)
        return;
    const ScriptingMethod onDestroy = GetMethod(LifecycleSlot(ScriptMethodSlot::OnDestroy));
    // A scriptable object gets its disable methods here, matching the OnEnable from
    // AwakeAfterLoad; a component gets them from RemoveFromManager. If they end the instance,
    // OnDestroy is not called.
    if (GetScriptClassKind() == ScriptableObjectClass && !CallDisableMethods(*this, instance))
        return;
    if (!onDestroy.IsNull())
        CallMethodNoArgs(onDestroy);
}

void ScriptBehaviour::Deactivate(int32_t deactivateMode)
{
    // Coroutines stop before the base class deactivates, so no queued continuation resumes on an
    // inactive object.
    StopAllCoroutines();
    Super::Deactivate(deactivateMode);
}

bool ScriptBehaviour::WillUnloadScriptableObject()
{
    ScriptingObjectPtr instance = GetInstance();
    // With no instance or no method cache there is nothing to notify, which counts as success.
    // Otherwise false means that the disable methods ended the instance.
    if (!instance || !m_Cache)
        return true;
    return CallDisableMethods(*this, instance);
}
