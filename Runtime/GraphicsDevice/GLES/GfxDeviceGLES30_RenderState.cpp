// Render state of the OpenGL ES 3.0 device: state objects and their
// application with every GL call skipped that would set what GL already
// has, clears, winding, viewport, scissor and the fixed-function values the
// draw preparation reads.

#include "GfxDeviceGLES30.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES30.h"
#include "Runtime/GraphicsDevice/GLES/RenderStateGLES.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES30.h"
#include "Runtime/GraphicsDevice/GLES/FramebufferCacheGLES30.h"

#include "Platform/Gles/GlesFunctions.h"

namespace
{
// Whether the current target has a colour surface to write.
bool HasColorTargetGLES30(const DeviceStateGLES30& state)
{
    const FramebufferGLES30* current = state.currentFramebuffer;
    if (!current)
        return true;
    for (int i = 0; i < current->description.colourCount && i < 4; ++i)
    {
        const RenderSurfaceGLES30* colour = current->description.colour[i];
        if (colour && colour->kind != kSurfacePlaceholderGLES30)
            return true;
    }
    return false;
}
} // namespace

// Function 0 (off) never reaches GL as a depth test (the test is switched
// off instead); stencil sends GL_NEVER like function 1.
GfxDepthState* GfxDeviceGLES30::CreateDepthState(const GfxDepthDesc& desc)
{
    return CreateDepthStateGLES(*m_State, desc, GL_NEVER);
}

GfxStencilState* GfxDeviceGLES30::CreateStencilState(const GfxStencilDesc& desc)
{
    return CreateStencilStateGLES(*m_State, desc, GL_NEVER);
}

void GfxDeviceGLES30::SetBlendState(const GfxBlendState* blend, float alphaRef)
{
    DeviceStateGLES30& state = *m_State;
    // The same state again asks nothing of the target.
    if (blend == state.currentBlend && alphaRef == state.alphaReference)
        return;
    BlendRequestGLES request;
    if (!BeginBlendStateGLES(state, blend, alphaRef, HasColorTargetGLES30(state), request))
        return;
    ApplyBlendRequestGLES(state, request, true);
    // ES 3.0 has no alpha test: the programs read the function and reference.
    state.alphaFunction = uint8_t(blend->description.alphaTest);
    state.alphaReference = alphaRef;
}

void GfxDeviceGLES30::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil)
{
    ClearGLES(*this, *m_State, clearFlags, color, depth, stencil, HasColorTargetGLES30(*m_State));
}

void GfxDeviceGLES30::SetViewport(int x, int y, int width, int height)
{
    int32_t* viewport = m_State->viewport;
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = width;
    viewport[3] = height;
    Gl().glViewport(x, y, width, height);
}

void GfxDeviceGLES30::SetScissorRect(int x, int y, int width, int height)
{
    EnableScissorGLES(*m_State, x, y, width, height);
    Gl().glScissor(x, y, width, height);
}

