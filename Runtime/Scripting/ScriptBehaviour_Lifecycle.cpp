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
constexpr float kDueAtOnce = -10.0f;
// The awake mode bit of an animation that changed the object's properties.
constexpr int32_t kAwakeAnimationChangedProperties = 0x10;

void PendingStartCallback(Object* object, void*)
{
    if (object)
        static_cast<ScriptBehaviour*>(object)->CallPendingStart();
}

int32_t Slot(ScriptMethodSlot slot) { return static_cast<int32_t>(slot); }
} // namespace

bool ScriptBehaviour::IsGameObjectActive() const
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    return gameObject && gameObject->IsActiveInHierarchy();
}

bool ScriptBehaviour::HasStartMethod() const
{
    return !GetMethod(Slot(ScriptMethodSlot::CoroutineStart)).IsNull() ||
           !GetMethod(Slot(ScriptMethodSlot::CoroutineMain)).IsNull();
}

bool ScriptBehaviour::RunPendingStart()
{
    m_Started = true;
    const ScriptingMethod main = GetMethod(Slot(ScriptMethodSlot::CoroutineMain));
    if (!main.IsNull())
    {
        CallMethodOrCoroutine(main, nullptr);
        if (!IsInstanceAlive())
            return false;
    }
    const ScriptingMethod start = GetMethod(Slot(ScriptMethodSlot::CoroutineStart));
    if (!start.IsNull())
    {
        CallMethodOrCoroutine(start, nullptr);
        if (!IsInstanceAlive())
            return false;
    }
    return true;
}

void ScriptBehaviour::CallPendingStart()
{
    if (!GetInstance() || m_Started)
        return;
    RunPendingStart();
}

void ScriptBehaviour::CallUpdateMethod(int32_t slot)
{
    ScriptingObjectPtr instance = GetInstance();
    if (!instance)
        return;
    if (!m_Started && !RunPendingStart())
        return;
    if (!IsInstanceAlive())
        return;
    const ScriptingMethod method = GetMethod(slot);
    if (method.IsNull() || !IsGameObjectActive())
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.Invoke();
}

void ScriptBehaviour::CallOnRenderObject() { CallUpdateMethod(Slot(ScriptMethodSlot::OnRenderObject)); }

void ScriptBehaviour::Update() { CallUpdateMethod(Slot(ScriptMethodSlot::Update)); }
void ScriptBehaviour::FixedUpdate() { CallUpdateMethod(Slot(ScriptMethodSlot::FixedUpdate)); }
void ScriptBehaviour::LateUpdate() { CallUpdateMethod(Slot(ScriptMethodSlot::LateUpdate)); }

void ScriptBehaviour::CallAwake()
{
    m_AwakeCalled = true;
    const ScriptingMethod awake = GetMethod(Slot(ScriptMethodSlot::Awake));
    if (!awake.IsNull() && !CallMethodNoArgs(awake) && IsInstanceAlive())
        SetEnabled(false);
}

void ScriptBehaviour::AddToBehaviourLists()
{
    const int32_t order = GetExecutionOrder();
    if (!GetMethod(Slot(ScriptMethodSlot::Update)).IsNull())
        if (BehaviourManager* manager = GetBehaviourManager())
            manager->AddBehaviour(m_UpdateNode, order);
    if (!GetMethod(Slot(ScriptMethodSlot::FixedUpdate)).IsNull())
        if (FixedBehaviourManager* manager = GetFixedBehaviourManager())
            manager->AddBehaviour(m_FixedUpdateNode, order);
    if (!GetMethod(Slot(ScriptMethodSlot::LateUpdate)).IsNull())
        if (LateBehaviourManager* manager = GetLateBehaviourManager())
            manager->AddBehaviour(m_LateUpdateNode, order);
    if (!GetMethod(Slot(ScriptMethodSlot::OnRenderObject)).IsNull())
        GetRenderObjectBehaviours().PushBack(m_RenderObjectNode);
    if (!GetMethod(Slot(ScriptMethodSlot::OnGUI)).IsNull())
        GetGUIBehaviours().PushBack(m_GUINode);
}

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
    if (!GetInstance())
        return;
    if (HasStartMethod())
        if (DelayedCallManager* calls = GetDelayedCallManager())
            calls->CallDelayed(&PendingStartCallback, PPtr<Object>(GetInstanceID()), nullptr, nullptr,
                               kPendingStartMode, kDueAtOnce, 0.0f);
    AddToBehaviourLists();
    if (!m_AwakeCalled)
    {
        CallAwake();
        if (!IsInstanceAlive() || !GetEnabled())
            return;
    }
    const ScriptingMethod onEnable = GetMethod(Slot(ScriptMethodSlot::OnEnable));
    if (!onEnable.IsNull())
    {
        if (IsGameObjectActive())
            CallMethodNoArgs(onEnable);
        if (!IsInstanceAlive() || !GetEnabled())
            return;
    }
    // Image effects and audio filters attach here once the rendering and
    // audio modules exist; without them there is nothing to attach.
}

