// Render state of the OpenGL ES 2.0 device: state objects, their
// application with every GL call skipped that would set what GL already
// has, clears, winding, viewport and scissor.

#include "GfxDeviceGLES20.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES20.h"
#include "Runtime/GraphicsDevice/GLES/GlesEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES20.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Platform/Gles/GlesFunctions.h"

namespace
{
const GLenum kCompareFunctions[kFuncCount] = {GL_ALWAYS, GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                              GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kStencilOps[kStencilOpCount] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                             GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
const GLenum kBlendFactors[kBlendModeCount] = {
    GL_ZERO,      GL_ONE,       GL_DST_COLOR,           GL_SRC_COLOR,           GL_ONE_MINUS_DST_COLOR,
    GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE,
    GL_ONE_MINUS_SRC_ALPHA};
const GLenum kBlendOps[5] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN_EXT, GL_MAX_EXT};
const GLenum kAlphaTestQCOM = 0x0BC0;

// Out-of-range enumeration values (bad descriptions) fall back to the
// first entry instead of reading past the tables.
template<size_t Count>
GLenum Translate(const GLenum (&table)[Count], int32_t value)
{
    return value >= 0 && size_t(value) < Count ? table[value] : table[0];
}

bool IsMinMax(GLenum op)
{
    return op == GL_MIN_EXT || op == GL_MAX_EXT;
}
} // namespace

GfxBlendState* GfxDeviceGLES20::CreateBlendState(const GfxBlendDesc& desc)
{
    return m_State->blendStates.FindOrCreate(desc, [](const GfxBlendDesc& d) {
        BlendStateGLES20* state = new BlendStateGLES20;
        state->description = d;
        return state;
    });
}

GfxDepthState* GfxDeviceGLES20::CreateDepthState(const GfxDepthDesc& desc)
{
    return m_State->depthStates.FindOrCreate(desc, [](const GfxDepthDesc& d) {
        DepthStateGLES20* state = new DepthStateGLES20;
        state->description = d;
        state->glFunc = Translate(kCompareFunctions, d.depthFunc);
        return state;
    });
}

GfxStencilState* GfxDeviceGLES20::CreateStencilState(const GfxStencilDesc& desc)
{
    return m_State->stencilStates.FindOrCreate(desc, [](const GfxStencilDesc& d) {
        StencilStateGLES20* state = new StencilStateGLES20;
        state->description = d;
        state->frontFunc = Translate(kCompareFunctions, d.stencilFuncFront);
        state->frontFail = Translate(kStencilOps, d.stencilFailOpFront);
        state->frontDepthFail = Translate(kStencilOps, d.stencilZFailOpFront);
        state->frontPass = Translate(kStencilOps, d.stencilPassOpFront);
        state->backFunc = Translate(kCompareFunctions, d.stencilFuncBack);
        state->backFail = Translate(kStencilOps, d.stencilFailOpBack);
        state->backDepthFail = Translate(kStencilOps, d.stencilZFailOpBack);
        state->backPass = Translate(kStencilOps, d.stencilPassOpBack);
        return state;
    });
}

GfxRasterState* GfxDeviceGLES20::CreateRasterState(const GfxRasterDesc& desc)
{
    return m_State->rasterStates.FindOrCreate(desc, [](const GfxRasterDesc& d) {
        RasterStateGLES20* state = new RasterStateGLES20;
        state->description = d;
        return state;
    });
}

