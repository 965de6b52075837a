#include "Runtime/Rendering/RenderLoops/FrameRenderServices.h"

#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RendererScene.h"

#include "Runtime/Scripting/ScriptBehaviour.h"

#include "Runtime/Player/PlayerServices.h"

namespace
{
// A behaviour that leaves the list before its turn is not called, one that
// joins during the pass waits for the next, and the list keeps its order.
void InvokeRenderObjectBehaviours()
{
    BehaviourList& list = ScriptBehaviour::GetRenderObjectBehaviours();
    if (list.IsEmpty())
        return;
    BehaviourList pending;
    pending.AppendAll(list);
    while (BehaviourListNode* node = pending.Front())
    {
        list.PushBack(*node);
        static_cast<ScriptBehaviour*>(node->owner)->CallOnRenderObject();
    }
}
} // namespace

void InstallFrameRenderServices()
{
    PlayerServices services = GetPlayerServices();
    services.beginRendererVisibilityFrame = [] {
        if (RendererScene* scene = GetRendererScenePtr())
            scene->EndFrameVisibility();
    };
    services.refreshDirtyRenderers = &UpdateAllRenderers;
    services.updateAllRenderers = &UpdateAllRenderers;
    services.renderCameras = [] {
        if (RenderManager* manager = GetRenderManagerPtr())
        {
            manager->RenderOffscreenCameras();
            manager->RenderCameras();
        }
    };
    services.clearFrameIntermediateRenderers = [] {
        if (RendererScene* scene = GetRendererScenePtr())
            scene->ClearGlobalIntermediateRenderers();
    };
    SetPlayerServices(services);
    RenderManager::SetRenderObjectInvoker(&InvokeRenderObjectBehaviours);
}