void ScriptBehaviour::RemoveFromManager()
{
    UnlinkListNodes();
    if (!GetInstance())
        return;
    if (IsInstanceAlive() && m_AwakeCalled)
    {
        const ScriptingMethod onDisable = GetMethod(Slot(ScriptMethodSlot::OnDisable));
        if (!onDisable.IsNull())
            CallMethodNoArgs(onDisable);
        const ScriptingMethod onDisableInternal = GetMethod(Slot(ScriptMethodSlot::OnDisableInternal));
        if (!onDisableInternal.IsNull() && IsInstanceAlive())
            CallMethodNoArgs(onDisableInternal);
    }
    if (IsInstanceAlive() && HasStartMethod())
        if (DelayedCallManager* calls = GetDelayedCallManager())
            calls->CancelCallDelayed(PPtr<Object>(GetInstanceID()), &PendingStartCallback);
}

void ScriptBehaviour::AwakeAfterLoad(AwakeMode mode)
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject)
        gameObject->UpdateSupportedMessages();
    if (GetInstance())
    {
        const bool active = gameObject && gameObject->IsActiveInHierarchy();
        if ((mode & kAwakeAnimationChangedProperties) != 0 && active)
        {
            const ScriptingMethod applied = GetMethod(Slot(ScriptMethodSlot::OnDidApplyAnimationProperties));
            if (!applied.IsNull())
                CallMethodNoArgs(applied);
        }
        const bool scriptableObject = GetScriptClassKind() == ScriptableObjectClass;
        if (!(GetEnabled() && active) && !m_AwakeCalled && (active || scriptableObject))
        {
            CallAwake();
            if (!IsInstanceAlive())
                return;
            if (scriptableObject)
            {
                const ScriptingMethod onEnable = GetMethod(Slot(ScriptMethodSlot::OnEnable));
                if (!onEnable.IsNull())
                    CallMethodNoArgs(onEnable);
                if (!IsInstanceAlive())
                    return;
            }
        }
    }
    Super::AwakeAfterLoad(mode);
}

void ScriptBehaviour::WillDestroyComponent()
{
    if (m_Destroying)
    {
        ErrorString("DestroyImmediate should not be called on the same game object when destroying a ScriptBehaviour");
        return;
    }
    m_Destroying = true;
    if (!GetInstance() || !m_AwakeCalled)
        return;
    if (GetScriptClassKind() == ScriptableObjectClass)
    {
        const ScriptingMethod onDisable = GetMethod(Slot(ScriptMethodSlot::OnDisable));
        if (!onDisable.IsNull())
            CallMethodNoArgs(onDisable);
        const ScriptingMethod onDisableInternal = GetMethod(Slot(ScriptMethodSlot::OnDisableInternal));
        if (!onDisableInternal.IsNull() && IsInstanceAlive())
            CallMethodNoArgs(onDisableInternal);
    }
    const ScriptingMethod onDestroy = GetMethod(Slot(ScriptMethodSlot::OnDestroy));
    if (!onDestroy.IsNull() && IsInstanceAlive())
        CallMethodNoArgs(onDestroy);
}

void ScriptBehaviour::Deactivate(int32_t deactivateMode)
{
    StopAllCoroutines();
    Super::Deactivate(deactivateMode);
}

bool ScriptBehaviour::WillUnloadScriptableObject()
{
    if (!GetInstance() || !m_Cache)
        return true;
    const ScriptingMethod onDisable = GetMethod(Slot(ScriptMethodSlot::OnDisable));
    if (!onDisable.IsNull())
        CallMethodNoArgs(onDisable);
    const ScriptingMethod onDisableInternal = GetMethod(Slot(ScriptMethodSlot::OnDisableInternal));
    if (!onDisableInternal.IsNull() && IsInstanceAlive())
        CallMethodNoArgs(onDisableInternal);
    return IsInstanceAlive();
}
