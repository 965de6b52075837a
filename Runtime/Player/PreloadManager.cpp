#include "Runtime/Player/PreloadManager.h"

#include "Runtime/Serialization/PreloadQueue.h"

#include "Runtime/Core/Memory/Memory.h"

namespace
{
PreloadQueue* s_PreloadManager = nullptr;
} // namespace

PreloadQueue* GetPreloadManager() { return s_PreloadManager; }

void CreatePreloadManager()
{
    if (!s_PreloadManager)
        s_PreloadManager = KELTO_NEW(PreloadQueue, kMemManager)();
}

void DestroyPreloadManager()
{
    PreloadQueue* queue = s_PreloadManager;
    s_PreloadManager = nullptr;
    if (queue)
        KELTO_DELETE(queue, kMemManager);
}
