// The render manager's per-frame camera loops: texture cameras, then (a
// separate call) screen cameras, each culled and rendered while enabled.
#include "Runtime/Rendering/RenderManager.h"

#include "Runtime/Rendering/RenderLoops/CameraRender.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CullResults.h"
#include "Runtime/Rendering/RendererScene.h"

namespace
{
void CullAndRender(Camera& camera)
{
    CullResults results;
    if (camera.GetEnabled())
        camera.StandardCull(results);
    // A script may disable the camera during its own culling.
    if (camera.GetEnabled())
        camera.Render(results, kRenderFlagSetTargets);
}
} // namespace

void RenderManager::RenderOffscreenCameras()
{
    m_InsideRender = true;
    const RectInt savedViewport = m_CurrentViewport;
    for (size_t i = 0; i < m_TextureCameras.size(); ++i)
    {
        Camera* camera = m_TextureCameras[i].Dereference();
        m_CurrentCamera = camera;
        if (camera)
            CullAndRender(*camera);
    }
    m_CurrentViewport = savedViewport;
    m_InsideRender = false;
    AddRemoveCamerasDelayed();
}

void RenderManager::RenderCameras()
{
    m_InsideRender = true;
    RendererScene* scene = GetRendererScenePtr();
    for (size_t i = 0; i < m_ScreenCameras.size(); ++i)
    {
        Camera* camera = m_ScreenCameras[i].Dereference();
        if (scene)
            scene->RebuildOcclusionIfPending();
        m_CurrentCamera = camera;
        if (camera)
            CullAndRender(*camera);
        if (scene)
            scene->ApplyPendingRemovals();
    }
    m_InsideRender = false;
    AddRemoveCamerasDelayed();
}
