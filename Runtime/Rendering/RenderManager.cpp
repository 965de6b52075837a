/*
 * Holds the single manager instance and its work outside the camera lists: renderables by queue,
 * the window rectangle and two optional hooks. The hooks are file-level pointers, not members, so
 * they can be set before the instance exists and outlast its deletion. An unset hook is skipped.
 */
#include "Runtime/Rendering/RenderManager.h"

#include "Runtime/Rendering/Renderer.h"

#include <algorithm>

namespace
{
RenderManager* s_RenderManager = nullptr;
RenderManager::RenderObjectInvoker s_RenderObjectInvoker = nullptr;
void (*s_FinishParticleUpdate)() = nullptr;
} // namespace

RenderManager::RenderManager() = default;

RenderManager::~RenderManager() = default;

void RenderManager::AddRenderable(int queue, Renderable* renderable)
{
    // multimap::insert keeps equal keys in insertion order.
    m_Renderables.insert({queue, renderable});
}

void RenderManager::RemoveRenderable(Renderable* renderable)
{
    // The map is keyed by queue, so finding a renderable means visiting all entries; erase hands
    // back the next valid iterator.
    for (auto it = m_Renderables.begin(); it != m_Renderables.end();)
        it = it->second == renderable ? m_Renderables.erase(it) : std::next(it);
}

void RenderManager::InvokeOnRenderObject()
{
    if (s_RenderObjectInvoker)
        s_RenderObjectInvoker();
}

void RenderManager::SetRenderObjectInvoker(RenderObjectInvoker invoker) { s_RenderObjectInvoker = invoker; }

RenderManager* GetRenderManagerPtr() { return s_RenderManager; }

RenderManager& GetRenderManager() { return *s_RenderManager; }

void InitializeRenderManager()
{
    if (!s_RenderManager)
        s_RenderManager = new RenderManager();
    // Runs on repeated calls too, although the instance is made only once.
    InstallRenderManagerServices();
}

void CleanupRenderManager()
{
    delete s_RenderManager;
    s_RenderManager = nullptr;
}

void SetFinishParticleUpdateHook(void (*hook)()) { s_FinishParticleUpdate = hook; }

void UpdateAllRenderers()
{
    if (s_FinishParticleUpdate)
        s_FinishParticleUpdate();
    Renderer::ProcessUpdateQueue();
}

void RenderManager::SetWindowRect(const Rectf& rect)
{
    // Stored first, so cameras that ask for the window rectangle while resetting their aspect get
    // the new one.
    m_WindowRect = rect;
    NotifyScreenCamerasOfWindowChange();
}
