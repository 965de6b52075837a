/*
 * Lets the shell's GL textures and renderbuffers serve as engine render surfaces on the attached
 * ES 3.0 device. The shell's calls arrive through a table of lambdas that turn handles into
 * records and pass them to the functions below, which refill records, enter framebuffers in the
 * device's cache and make a pair current. The attached device and the two placeholders are
 * file-wide state; without a device, creation returns null and the framebuffer calls do nothing.
 * Refilling a surface drops the framebuffers that hold it, so the shell has to make its pair
 * current again afterwards.
 */
#include "DisplaySurfacesGLES30.h"

#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES30.h"
#include "Runtime/GraphicsDevice/GLES/FramebufferCacheGLES30.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES30.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES30.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"
#include "Runtime/GraphicsDevice/DisplaySurfaceBackend.h"

#include "Platform/Gles/GlesFunctions.h"


namespace
{
// Null before attach and after detach, so functions that need the device's state or cache test it
// first.
GfxDeviceGLES30* s_DisplayDevice = nullptr;
// Both placeholders are owned here and stay null until the device asks for them.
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

// The shell's texture or renderbuffer (or neither: it attaches nothing). The
// shell makes and deletes those GL objects; a rebuilt display refills the
// same record, so the handles the engine keeps (cameras' targets, the
// device's back buffer, scripts' display buffers) stay valid.
class DisplayRenderSurfaceGLES30 : public RenderSurfaceGLES30
{
public:
    // Starts as a placeholder of no size with one sample; Refill gives it its real kind.
    DisplayRenderSurfaceGLES30() : RenderSurfaceGLES30(kSurfacePlaceholderGLES30, 0, 0, 0, 1) {}

    void Refill(uint32_t glTexture, uint32_t glRenderbuffer, uint32_t format, int surfaceWidth, int surfaceHeight,
                int surfaceSamples)
    {
        m_Texture = glTexture;
        // A texture wins over a renderbuffer: when both names are given the renderbuffer is
        // dropped, so the kind chosen next and the attach calls agree on one object.
        m_Renderbuffer = glTexture != 0 ? 0 : glRenderbuffer;
        kind = m_Texture != 0         ? kSurfaceTexture2DGLES30
               : m_Renderbuffer != 0 ? kSurfaceRenderbufferGLES30
                                     : kSurfacePlaceholderGLES30;
        internalFormat = format;
        width = surfaceWidth;
        height = surfaceHeight;
        // Counts below 1 are stored as 1, so a shell that passes 0 for "no multisampling" gets a
        // single-sampled surface.
        samples = surfaceSamples < 1 ? 1 : surfaceSamples;
        surfaceFlags = 0;
    }

    // Acts on the framebuffer bound to GL_FRAMEBUFFER and always attaches mip level 0. With
    // neither name set, the attachment point keeps whatever it had.
    void AttachAsColor(int index, int) override
    {
        GlesFunctions& gl = Gl();
        if (m_Texture != 0)
            gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index, GL_TEXTURE_2D, m_Texture, 0);
        else if (m_Renderbuffer != 0)
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index, GL_RENDERBUFFER,
                                         m_Renderbuffer);
    }

    void AttachAsDepth(int) override
    {
        if (m_Texture != 0)
            AttachDepthName(GL_TEXTURE_2D, m_Texture, false);
        else if (m_Renderbuffer != 0)
            AttachDepthName(0, m_Renderbuffer, true);
    }

private:
    uint32_t m_Texture = 0;
    uint32_t m_Renderbuffer = 0;
};

// No cached framebuffer may keep pointing at surface's GL objects (the
// display record included: the shell makes a pair current afterwards).
void DropFramebuffersHoldingGLES30(RenderSurfaceGLES30* surface)
{
    // Without a device there is no state or cache that could still name the surface.
    if (!s_DisplayDevice)
        return;
    DeviceStateGLES30& state = s_DisplayDevice->GetState();
    // Both device pointers are let go before the cache forgets the surface's framebuffers, so
    // neither can outlast a record the cache drops.
    if (state.displayFramebuffer && SurfaceSetContains(state.displayFramebuffer->description, surface))
        s_DisplayDevice->SetDisplayFramebuffer(nullptr);
    // Null stands for the display; only the record changes here, not GL's binding.
    if (state.currentFramebuffer && SurfaceSetContains(state.currentFramebuffer->description, surface))
        state.currentFramebuffer = nullptr;
    ForgetSurfaceFramebuffersGLES30(s_DisplayDevice->GetFramebufferCache(), surface);
}

