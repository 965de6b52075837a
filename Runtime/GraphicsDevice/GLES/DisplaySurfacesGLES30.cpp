#include "DisplaySurfacesGLES30.h"

#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES30.h"
#include "Runtime/GraphicsDevice/GLES/FramebufferCacheGLES30.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES30.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES30.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"
#include "Runtime/GraphicsDevice/DisplaySurfaceBackend.h"


namespace
{
GfxDeviceGLES30* s_DisplayDevice = nullptr;
DummyRenderSurfaceGLES30* s_DummyColour = nullptr;
DummyRenderSurfaceGLES30* s_DummyDepth = nullptr;

RenderSurfaceGLES30* DisplayHandleGLES30(RenderSurfaceHandle handle)
{
    return SurfaceGLES30(handle);
}

// What the shell's display-surface entries reach while the device lives.
const DisplaySurfaceBackend kDisplayBackendGLES30 = {
    [](RenderSurfaceHandle existing, unsigned texture, unsigned renderbuffer, int width, int height, bool rgba8,
       int samples, bool shellOwned) {
        return RenderSurfaceHandle(CreateDisplayColorSurfaceGLES30(DisplayHandleGLES30(existing), texture, renderbuffer, width,
                                                                   height, rgba8, samples, shellOwned));
    },
    [](RenderSurfaceHandle existing, unsigned texture, unsigned renderbuffer, int width, int height, bool depth24,
       int samples, bool shellOwned) {
        return RenderSurfaceHandle(CreateDisplayDepthSurfaceGLES30(DisplayHandleGLES30(existing), texture, renderbuffer, width,
                                                                   height, depth24, samples, shellOwned));
    },
    [](RenderSurfaceHandle surface) { DestroyDisplaySurfaceGLES30(DisplayHandleGLES30(surface)); },
    [](RenderSurfaceHandle surface) { DestroyDisplaySurfaceGLES30(DisplayHandleGLES30(surface)); },
    [](RenderSurfaceHandle colour, RenderSurfaceHandle depth, unsigned framebuffer) {
        SetDisplayFramebufferGLES30(DisplayHandleGLES30(colour), DisplayHandleGLES30(depth), framebuffer);
    },
    [](RenderSurfaceHandle colour, RenderSurfaceHandle depth) {
        MakeDisplaySurfacesCurrentGLES30(DisplayHandleGLES30(colour), DisplayHandleGLES30(depth));
    },
};

constexpr int kDisplayApiGLES30 = 3;

RenderSurfaceGLES30* CreateDisplaySurfaceGLES30Impl(RenderSurfaceGLES30* record, uint32_t internalFormat, uint32_t glTexture,
                                          uint32_t glRenderbuffer, int width, int height, int samples,
                                          bool isBackBuffer, bool isColor)
{
    if (!s_DisplayDevice)
        return nullptr;
    const TextureID texture = record ? record->textureID : s_DisplayDevice->CreateTextureID();
    SetNativeTexture(texture, glTexture);
    RenderSurfaceGLES30* surface = nullptr;
    if (glTexture != 0)
        surface = new RenderTexture2DGLES30(*s_DisplayDevice, texture, internalFormat, width, height, true);
    else
    {
        surface = new RenderBufferGLES30(internalFormat, width, height, samples, glRenderbuffer);
        surface->textureID = texture;
    }
    surface->isColor = isColor;
    surface->isBackBuffer = isBackBuffer;
    return surface;
}

RenderTargetSetGLES30 DisplayPairGLES30(RenderSurfaceGLES30* colour, RenderSurfaceGLES30* depth)
{
    RenderTargetSetGLES30 description;
    description.colourCount = 1;
    description.colour[0] = colour;
    description.depth = depth;
    return description;
}
} // namespace

void AttachDisplaySurfacesGLES30(GfxDeviceGLES30* device)
{
    s_DisplayDevice = device;
    RegisterDisplaySurfaceBackend(kDisplayApiGLES30, &kDisplayBackendGLES30);
}

void DetachDisplaySurfacesGLES30(GfxDeviceGLES30* device)
{
    if (s_DisplayDevice != device)
        return;
    if (GetDisplaySurfaceBackend(kDisplayApiGLES30) == &kDisplayBackendGLES30)
        RegisterDisplaySurfaceBackend(kDisplayApiGLES30, nullptr);
    s_DisplayDevice = nullptr;
}

