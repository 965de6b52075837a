/*
 * Owns the player's single PreloadQueue and ties it to scripting and the player services through
 * four hooks. The static pointer has no lock, so creation, lookup and destruction must stay on one
 * thread.
 */
#include "Runtime/Player/PreloadManager.h"

#include "Runtime/Managers/PlayerServices.h"

#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"

#include "Runtime/Serialization/PreloadQueue.h"

#include "Runtime/Core/Memory/Memory.h"

namespace
{
PreloadQueue* s_PreloadManager = nullptr;

// The domain travels through the queue as a void pointer and is cast back in AttachPreloadThread.
void* CaptureScriptingDomain() { return GetScriptingDomain(); }

// The preload thread reads objects whose loading may touch managed objects.
void AttachPreloadThread(void* domain)
{
    if (domain)
        AttachScriptingThread(static_cast<ScriptingDomain*>(domain));
}

void DetachPreloadThread() { DetachScriptingThread(); }

void BeforeIntegration()
{
    const PlayerServices& services = GetPlayerServices();
    CallPlayerService(services.performQueuedTextureUploads);
    CallPlayerService(services.updateProceduralTextures);
}
} // namespace

PreloadQueue* GetPreloadManager() { return s_PreloadManager; }

void CreatePreloadManager()
{
    if (s_PreloadManager)
        return;
    s_PreloadManager = KELTO_NEW(PreloadQueue, kMemManager)();
    PreloadQueueHooks hooks;
    hooks.captureScriptingDomain = &CaptureScriptingDomain;
    hooks.attachThread = &AttachPreloadThread;
    hooks.detachThread = &DetachPreloadThread;
    hooks.beforeIntegration = &BeforeIntegration;
    // The hooks are in place before this function returns, so CreateLevelLoadOperation cannot
    // queue an operation ahead of them.
    s_PreloadManager->SetHooks(hooks);
}

void DestroyPreloadManager()
{
    PreloadQueue* queue = s_PreloadManager;
    // Cleared before the delete, so GetPreloadManager already answers null while the queue is
    // being destroyed.
    s_PreloadManager = nullptr;
    if (queue)
        KELTO_DELETE(queue, kMemManager);
}
