// Render state of the OpenGL ES 2.0 device: state objects, their
// application with every GL call skipped that would set what GL already
// has, clears, winding, viewport and scissor.

#include "GfxDeviceGLES20.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES20.h"
#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/RenderStateGLES.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES20.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Platform/Gles/GlesFunctions.h"

namespace
{
const GLenum kAlphaTestQCOM = 0x0BC0;
} // namespace

GfxDepthState* GfxDeviceGLES20::CreateDepthState(const GfxDepthDesc& desc)
{
    return CreateDepthStateGLES(*m_State, desc, GL_ALWAYS);
}

GfxStencilState* GfxDeviceGLES20::CreateStencilState(const GfxStencilDesc& desc)
{
    return CreateStencilStateGLES(*m_State, desc, GL_ALWAYS);
}

// Works in stages: the shared code turns the blend state into a request, the capability
// workarounds may rewrite that request, it is then applied, and the alpha test is handled last.
// The request is a local copy, so a workaround changes what is sent to GL and leaves the blend
// object's description alone.
void GfxDeviceGLES20::SetBlendState(const GfxBlendState* blend, float alphaRef)
{
    DeviceStateGLES20& state = *m_State;
    // The same state again asks nothing of the target.
    if (blend == state.currentBlend && alphaRef == state.alphaReference)
        return;
    BlendRequestGLES request;
    if (!BeginBlendStateGLES(state, blend, alphaRef, HasColorTargetGLES20(), request))
        return;
    const GfxBlendDesc& desc = blend->description;
    const GraphicsCaps& caps = g_GraphicsCaps;
    if (request.mask == 0 && caps.emulateZeroColorMask && HasColorTargetGLES20())
    {
        // Blending that keeps the destination instead of a zero mask.
        request.factors[0] = request.factors[2] = GL_ZERO;
        // The result is source * 0 + destination * 1, so a source of 0.8 over a stored 0.3 leaves
        // 0.3. Blending has to be on for these factors to count, hence blendOff is cleared below.
        request.factors[1] = request.factors[3] = GL_ONE;
        request.ops[0] = request.ops[1] = GL_FUNC_ADD;
        request.mask = kColorWriteAll;
        request.blendOff = false;
    }
    else if (request.mask != 0 && request.mask != kColorWriteAll && caps.partialColorMaskWorkaround &&
             !request.blendOff && IsActiveMultisampledGLES20())
    {
        request.mask = kColorWriteAll;
        request.blendOff = false;
    }
    ApplyBlendRequestGLES(state, request, caps.hasBlendMinMax);

    GlesFunctions& gl = Gl();
    // This is the function that will be in force, which can differ from the description:
    // kFuncGreater with a reference of 0.005 becomes disabled on such devices, while 0.5 keeps the
    // test.
    int function = desc.alphaTest;
    if (function == kFuncGreater && caps.ignoreTinyAlphaGreater && alphaRef <= 0.01f)
        function = kFuncDisabled;
    if (caps.hasAlphaTestQCOM && (function != state.alphaFunction || alphaRef != state.alphaReference))
    {
        if (function == kFuncDisabled)
            gl.glDisable(kAlphaTestQCOM);
        else
        {
            if (g_GlesEntryPoints && g_GlesEntryPoints->alphaFuncQCOM)
                g_GlesEntryPoints->alphaFuncQCOM(CompareFunctionGLES(function, GL_ALWAYS), alphaRef);
            gl.glEnable(kAlphaTestQCOM);
        }
    }
    // Recorded after the comparison above, which needs the old values. The reference is stored
    // even without the alpha test extension, because the early return at the top compares it too.
    state.alphaFunction = uint8_t(function);
    state.alphaReference = alphaRef;
}

// Pending targets are bound before the clear so that it reaches them and not the framebuffer bound
// earlier.
void GfxDeviceGLES20::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil)
{
    QueryFramebufferInfoGLES20();
    BindPendingTargetsGLES20();
    ClearGLES(*this, *m_State, clearFlags, color, depth, stencil, HasColorTargetGLES20());
}

void GfxDeviceGLES20::SetViewport(int x, int y, int width, int height)
{
    int32_t* viewport = m_State->viewport;
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = width;
    viewport[3] = height;
    SetViewportGLES20(x, y, width, height);
}

void GfxDeviceGLES20::SetScissorRect(int x, int y, int width, int height)
{
    EnableScissorGLES(*m_State, x, y, width, height);
    SetScissorGLES20(x, y, width, height);
}