RenderSurfaceHandle CreateDummyColorSurfaceGLES30()
{
    delete s_DummyColour;
    s_DummyColour = new DummyRenderSurfaceGLES30(0, 0);
    s_DummyColour->isColor = true;
    s_DummyColour->isBackBuffer = true;
    return RenderSurfaceHandle(s_DummyColour);
}

RenderSurfaceHandle CreateDummyDepthSurfaceGLES30()
{
    delete s_DummyDepth;
    s_DummyDepth = new DummyRenderSurfaceGLES30(0, 0);
    s_DummyDepth->isColor = false;
    s_DummyDepth->isBackBuffer = true;
    return RenderSurfaceHandle(s_DummyDepth);
}

void DestroyDummySurfacesGLES30()
{
    delete s_DummyColour;
    delete s_DummyDepth;
    s_DummyColour = s_DummyDepth = nullptr;
}

RenderSurfaceGLES30* CreateDisplayColorSurfaceGLES30(RenderSurfaceGLES30* record, uint32_t glTexture,
                                                     uint32_t glRenderbuffer, int width, int height, bool rgba8,
                                                     int samples, bool isBackBuffer)
{
    return CreateDisplaySurfaceGLES30Impl(record, RenderTextureInternalFormatGLES30(rgba8 ? 0 : 4), glTexture, glRenderbuffer,
                                width, height, samples, isBackBuffer, true);
}

RenderSurfaceGLES30* CreateDisplayDepthSurfaceGLES30(RenderSurfaceGLES30* record, uint32_t glTexture,
                                                     uint32_t glRenderbuffer, int width, int height, bool depth24,
                                                     int samples, bool isBackBuffer)
{
    return CreateDisplaySurfaceGLES30Impl(record, DepthInternalFormatGLES30(depth24 ? 2 : 1), glTexture, glRenderbuffer, width,
                                height, samples, isBackBuffer, false);
}

void DestroyDisplaySurfaceGLES30(RenderSurfaceGLES30* surface)
{
    if (!surface)
        return;
    // No cached framebuffer may keep pointing at it (the display record
    // included: the shell makes a new pair current afterwards).
    if (s_DisplayDevice)
    {
        DeviceStateGLES30& state = s_DisplayDevice->GetState();
        FramebufferCacheGLES30& cache = s_DisplayDevice->GetFramebufferCache();
        if (state.displayFramebuffer && SurfaceSetContains(state.displayFramebuffer->description, surface))
            s_DisplayDevice->SetDisplayFramebuffer(nullptr);
        if (state.currentFramebuffer && SurfaceSetContains(state.currentFramebuffer->description, surface))
            state.currentFramebuffer = nullptr;
        ForgetSurfaceFramebuffersGLES30(cache, surface);
    }
    delete surface;
}

void SetDisplayFramebufferGLES30(RenderSurfaceGLES30* colour, RenderSurfaceGLES30* depth, uint32_t glFramebuffer)
{
    if (!s_DisplayDevice)
        return;
    GetFramebufferGLES30(s_DisplayDevice->GetFramebufferCache(), DisplayPairGLES30(colour, depth), int64_t(glFramebuffer));
}

void SetBackBufferSurfacesGLES30(RenderSurfaceGLES30* colour, RenderSurfaceGLES30* depth)
{
    if (!s_DisplayDevice)
        return;
    FramebufferGLES30* framebuffer =
        GetFramebufferGLES30(s_DisplayDevice->GetFramebufferCache(), DisplayPairGLES30(colour, depth));
    s_DisplayDevice->SetDisplayFramebuffer(framebuffer);
    if (s_DummyColour && colour)
    {
        s_DummyColour->width = colour->width;
        s_DummyColour->height = colour->height;
    }
    if (s_DummyDepth && depth)
    {
        s_DummyDepth->width = depth->width;
        s_DummyDepth->height = depth->height;
    }
}

void MakeDisplaySurfacesCurrentGLES30(RenderSurfaceGLES30* colour, RenderSurfaceGLES30* depth)
{
    if (!s_DisplayDevice)
        return;
    SetBackBufferSurfacesGLES30(colour, depth);
    DeviceStateGLES30& state = s_DisplayDevice->GetState();
    state.currentFramebuffer = nullptr;
    BindDisplayFramebufferGLES30(state.displayFramebuffer);
}
