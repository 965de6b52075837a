#pragma once
// TemporaryRenderTexturePool: hands out render textures for a few moments
// (image filters, shadow and depth passes), takes them back, reuses a
// returned one for the next request with equal parameters and destroys those
// nobody asked for during the last frames. Textures are kept by instance ID,
// so one destroyed elsewhere simply stops matching. One pool for the engine.
//
// Thread: main thread only.

#include "Runtime/Core/Memory/MemoryPool.h"

#include <cstdint>
#include <vector>

class RenderTexture;

class TemporaryRenderTexturePool
{
public:
    // Bits of Get's flags.
    enum
    {
        kFlagCubemap = 1,
        kFlagDiscardOnReuse = 2,
        kFlagDepthSurfaceHint = 4,
    };
    // Read/write modes: follow the project's colour space, linear, sRGB.
    enum
    {
        kReadWriteDefault = 0,
        kReadWriteLinear = 1,
        kReadWriteSRGB = 2,
    };

    TemporaryRenderTexturePool();
    // Destroys every texture the pool still knows.
    ~TemporaryRenderTexturePool();
    TemporaryRenderTexturePool(const TemporaryRenderTexturePool&) = delete;
    TemporaryRenderTexturePool& operator=(const TemporaryRenderTexturePool&) = delete;

    // A texture of these parameters, reused or new (made without surfaces).
    // width or height below 1: the current camera's pixel size divided by -n
    // for a value -n, else its full size. Null for a cube map that is not
    // square and a power of two (or sized from the camera), anti-aliasing
    // other than 1, 2, 4, 8, or a camera size without a camera.
    RenderTexture* Get(int width, int height, int depthFormat, int colorFormat, uint32_t flags, int readWrite,
                       int antiAliasing);
    // Gives a texture back; null is ignored, a texture not handed out by the
    // pool is logged and left alone.
    void Release(RenderTexture* texture);
    // Advances the frame counter and destroys free textures older than
    // maximumAge frames.
    void GarbageCollect(int maximumAge);
    // Destroys every texture, taken or free.
    void ReleaseAll();

    int GetFrameCounter() const { return m_FrameCounter; }
    int GetCreatedCount() const { return m_CreatedCount; }
    size_t GetFreeCount() const;
    size_t GetTakenCount() const { return m_Taken.size(); }

private:
    struct FreeEntry
    {
        FreeEntry* next;
        FreeEntry* previous;
        int32_t frameStamp;
        int32_t instanceID;
    };

    void RemoveEntry(FreeEntry* entry);
    void Take(int32_t instanceID);
    bool Untake(int32_t instanceID);

    MemoryPool m_EntryPool;
    FreeEntry* m_FreeFirst = nullptr;
    FreeEntry* m_FreeLast = nullptr;
    std::vector<int32_t> m_Taken; // sorted
    int32_t m_CreatedCount = 0;
    int32_t m_FrameCounter = 0;
};

// The engine's pool; null before start-up and after shutdown.
TemporaryRenderTexturePool* GetTemporaryRenderTexturePool();
// Start-up and shutdown (shutdown releases every texture first).
void CreateTemporaryRenderTexturePool();
void DestroyTemporaryRenderTexturePool();
