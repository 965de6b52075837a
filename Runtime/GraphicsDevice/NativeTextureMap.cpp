#include "Runtime/GraphicsDevice/NativeTextureMap.h"

#include "Runtime/Core/Threads/Mutex.h"

#include <unordered_map>

namespace
{
struct NativeTextureMap
{
    Mutex mutex;
    std::unordered_map<uint32_t, NativeTextureHandle> handles;
};

// Built on first use and never destroyed: textures may be looked up from
// static destructors and other threads until the process ends.
NativeTextureMap& GetMap()
{
    static NativeTextureMap* s_Map = new NativeTextureMap();
    return *s_Map;
}
} // namespace

void InitNativeTextureMap()
{
    GetMap();
}

void SetNativeTexture(TextureID id, NativeTextureHandle handle)
{
    NativeTextureMap& map = GetMap();
    Mutex_AutoLock lock(map.mutex);
    map.handles[id.m_ID] = handle;
}

NativeTextureHandle FindNativeTexture(TextureID id)
{
    NativeTextureMap& map = GetMap();
    Mutex_AutoLock lock(map.mutex);
    const auto found = map.handles.find(id.m_ID);
    return found == map.handles.end() ? 0 : found->second;
}

bool RemoveNativeTexture(TextureID id)
{
    NativeTextureMap& map = GetMap();
    Mutex_AutoLock lock(map.mutex);
    return map.handles.erase(id.m_ID) != 0;
}

size_t GetNativeTextureCount()
{
    NativeTextureMap& map = GetMap();
    Mutex_AutoLock lock(map.mutex);
    return map.handles.size();
}
