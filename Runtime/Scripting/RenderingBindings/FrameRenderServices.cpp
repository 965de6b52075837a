/*
 * Connects the player loop, the rendering code and the scripts by filling service tables with
 * lambdas and function pointers. The rendering and player tables are read, changed and written
 * back, which keeps entries set earlier; the filter hooks start from a new table. A script's image
 * filter is stored in the render loop of the camera beside it and runs through
 * RunScriptFilterStep. The scene and render manager are looked up at each call, and a call without
 * them does nothing.
 */
#include "Runtime/Scripting/RenderingBindings/FrameRenderServices.h"

#include "Runtime/Rendering/RenderLoops/ImageFilters.h"
#include "Runtime/Rendering/RenderLoops/RenderLoop.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Rendering/RenderingServices.h"

#include "Runtime/Textures/RenderTexture.h"

#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptImageFilterHooks.h"

#include "Runtime/Objects/GameObject.h"

#include "Runtime/Managers/PlayerServices.h"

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
    // Moves the nodes into a local list, so the loop ends even if scripts keep adding behaviours
    // to the shared one.
    pending.AppendAll(list);
    while (BehaviourListNode* node = pending.Front())
    {
        // Moved back before the call, because the script may remove or destroy its own behaviour
        // and the node must not be touched afterwards. With A, B and C, if A's call removes B, C
        // runs next and the list ends as A, C.
        list.PushBack(*node);
        static_cast<ScriptBehaviour*>(node->owner)->CallOnRenderObject();
    }
}

void RunScriptFilterStep(Object* component, RenderTexture* source, RenderTexture* destination)
{
    RunScriptImageFilter(component, source, destination);
}

// The camera on the behaviour's game object (exact class), or null.
Camera* CameraBesideBehaviour(Object& behaviour)
{
    auto* component = dynamic_cast<Kelto::Component*>(&behaviour);
    Kelto::GameObject* gameObject = component ? component->GetGameObjectPtr() : nullptr;
    return gameObject ? static_cast<Camera*>(gameObject->QueryComponentExactClass(Camera::kClassID)) : nullptr;
}
} // namespace

void InstallFrameRenderServices()
{
    ScriptImageFilterHooks filters;
    // A behaviour with no camera beside it is skipped silently.
    filters.addImageFilter = [](Object& behaviour, bool transformsToLDR, bool afterOpaque) {
        if (Camera* camera = CameraBesideBehaviour(behaviour))
            GetCameraRenderLoop(*camera).imageFilters.AddImageFilter(
                {&behaviour, &RunScriptFilterStep, transformsToLDR, afterOpaque});
    };
    filters.removeImageFilter = [](Object& behaviour) {
        // Passes the same behaviour and function address as the add; the two flags are not needed
        // here.
        if (Camera* camera = CameraBesideBehaviour(behaviour))
            GetCameraRenderLoop(*camera).imageFilters.RemoveImageFilter({&behaviour, &RunScriptFilterStep});
    };
    SetScriptImageFilterHooks(filters);
    RenderingServices rendering = GetRenderingServices();
    // The cast is there because the render loop lookup takes a non-const camera; only a query
    // follows.
    rendering.cameraHasImageFilters = [](const Camera& camera) {
        return GetCameraRenderLoop(const_cast<Camera&>(camera)).imageFilters.HasFilters();
    };
    SetRenderingServices(rendering);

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
            // Texture cameras go first, so a screen camera that samples their textures sees this
            // frame's image.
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
