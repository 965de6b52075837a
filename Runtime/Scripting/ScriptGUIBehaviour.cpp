#include "Runtime/Scripting/ScriptGUIBehaviour.h"

#include "Runtime/Scripting/ScriptAssetCache.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/IMGUI/IMGUIManager.h"

#include <cstring>

namespace
{
// "KeltoEngine.GUIUtility::EndGUIFromException" in the engine's managed
// assembly; null while the managed GUI is absent.
ScriptingMethod FindEndGUIFromException()
{
    const ScriptingManager* manager = GetScriptingManager();
    if (!manager)
        return ScriptingMethod();
    for (ScriptingImage* image : manager->GetScriptingImages())
    {
        if (!image || std::strcmp(GetScriptingImageName(image), "KeltoEngine.dll") != 0)
            continue;
        if (ScriptingClass* klass = ScriptingClassFromName(image, "KeltoEngine", "GUIUtility"))
            return FindScriptingMethod(klass, "EndGUIFromException", 1);
    }
    return ScriptingMethod();
}

// The managed side ends the GUI call; its answer tells whether it handled
// the exception itself.
bool EndGUIFromException(ScriptingExceptionPtr exception)
{
    const ScriptingMethod method = FindEndGUIFromException();
    if (!method)
        return false;
    ScriptingInvocation invocation(method);
    invocation.AddObject(exception);
    return invocation.InvokeReturningBool();
}
} // namespace

ScriptBehaviour* ScriptGUIBehaviour::Resolve() const
{
    return dynamic_cast<ScriptBehaviour*>(Object::FindByInstanceID(m_InstanceID));
}

bool ScriptGUIBehaviour::UsesGUILayout() const
{
    const ScriptBehaviour* behaviour = Resolve();
    return !behaviour || behaviour->GetUseGUILayout();
}

bool ScriptGUIBehaviour::InvokeOnGUI()
{
    ScriptBehaviour* behaviour = Resolve();
    if (!behaviour || !behaviour->IsInstanceAlive())
        return true;
    const ScriptingMethod method = behaviour->GetMethod(static_cast<int32_t>(ScriptMethodSlot::OnGUI));
    if (!method)
        return true;
    ScriptingExceptionPtr exception = nullptr;
    behaviour->CallMethod(method, nullptr, &exception);
    if (!exception)
        return true;
    if (!EndGUIFromException(exception))
        LogScriptingException(exception, m_InstanceID, nullptr);
    return false;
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
} // namespace

void InstallScriptGUIBehaviours()
{
    IMGUIScriptBehaviours table;
    table.collect = &CollectScriptGUIBehaviours;
    table.makeAdapter = &MakeScriptGUIBehaviour;
    SetIMGUIScriptBehaviours(&table);
}

void RemoveScriptGUIBehaviours() { SetIMGUIScriptBehaviours(nullptr); }
