#include "Runtime/Scripting/ScriptGUIBehaviour.h"

#include "Runtime/Scripting/ScriptAssetCache.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/IMGUI/IMGUIManager.h"
#include "Runtime/Objects/CallbackArray6.h"
#include "Runtime/Objects/StartupCallbackArrays.h"

#include <cstring>
#include <initializer_list>

bool EndManagedGUIFromException(ScriptingExceptionPtr exception)
{
    const ScriptingManager* manager = GetScriptingManager();
    const ScriptingMethod method =
        manager ? manager->GetCommonClasses().guiUtility_EndGUIFromException : ScriptingMethod();
    if (!method)
        return false;
    ScriptingInvocation invocation(method);
    invocation.AddObject(exception);
    return invocation.InvokeReturningBool();
}

GUIPassExceptions::GUIPassExceptions() : m_HandOn(AreScriptExceptionsHandedOnAsUnhandled())
{
    SetScriptExceptionsHandedOnAsUnhandled(false);
}

GUIPassExceptions::~GUIPassExceptions()
{
    if (!m_Restored)
        SetScriptExceptionsHandedOnAsUnhandled(m_HandOn);
}

bool GUIPassExceptions::Report(ScriptingExceptionPtr exception, int32_t contextInstanceID)
{
    SetScriptExceptionsHandedOnAsUnhandled(m_HandOn);
    m_Restored = true;
    if (!exception)
        return false;
    if (!EndManagedGUIFromException(exception))
    {
        if (m_HandOn)
            ScriptingUnhandledExceptionNotification(exception);
        LogScriptingException(exception, contextInstanceID, nullptr);
    }
    return true;
}

ScriptBehaviour* ScriptGUIBehaviour::Resolve() const
{
    return dynamic_cast<ScriptBehaviour*>(Object::FindByInstanceID(m_InstanceID));
}

bool ScriptGUIBehaviour::UsesGUILayout() const
{
    const ScriptBehaviour* behaviour = Resolve();
    return !behaviour || behaviour->GetUseGUILayout();
}

namespace
{
const CommonScriptingClasses* CommonClasses()
{
    const ScriptingManager* manager = GetScriptingManager();
    return manager ? &manager->GetCommonClasses() : nullptr;
}

// Runs a static GUI entry point; its exception (if any) into *exception.
void InvokeGUIEntry(ScriptingMethod method, std::initializer_list<int32_t> arguments, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(method);
    invocation.logException = false;
    for (const int32_t argument : arguments)
        invocation.AddInt(argument);
    invocation.InvokeCatching(exception);
}
} // namespace

bool ScriptGUIBehaviour::InvokeOnGUI()
{
    ScriptBehaviour* behaviour = Resolve();
    if (!behaviour || !behaviour->IsInstanceAlive())
        return true;
    // Start precedes the first GUI pass, also of a behaviour made by the
    // dispatch itself (the authorization dialog) before any frame ran.
    if (!behaviour->IsStarted())
    {
        behaviour->CallPendingStart();
        behaviour = Resolve();
        if (!behaviour || !behaviour->IsInstanceAlive())
            return true;
    }
    const ScriptingMethod method = behaviour->GetMethod(static_cast<int32_t>(ScriptMethodSlot::OnGUI));
    if (!method)
        return true;
    // The managed pass frame, when the engine's managed GUI has it: the skin
    // and the GUI's per-pass state are set up before the handler and the
    // layout and temporaries are finished after it.
    const CommonScriptingClasses* common = CommonClasses();
    const ScriptingMethod begin = common ? common->guiUtility_BeginGUI : ScriptingMethod();
    const ScriptingMethod end = common ? common->guiUtility_EndGUI : ScriptingMethod();
    const int32_t layoutType = behaviour->GetUseGUILayout() ? 1 : 0;
    GUIPassExceptions exceptions;
    ScriptingExceptionPtr exception = nullptr;
    if (begin)
        InvokeGUIEntry(begin, {kGUISkinMode, m_InstanceID, layoutType}, &exception);
    if (!exception)
    {
        behaviour = Resolve();
        if (behaviour && behaviour->IsInstanceAlive())
            behaviour->CallMethod(method, nullptr, &exception);
    }
    // The layout driver may fail in EndGUI: reported as any GUI exception.
    if (!exception && end && Resolve())
        InvokeGUIEntry(end, {layoutType}, &exception);
    return !exceptions.Report(exception, m_InstanceID);
}

namespace
{
void CollectScriptGUIBehaviours(std::vector<int32_t>& instanceIDs)
{
    BehaviourList& scripts = ScriptBehaviour::GetGUIBehaviours();
    for (BehaviourListNode* node = scripts.First(); node != scripts.End(); node = node->next)
        instanceIDs.push_back(node->owner->GetInstanceID());
}

std::unique_ptr<IMGUIBehaviour> MakeScriptGUIBehaviour(int32_t instanceID)
{
    return std::make_unique<ScriptGUIBehaviour>(instanceID);
}

// Runs an argument-less entry point of the common table, logging its
// exception; nothing when the managed GUI does not have it.
void InvokeGUIEntryLogged(ScriptingMethod CommonScriptingClasses::*entry)
{
    const CommonScriptingClasses* common = CommonClasses();
    if (!common || !(common->*entry))
        return;
    ScriptingExceptionPtr exception = nullptr;
    InvokeGUIEntry(common->*entry, {}, &exception);
    if (exception)
        LogScriptingException(exception, 0, nullptr);
}

// Before each event: the scripts' Event.current becomes the master event,
// into which the manager then copies the event.
void MakeMasterEventCurrent() { InvokeGUIEntryLogged(&CommonScriptingClasses::event_Internal_MakeMasterEventCurrent); }

// After each level load that replaces the scene: the layout states of GUI
// owners destroyed with the old scene are dropped, else every load would
// keep the trees of its behaviours for the rest of the run.
void ForgetDestroyedGUIOwners()
{
    InvokeGUIEntryLogged(&CommonScriptingClasses::guiLayoutUtility_ForgetDestroyedOwners);
}
} // namespace

void InstallScriptGUIBehaviours()
{
    IMGUIScriptBehaviours table;
    table.makeMasterEventCurrent = &MakeMasterEventCurrent;
    table.collect = &CollectScriptGUIBehaviours;
    table.makeAdapter = &MakeScriptGUIBehaviour;
    SetIMGUIScriptBehaviours(&table);
    CallbackArray6& levelLoaded = GetStartupCallbackArray()[kLevelLoadedCallbacks];
    levelLoaded.Unregister(&ForgetDestroyedGUIOwners);
    levelLoaded.Register(&ForgetDestroyedGUIOwners);
}

void RemoveScriptGUIBehaviours()
{
    GetStartupCallbackArray()[kLevelLoadedCallbacks].Unregister(&ForgetDestroyedGUIOwners);
    SetIMGUIScriptBehaviours(nullptr);
}
