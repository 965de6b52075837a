#pragma once
// Render surfaces: the colour or depth storage a device draws into. Each back
// end's surface record starts with (or embeds) RenderSurfaceBase; callers hold
// RenderSurfaceHandles and never look inside.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>

// Creation flags of CreateRenderColorSurface / CreateRenderDepthSurface.
enum SurfaceCreateFlags : uint32_t
{
    kSurfaceCreateMipmap = 1 << 1,
    kSurfaceCreateSRGB = 1 << 2,
    kSurfaceCreateShadowmap = 1 << 3,
    kSurfaceCreateDepthHint = 1 << 5,
    kSurfaceCreateNeverUsed = 1 << 6, // no GPU storage: a placeholder
    kSurfaceCreateAutoGenMips = 1 << 7,
};

// The part every back end's surface record shares.
struct RenderSurfaceBase
{
    TextureID textureID;        // 0 for renderbuffers and display surfaces
    int32_t width = 0;
    int32_t height = 0;
    int32_t samples = 1;        // at least 1
    uint32_t flags = 0;         // SurfaceCreateFlags
    uint8_t loadAction = 0;     // pass hints (Metal); GLES keeps them 0
    uint8_t storeAction = 0;
    bool isColor = false;
    bool isBackBuffer = false;  // owned by the display: never destroyed or copied into
    bool discardPending = false;
    bool clearOnBind = false;
};

// Pointer to a back end's surface record; null means none.
struct RenderSurfaceHandle
{
    RenderSurfaceBase* object = nullptr;

    RenderSurfaceHandle() = default;
    RenderSurfaceHandle(RenderSurfaceBase* o) : object(o) {}

    bool IsValid() const { return object != nullptr; }
    void Reset() { object = nullptr; }
    bool operator==(const RenderSurfaceHandle& o) const { return object == o.object; }
    bool operator!=(const RenderSurfaceHandle& o) const { return object != o.object; }
};
