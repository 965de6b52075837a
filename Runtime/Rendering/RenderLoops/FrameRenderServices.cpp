#include "Runtime/Rendering/RenderLoops/FrameRenderServices.h"

#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RendererScene.h"

#include "Runtime/Player/PlayerServices.h"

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
}
