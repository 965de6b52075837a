// The render manager's camera lists: adding, removing and the changes that
// wait for the end of a render call.
#include "Runtime/Rendering/RenderManager.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/RenderingServices.h"

#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureServices.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/GraphicsDevice/GfxDeviceServices.h"

#include <algorithm>

namespace
{
// Drops the entries with this ID and keeps the order of the rest. Comparing IDs needs no live
// camera, so entries that no longer resolve can be erased too.
void EraseCamera(RenderManager::CameraList& list, int32_t id)
{
    list.erase(std::remove_if(list.begin(), list.end(), [id](const PPtr<Camera>& c) { return c.GetInstanceID() == id; }),
               list.end());
}

// A target ID alone is not enough: if the size service is not installed or can't find the texture,
// the camera counts as a screen camera.
bool RendersIntoTexture(const Camera& camera)
{
    const int32_t texture = camera.GetTargetTexture().instanceID;
    if (texture == 0)
        return false;
    const RenderingServices& services = GetRenderingServices();
    int32_t width = 0, height = 0;
    return services.getRenderTextureSize && services.getRenderTextureSize(texture, &width, &height);
}
} // namespace

void RenderManager::AddCamera(Camera* camera)
{
    if (!camera)
        return;
    const int32_t id = camera->GetInstanceID();
    if (m_InsideRender)
    {
        // The latest request wins. Adding cancels a waiting removal and RemoveCamera cancels a
        // waiting addition, so a camera is never in both pending lists.
        EraseCamera(m_PendingRemovals, id);
        if (std::none_of(m_PendingAdditions.begin(), m_PendingAdditions.end(),
                         [id](const PPtr<Camera>& c) { return c.GetInstanceID() == id; }))
            m_PendingAdditions.push_back(PPtr<Camera>(id));
        return;
    }
    // Taking the camera out of every list first makes a repeated add a move: it can't be listed
    // twice, and a changed depth or target takes effect.
    EraseCamera(m_PendingAdditions, id);
    EraseCamera(m_PendingRemovals, id);
    EraseCamera(m_ScreenCameras, id);
    EraseCamera(m_TextureCameras, id);
    CameraList& list = RendersIntoTexture(*camera) ? m_TextureCameras : m_ScreenCameras;
    const float depth = camera->GetDepth();
    auto it = list.begin();
    for (; it != list.end(); ++it)
    {
        // Stops at the first greater depth, so equal depths keep the order in which they were
        // added. Adding depth 1 to 0, 1, 1, 3 puts it just before the 3. References that don't
        // resolve are passed over.
        const Camera* listed = it->Dereference();
        if (listed && listed->GetDepth() > depth)
            break;
    }
    list.insert(it, PPtr<Camera>(id));
}

void RenderManager::RemoveCamera(Camera* camera)
{
    const int32_t id = camera ? camera->GetInstanceID() : 0;
    EraseCamera(m_PendingAdditions, id);
    EraseCamera(m_PendingRemovals, id);
    // During a render the camera lists stay as they are; the removal waits for
    // AddRemoveCamerasDelayed. A null camera has ID 0 and is not queued.
    if (m_InsideRender)
    {
        if (id != 0)
            m_PendingRemovals.push_back(PPtr<Camera>(id));
    }
    else
    {
        EraseCamera(m_ScreenCameras, id);
        EraseCamera(m_TextureCameras, id);
    }
    if (m_CurrentCamera.Dereference() == camera)
        m_CurrentCamera = m_ScreenCameras.empty() ? PPtr<Camera>() : m_ScreenCameras.front();
}

void RenderManager::AddRemoveCamerasDelayed()
{
    // The pending lists are swapped into locals because RemoveCamera and AddCamera edit the
    // members, which would break a loop over them. This must run with m_InsideRender false, or the
    // changes would just be queued again.
    CameraList removals;
    removals.swap(m_PendingRemovals);
    for (const PPtr<Camera>& camera : removals)
        RemoveCamera(camera.Dereference());
    CameraList additions;
    additions.swap(m_PendingAdditions);
    for (const PPtr<Camera>& camera : additions)
    {
        // A camera destroyed while its addition waited no longer resolves and is dropped.
        if (Camera* resolved = camera.Dereference())
            AddCamera(resolved);
    }
}

