// Script components as image filters: attached while enabled, called by the
// camera's filter chain.
#include "Runtime/Scripting/ScriptBehaviour.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptAssetCache.h"
#include "Runtime/Scripting/ScriptImageFilterHooks.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
// Shared by all script behaviours. Each hook is tested before its call, so an unset one turns
// attaching or detaching into a no-op.
ScriptImageFilterHooks s_ScriptImageFilterHooks;

bool ImageFilterMethodHasAttribute(ScriptingMethod method, ScriptingClass* klass)
{
    // A missing attribute class counts as the attribute being absent.
    return klass && ScriptingMethodHasAttribute(method, klass);
}
} // namespace

const ScriptImageFilterHooks& GetScriptImageFilterHooks() { return s_ScriptImageFilterHooks; }
void SetScriptImageFilterHooks(const ScriptImageFilterHooks& hooks) { s_ScriptImageFilterHooks = hooks; }

void ScriptBehaviour::AttachImageFilter()
{
    const ScriptingMethod method = GetMethod(static_cast<int32_t>(ScriptMethodSlot::OnRenderImage));
    if (method.IsNull() || !s_ScriptImageFilterHooks.addImageFilter)
        return;
    const ScriptingManager* manager = GetScriptingManager();
    // Without a scripting manager both classes are null, so the filter is still added, with both
    // flags false.
    ScriptingClass* toLDR = manager ? manager->GetCommonClasses().imageEffectTransformsToLDR : nullptr;
    ScriptingClass* opaque = manager ? manager->GetCommonClasses().imageEffectOpaque : nullptr;
    s_ScriptImageFilterHooks.addImageFilter(*this, ImageFilterMethodHasAttribute(method, toLDR),
                                            ImageFilterMethodHasAttribute(method, opaque));
}

void ScriptBehaviour::DetachImageFilter()
{
    // The same method test as in AttachImageFilter. RemoveFromManager calls this even when
    // AddToManager returned before attaching, so the remove hook has to accept a behaviour that
    // was not added.
    if (!GetMethod(static_cast<int32_t>(ScriptMethodSlot::OnRenderImage)).IsNull() &&
        s_ScriptImageFilterHooks.removeImageFilter)
        s_ScriptImageFilterHooks.removeImageFilter(*this);
}

void ScriptBehaviour::RenderImageFilter(Object* source, Object* destination)
{
    ScriptingObjectPtr instance = GetInstance();
    if (!instance)
        return;
    // A camera may render before the first update or the queued start, so the start methods run
    // here first. A false answer means that they ended the instance, and this object must not be
    // touched again.
    if (!IsStarted() && !RunPendingStart())
        return;
    if (!IsInstanceAlive())
        return;
    const ScriptingMethod method = GetMethod(static_cast<int32_t>(ScriptMethodSlot::OnRenderImage));
    if (method.IsNull())
        return;
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = GetInstanceID();
    // A null source or destination is still added as a null argument, so the script method
    // receives two arguments in the same positions.
    invocation.AddObject(source ? GetOrCreateScriptingWrapper(source) : nullptr);
    invocation.AddObject(destination ? GetOrCreateScriptingWrapper(destination) : nullptr);
    invocation.Invoke();
}

void RunScriptImageFilter(Object* behaviour, Object* source, Object* destination)
{
    // The cast yields null for a null object or one that is no script behaviour, and the call is
    // then dropped.
    if (auto* script = dynamic_cast<ScriptBehaviour*>(behaviour))
        script->RenderImageFilter(source, destination);
}