void GfxDeviceGLES20::SetBlendState(const GfxBlendState* blend, float alphaRef)
{
    DeviceStateGLES20& state = *m_State;
    if (blend == state.currentBlend && alphaRef == state.alphaReference)
        return;
    state.currentBlend = static_cast<const BlendStateGLES20*>(blend);
    if (!blend)
        return;
    const GfxBlendDesc& desc = blend->description;
    GLenum factors[4] = {Translate(kBlendFactors, desc.srcBlend), Translate(kBlendFactors, desc.dstBlend),
                         Translate(kBlendFactors, desc.srcBlendAlpha), Translate(kBlendFactors, desc.dstBlendAlpha)};
    GLenum ops[2] = {Translate(kBlendOps, desc.blendOp), Translate(kBlendOps, desc.blendOpAlpha)};
    bool blendOff = desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero && desc.srcBlendAlpha == kBlendOne &&
                    desc.dstBlendAlpha == kBlendZero;
    const GraphicsCaps& caps = g_GraphicsCaps;

    int mask = desc.renderTargetWriteMask & kColorWriteAll;
    if (!HasColorTargetGLES20())
        mask = 0;
    else if (mask == 0 && caps.emulateZeroColorMask)
    {
        factors[0] = factors[2] = GL_ZERO;
        factors[1] = factors[3] = GL_ONE;
        ops[0] = ops[1] = GL_FUNC_ADD;
        mask = kColorWriteAll;
        blendOff = false;
    }
    else if (mask != 0 && mask != kColorWriteAll && caps.partialColorMaskWorkaround && !blendOff &&
             IsActiveMultisampledGLES20())
    {
        mask = kColorWriteAll;
        blendOff = false;
    }

    GlesFunctions& gl = Gl();
    if (mask != state.colorMask)
    {
        gl.glColorMask((mask & kColorWriteR) != 0, (mask & kColorWriteG) != 0, (mask & kColorWriteB) != 0,
                       (mask & kColorWriteA) != 0);
        state.colorMask = mask;
    }
    if (blendOff)
    {
        if (state.blendEnabled != 0)
        {
            gl.glDisable(GL_BLEND);
            state.blendEnabled = 0;
        }
    }
    else
    {
        if (int32_t(factors[0]) != state.blendFactors[0] || int32_t(factors[1]) != state.blendFactors[1] ||
            int32_t(factors[2]) != state.blendFactors[2] || int32_t(factors[3]) != state.blendFactors[3])
        {
            gl.glBlendFuncSeparate(factors[0], factors[1], factors[2], factors[3]);
            for (int i = 0; i < 4; ++i)
                state.blendFactors[i] = int32_t(factors[i]);
        }
        // Without the extension GL would refuse MIN/MAX; the previous equation stays.
        if ((int32_t(ops[0]) != state.blendEquations[0] || int32_t(ops[1]) != state.blendEquations[1]) &&
            ((!IsMinMax(ops[0]) && !IsMinMax(ops[1])) || caps.hasBlendMinMax))
        {
            gl.glBlendEquationSeparate(ops[0], ops[1]);
            state.blendEquations[0] = int32_t(ops[0]);
            state.blendEquations[1] = int32_t(ops[1]);
        }
        if (state.blendEnabled != 1)
        {
            gl.glEnable(GL_BLEND);
            state.blendEnabled = 1;
        }
    }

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
                g_GlesEntryPoints->alphaFuncQCOM(Translate(kCompareFunctions, function), alphaRef);
            gl.glEnable(kAlphaTestQCOM);
        }
    }
    state.alphaFunction = uint8_t(function);
    state.alphaReference = alphaRef;
}

void GfxDeviceGLES20::SetRasterState(const GfxRasterState* raster)
{
    DeviceStateGLES20& state = *m_State;
    if (!raster)
    {
        state.currentRaster = nullptr;
        return;
    }
    state.currentRaster = static_cast<const RasterStateGLES20*>(raster);
    const GfxRasterDesc& desc = raster->description;
    GlesFunctions& gl = Gl();
    if (desc.cullMode != state.cullMode)
    {
        if (desc.cullMode == kCullBack || desc.cullMode == kCullFront)
        {
            gl.glCullFace(desc.cullMode == kCullBack ? GL_BACK : GL_FRONT);
            gl.glEnable(GL_CULL_FACE);
        }
        else if (desc.cullMode == kCullOff)
            gl.glDisable(GL_CULL_FACE);
        state.cullMode = desc.cullMode;
    }
    const float factor = desc.slopeScaledDepthBias;
    const float units = float(desc.depthBias);
    if (factor != state.polygonOffset[0] || units != state.polygonOffset[1])
    {
        gl.glPolygonOffset(factor, units);
        if (factor != 0.0f || units != 0.0f)
            gl.glEnable(GL_POLYGON_OFFSET_FILL);
        else
            gl.glDisable(GL_POLYGON_OFFSET_FILL);
        state.polygonOffset[0] = factor;
        state.polygonOffset[1] = units;
    }
}

void GfxDeviceGLES20::SetDepthState(const GfxDepthState* depth)
{
    DeviceStateGLES20& state = *m_State;
    if (depth == state.currentDepth || !depth)
        return;
    const DepthStateGLES20* previous = state.currentDepth;
    const DepthStateGLES20* next = static_cast<const DepthStateGLES20*>(depth);
    state.currentDepth = next;
    GlesFunctions& gl = Gl();
    if (next->description.depthFunc != previous->description.depthFunc)
    {
        if (next->description.depthFunc == kFuncDisabled)
            gl.glDisable(GL_DEPTH_TEST);
        else
        {
            if (previous->description.depthFunc == kFuncDisabled)
                gl.glEnable(GL_DEPTH_TEST);
            gl.glDepthFunc(next->glFunc);
        }
    }
    if (next->description.depthWrite != previous->description.depthWrite)
        gl.glDepthMask(next->description.depthWrite ? GL_TRUE : GL_FALSE);
}