void RenderManager::NotifyScreenCamerasOfWindowChange()
{
    for (const PPtr<Camera>& reference : m_ScreenCameras)
    {
        Camera* camera = reference.Dereference();
        // An aspect that was set explicitly survives a window change.
        if (camera && camera->IsAspectImplicit())
            camera->ResetAspect();
    }
}

Camera* RenderManager::GetCurrentCamera() const { return m_CurrentCamera.Dereference(); }

void RenderManager::SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }

void InstallRenderManagerServices()
{
    // Works on a copy of the current table and writes it back, so entries filled in by others are
    // kept. The callbacks look the manager up on each call instead of capturing it, so after
    // CleanupRenderManager they do nothing or return a default.
    RenderingServices services = GetRenderingServices();
    services.addCamera = [](Camera& camera) {
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->AddCamera(&camera);
    };
    services.removeCamera = [](Camera& camera) {
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->RemoveCamera(&camera);
    };
    services.getWindowRect = [] {
        const RenderManager* manager = GetRenderManagerPtr();
        return manager ? manager->GetWindowRect() : Rectf(0, 0, 128, 128);
    };
    services.getCurrentCamera = []() -> Camera* {
        const RenderManager* manager = GetRenderManagerPtr();
        return manager ? manager->GetCurrentCamera() : nullptr;
    };
    services.setCurrentCamera = [](Camera* camera) {
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->SetCurrentCamera(camera);
    };
    SetRenderingServices(services);

    GfxDeviceServices device = GetGfxDeviceServices();
    device.setWindowRect = [](const RectInt& rect) {
        if (RenderManager* manager = GetRenderManagerPtr())
        {
            manager->SetCurrentViewport(rect);
            // Going through SetWindowRect also resets the implicit aspects of screen cameras.
            manager->SetWindowRect(Rectf(float(rect.x), float(rect.y), float(rect.width), float(rect.height)));
        }
    };
    device.clearWithQuad = &ClearWithShader;
    SetGfxDeviceServices(device);
    // Must follow SetRenderingServices above: it reads the table afresh, and writing the older
    // copy back after it would wipe out its entries.
    InstallRenderTargetServices();
}

void InstallRenderTargetServices()
{
    RenderingServices services = GetRenderingServices();
    services.getRenderTextureSize = [](int32_t instanceID, int32_t* width, int32_t* height) {
        // When the ID doesn't resolve, width and height are left untouched and only the false
        // result tells the caller.
        const RenderTexture* texture = PPtr<RenderTexture>(instanceID).Dereference();
        if (!texture)
            return false;
        *width = texture->GetWidth();
        *height = texture->GetHeight();
        return true;
    };
    services.getRenderTextureAntiAliasing = [](int32_t instanceID) {
        const RenderTexture* texture = PPtr<RenderTexture>(instanceID).Dereference();
        // An ID that doesn't resolve reports one sample.
        return texture ? texture->GetAntiAliasing() : 1;
    };
    SetRenderingServices(services);

    TextureServices textures = GetTextureServices();
    textures.applyWindowViewport = [] {
        const RectInt rect = RoundRectToPixels(GetRenderWindowRect());
        GetGfxDevice().SetViewport(rect.x, rect.y, rect.width, rect.height);
    };
    textures.getCurrentCameraPixelSize = [](int* width, int* height) {
        const RenderManager* manager = GetRenderManagerPtr();
        const Camera* camera = manager ? manager->GetCurrentCamera() : nullptr;
        // Without a current camera the sizes stay unset, so callers must check the result before
        // using them.
        if (!camera)
            return false;
        const RectInt rect = RoundRectToPixels(camera->GetScreenViewportRect());
        *width = rect.width;
        *height = rect.height;
        return true;
    };
    SetTextureServices(textures);
}