RenderSurfaceGLES30* CreateDisplaySurfaceGLES30Impl(RenderSurfaceGLES30* record, uint32_t internalFormat, uint32_t glTexture,
                                          uint32_t glRenderbuffer, int width, int height, int samples,
                                          bool isBackBuffer, bool isColor)
{
    if (!s_DisplayDevice)
        return nullptr;
    // The cast tells records made here from others. A null or foreign record fails it and a new
    // record is made, with the foreign one left untouched.
    auto* surface = dynamic_cast<DisplayRenderSurfaceGLES30*>(record);
    // Has to come before Refill: framebuffers in the cache still have the old GL names attached.
    if (surface)
        DropFramebuffersHoldingGLES30(surface);
    else
    {
        surface = new DisplayRenderSurfaceGLES30();
        // Made once per record and kept through refills, which is what keeps the engine's texture
        // references valid.
        surface->textureID = s_DisplayDevice->CreateTextureID();
    }
    // Runs on a refill too, so an ID the engine already holds leads to the new GL texture.
    SetNativeTexture(surface->textureID, glTexture);
    surface->Refill(glTexture, glRenderbuffer, internalFormat, width, height, samples);
    surface->isColor = isColor;
    surface->isBackBuffer = isBackBuffer;
    return surface;
}

// SetDisplayFramebufferGLES30 and SetBackBufferSurfacesGLES30 both describe a pair through this
// function, so the second finds the framebuffer the first entered.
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
    // The table itself names no device: its functions act on whichever device attached last.
    s_DisplayDevice = device;
    RegisterDisplaySurfaceBackend(kDisplayApiGLES30, &kDisplayBackendGLES30);
}

void DetachDisplaySurfacesGLES30(GfxDeviceGLES30* device)
{
    // When a newer device has attached already, the older one's detach must not cut it off.
    if (s_DisplayDevice != device)
        return;
    // Another table may have been registered for this API since; only this file's own is removed.
    if (GetDisplaySurfaceBackend(kDisplayApiGLES30) == &kDisplayBackendGLES30)
        RegisterDisplaySurfaceBackend(kDisplayApiGLES30, nullptr);
    s_DisplayDevice = nullptr;
}

RenderSurfaceHandle CreateDummyColorSurfaceGLES30()
{
    // A repeated call frees the earlier placeholder, so handles taken from it must no longer be
    // used.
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
    // Back to null, so a second call deletes nothing and SetBackBufferSurfacesGLES30 skips the
    // freed records.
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
    // The shell deletes its GL objects; only the record and what names it go.
    DropFramebuffersHoldingGLES30(surface);
    // The mapping goes while the record still exists, since the ID is read from it.
    if (surface->textureID.IsValid())
        RemoveNativeTexture(surface->textureID);
    delete surface;
}

void SetDisplayFramebufferGLES30(RenderSurfaceGLES30* colour, RenderSurfaceGLES30* depth, uint32_t glFramebuffer)
{
    if (!s_DisplayDevice)
        return;
    // The result is ignored because the call is made for the cache entry alone; the display
    // framebuffer changes only when the pair is set as back buffer.
    GetFramebufferGLES30(s_DisplayDevice->GetFramebufferCache(), DisplayPairGLES30(colour, depth), int64_t(glFramebuffer));
}

void SetBackBufferSurfacesGLES30(RenderSurfaceGLES30* colour, RenderSurfaceGLES30* depth)
{
    if (!s_DisplayDevice)
        return;
    FramebufferGLES30* framebuffer =
        GetFramebufferGLES30(s_DisplayDevice->GetFramebufferCache(), DisplayPairGLES30(colour, depth));
    s_DisplayDevice->SetDisplayFramebuffer(framebuffer);
    // A placeholder that was not created, or whose surface is null, is skipped; in the second case
    // it keeps its earlier size.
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
    // Has to come first: it sets state.displayFramebuffer, which the bind at the end reads.
    SetBackBufferSurfacesGLES30(colour, depth);
    DeviceStateGLES30& state = s_DisplayDevice->GetState();
    // Marks the display as the current target, matching the binding made next.
    state.currentFramebuffer = nullptr;
    BindDisplayFramebufferGLES30(state.displayFramebuffer);
}
