#pragma once
// RenderManager: the one object that knows which cameras exist and in which
// order they render. Enabled cameras sit in two lists ascending by depth:
// cameras drawing to the screen and cameras drawing into a render texture
// (decided by the target texture when the camera is added). Changes that
// arrive while a list renders wait in pending lists until that render call
// ends. It also holds the current camera, the window rectangle and the
// current pixel viewport, the render-queue-ordered renderables and the hook
// that calls the scripts' "OnRenderObject".
//
// One instance, made by InitializeRenderManager and destroyed by
// CleanupRenderManager (GraphicsSettings' class hooks). Main thread only.

#include "Runtime/Core/Geometry/RectInt.h"
#include "Runtime/Core/Math/Rectf.h"

#include "Runtime/Objects/PPtr.h"

#include <cstdint>
#include <map>
#include <vector>

class Camera;
class Matrix4x4f;
class Renderable;

class RenderManager
{
public:
    using CameraList = std::vector<PPtr<Camera>>;
    using Renderables = std::multimap<int, Renderable*>;

    RenderManager();
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Inside a render call the change waits (see class comment). Adding puts
    // the camera behind every listed camera of a depth not greater than its
    // own; removing a current camera makes the first screen camera current.
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    // Texture cameras, then (a separate call) screen cameras: cull and render
    // every listed camera that is enabled (and still so after its culling).
    void RenderOffscreenCameras();
    void RenderCameras();
    // Applies the pending removals, then the pending additions.
    void AddRemoveCamerasDelayed();

    // The window rectangle in pixels; screen cameras follow its aspect.
    void SetWindowRect(const Rectf& rect);
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    const RectInt& GetCurrentViewport() const { return m_CurrentViewport; }
    void SetCurrentViewport(const RectInt& viewport) { m_CurrentViewport = viewport; }

    // The camera being rendered, else the last one rendered; null when none
    // (or when it is gone).
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);

    // The same renderable may be added at several queues; removing drops
    // every entry of it. Not owned.
    void AddRenderable(int queue, Renderable* renderable);
    void RemoveRenderable(Renderable* renderable);
    const Renderables& GetRenderables() const { return m_Renderables; }

    // Every behaviour with "OnRenderObject" gets the call (after a camera
    // has rendered); without an installed invoker nothing happens.
    void InvokeOnRenderObject();
    using RenderObjectInvoker = void (*)();
    static void SetRenderObjectInvoker(RenderObjectInvoker invoker);

    const CameraList& GetScreenCameras() const { return m_ScreenCameras; }
    const CameraList& GetTextureCameras() const { return m_TextureCameras; }
    bool IsInsideRender() const { return m_InsideRender; }

private:
    void RenderCameraList(CameraList& cameras, bool screen);
    void NotifyScreenCamerasOfWindowChange();

    PPtr<Camera> m_CurrentCamera;
    CameraList m_ScreenCameras;
    CameraList m_TextureCameras;
    CameraList m_PendingAdditions;
    CameraList m_PendingRemovals;
    bool m_InsideRender = false;
    Rectf m_WindowRect{0, 0, 128, 128};
    RectInt m_CurrentViewport{0, 0, 128, 128};
    Renderables m_Renderables;
};

// Null before InitializeRenderManager and after CleanupRenderManager.
RenderManager* GetRenderManagerPtr();
RenderManager& GetRenderManager();
// Initialize also fills the rendering services' camera-list and
// current-camera entries (InstallRenderManagerServices).
void InitializeRenderManager();
void CleanupRenderManager();
void InstallRenderManagerServices();
// Render-texture entries of the rendering and texture services (sizes by
// instance ID, the back buffer's viewport, the current camera's pixel size);
// run by InstallRenderManagerServices.
void InstallRenderTargetServices();

// Finishes the particle systems' pending update, then brings every renderer
// of the update list into the scene (before culling; once per frame and in
// stand-alone renders).
void UpdateAllRenderers();
// Hook for the particle systems' pending update (null: none).
void SetFinishParticleUpdateHook(void (*hook)());