void GfxDeviceGLES20::SetStencilState(const GfxStencilState* stencil, int stencilRef)
{
    DeviceStateGLES20& state = *m_State;
    if (stencil == state.currentStencil && stencilRef == state.stencilReference)
        return;
    state.currentStencil = static_cast<const StencilStateGLES20*>(stencil);
    if (!stencil)
        return;
    const StencilStateGLES20& s = *state.currentStencil;
    const GfxStencilDesc& desc = s.description;
    GlesFunctions& gl = Gl();
    if (desc.stencilEnable)
        gl.glEnable(GL_STENCIL_TEST);
    else
        gl.glDisable(GL_STENCIL_TEST);
    if (g_GraphicsCaps.hasTwoSidedStencil)
    {
        gl.glStencilFuncSeparate(GL_FRONT, s.frontFunc, stencilRef, desc.readMask);
        gl.glStencilOpSeparate(GL_FRONT, s.frontFail, s.frontDepthFail, s.frontPass);
        gl.glStencilFuncSeparate(GL_BACK, s.backFunc, stencilRef, desc.readMask);
        gl.glStencilOpSeparate(GL_BACK, s.backFail, s.backDepthFail, s.backPass);
    }
    else
    {
        gl.glStencilFunc(s.frontFunc, stencilRef, desc.readMask);
        gl.glStencilOp(s.frontFail, s.frontDepthFail, s.frontPass);
    }
    gl.glStencilMask(desc.writeMask);
    state.stencilReference = stencilRef;
}

void GfxDeviceGLES20::SetUserBackfaceMode(bool enable)
{
    DeviceStateGLES20& state = *m_State;
    if (uint8_t(enable) == state.userBackface)
        return;
    state.userBackface = enable;
    ApplyFrontFaceGLES20(state);
}

void GfxDeviceGLES20::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    DeviceStateGLES20& state = *m_State;
    state.normalization = mode;
    if (uint8_t(backface) == state.backface)
        return;
    state.backface = backface;
    ApplyFrontFaceGLES20(state);
}

void GfxDeviceGLES20::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil)
{
    DeviceStateGLES20& state = *m_State;
    QueryFramebufferInfoGLES20();
    BindPendingTargetsGLES20();
    if (!HasColorTargetGLES20())
        clearFlags &= ~uint32_t(kGfxClearColor);
    GlesFunctions& gl = Gl();
    GLbitfield bits = 0;
    if (clearFlags & kGfxClearColor)
    {
        if (state.colorMask != kColorWriteAll)
        {
            gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            state.colorMask = kColorWriteAll;
            // The next SetBlendState must put its own mask back.
            state.currentBlend = nullptr;
        }
        gl.glClearColor(color.r, color.g, color.b, color.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        GfxDepthDesc writeOnly;
        writeOnly.depthWrite = true;
        writeOnly.depthFunc = kFuncDisabled;
        state.currentDepth = static_cast<const DepthStateGLES20*>(CreateDepthState(writeOnly));
        gl.glDepthFunc(GL_NEVER);
        gl.glDisable(GL_DEPTH_TEST);
        gl.glDepthMask(GL_TRUE);
        gl.glClearDepthf(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        state.currentStencil = nullptr;
        state.stencilReference = -1;
        gl.glDisable(GL_STENCIL_TEST);
        gl.glStencilMask(255);
        gl.glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    gl.glClear(bits);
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

void GfxDeviceGLES20::GetViewport(RectInt& out) const
{
    const int32_t* viewport = m_State->viewport;
    out = RectInt{viewport[0], viewport[1], viewport[2], viewport[3]};
}

void GfxDeviceGLES20::SetScissorRect(int x, int y, int width, int height)
{
    DeviceStateGLES20& state = *m_State;
    if (state.scissorEnabled != 1)
    {
        Gl().glEnable(GL_SCISSOR_TEST);
        state.scissorEnabled = 1;
    }
    state.scissor[0] = x;
    state.scissor[1] = y;
    state.scissor[2] = width;
    state.scissor[3] = height;
    SetScissorGLES20(x, y, width, height);
}

void GfxDeviceGLES20::DisableScissor()
{
    DeviceStateGLES20& state = *m_State;
    if (state.scissorEnabled != 0)
    {
        Gl().glDisable(GL_SCISSOR_TEST);
        state.scissorEnabled = 0;
    }
}

bool GfxDeviceGLES20::IsScissorEnabled() const
{
    return m_State->scissorEnabled == 1;
}

void GfxDeviceGLES20::GetScissorRect(RectInt& out) const
{
    const int32_t* scissor = m_State->scissor;
    out = RectInt{scissor[0], scissor[1], scissor[2], scissor[3]};
}
