// Render state of the OpenGL ES 3.0 device: state objects and their
// application with every GL call skipped that would set what GL already
// has, clears, winding, viewport, scissor and the fixed-function values the
// draw preparation reads.

#include "GfxDeviceGLES30.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES30.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES30.h"
#include "Runtime/GraphicsDevice/GLES/FramebufferCacheGLES30.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/VertexLightRecord.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>

namespace
{
const GLenum kCompareFunctionsGLES30[kFuncCount] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kStencilOpsGLES30[kStencilOpCount] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                                   GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
const GLenum kBlendFactorsGLES30[kBlendModeCount] = {
    GL_ZERO,      GL_ONE,                 GL_DST_COLOR,  GL_SRC_COLOR,           GL_ONE_MINUS_DST_COLOR,
    GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA,  GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE,
    GL_ONE_MINUS_SRC_ALPHA};
const GLenum kBlendOpsGLES30[5] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};

// Out-of-range values of a bad description take the first entry.
template<size_t Count>
GLenum TranslateGLES30(const GLenum (&table)[Count], int32_t value)
{
    return value >= 0 && size_t(value) < Count ? table[value] : table[0];
}

void CopyColorGLES30(float (&to)[4], const ColorRGBA& from)
{
    to[0] = from.r;
    to[1] = from.g;
    to[2] = from.b;
    to[3] = from.a;
}

// Whether the current target has a colour surface to write.
bool HasColorTargetGLES30(const DeviceStateGLES30& state)
{
    const FramebufferGLES30* current = state.currentFramebuffer;
    if (!current)
        return true;
    for (int i = 0; i < current->description.colourCount && i < 4; ++i)
    {
        if (current->description.colour[i])
            return true;
    }
    return false;
}
} // namespace

GfxBlendState* GfxDeviceGLES30::CreateBlendState(const GfxBlendDesc& desc)
{
    return m_State->blendStates.FindOrCreate(desc, [](const GfxBlendDesc& d) {
        BlendStateGLES20* state = new BlendStateGLES20;
        state->description = d;
        return state;
    });
}

GfxDepthState* GfxDeviceGLES30::CreateDepthState(const GfxDepthDesc& desc)
{
    return m_State->depthStates.FindOrCreate(desc, [](const GfxDepthDesc& d) {
        DepthStateGLES20* state = new DepthStateGLES20;
        state->description = d;
        state->glFunc = TranslateGLES30(kCompareFunctionsGLES30, d.depthFunc);
        return state;
    });
}

GfxStencilState* GfxDeviceGLES30::CreateStencilState(const GfxStencilDesc& desc)
{
    return m_State->stencilStates.FindOrCreate(desc, [](const GfxStencilDesc& d) {
        StencilStateGLES20* state = new StencilStateGLES20;
        state->description = d;
        state->frontFunc = TranslateGLES30(kCompareFunctionsGLES30, d.stencilFuncFront);
        state->frontFail = TranslateGLES30(kStencilOpsGLES30, d.stencilFailOpFront);
        state->frontDepthFail = TranslateGLES30(kStencilOpsGLES30, d.stencilZFailOpFront);
        state->frontPass = TranslateGLES30(kStencilOpsGLES30, d.stencilPassOpFront);
        state->backFunc = TranslateGLES30(kCompareFunctionsGLES30, d.stencilFuncBack);
        state->backFail = TranslateGLES30(kStencilOpsGLES30, d.stencilFailOpBack);
        state->backDepthFail = TranslateGLES30(kStencilOpsGLES30, d.stencilZFailOpBack);
        state->backPass = TranslateGLES30(kStencilOpsGLES30, d.stencilPassOpBack);
        return state;
    });
}

GfxRasterState* GfxDeviceGLES30::CreateRasterState(const GfxRasterDesc& desc)
{
    return m_State->rasterStates.FindOrCreate(desc, [](const GfxRasterDesc& d) {
        RasterStateGLES20* state = new RasterStateGLES20;
        state->description = d;
        return state;
    });
}

void GfxDeviceGLES30::SetBlendState(const GfxBlendState* blend, float alphaRef)
{
    DeviceStateGLES30& state = *m_State;
    if (blend == state.currentBlend && alphaRef == state.alphaReference)
        return;
    state.currentBlend = static_cast<const BlendStateGLES20*>(blend);
    if (!blend)
        return;
    const GfxBlendDesc& desc = blend->description;
    const GLenum factors[4] = {
        TranslateGLES30(kBlendFactorsGLES30, desc.srcBlend), TranslateGLES30(kBlendFactorsGLES30, desc.dstBlend),
        TranslateGLES30(kBlendFactorsGLES30, desc.srcBlendAlpha),
        TranslateGLES30(kBlendFactorsGLES30, desc.dstBlendAlpha)};
    const GLenum ops[2] = {TranslateGLES30(kBlendOpsGLES30, desc.blendOp),
                           TranslateGLES30(kBlendOpsGLES30, desc.blendOpAlpha)};
    const bool blendOff = desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero &&
                          desc.srcBlendAlpha == kBlendOne && desc.dstBlendAlpha == kBlendZero;
    const int mask = HasColorTargetGLES30(state) ? desc.renderTargetWriteMask & kColorWriteAll : 0;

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
        if (int32_t(ops[0]) != state.blendEquations[0] || int32_t(ops[1]) != state.blendEquations[1])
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
    // ES 3.0 has no alpha test: the programs read the function and reference.
    state.alphaFunction = uint8_t(desc.alphaTest);
    state.alphaReference = alphaRef;
}

void GfxDeviceGLES30::SetRasterState(const GfxRasterState* raster)
{
    DeviceStateGLES30& state = *m_State;
    state.currentRaster = static_cast<const RasterStateGLES20*>(raster);
    if (!raster)
        return;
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

void GfxDeviceGLES30::SetDepthState(const GfxDepthState* depth)
{
    DeviceStateGLES30& state = *m_State;
    if (depth == state.currentDepth || !depth)
        return;
    const DepthStateGLES20* previous = state.currentDepth;
    const DepthStateGLES20* next = static_cast<const DepthStateGLES20*>(depth);
    state.currentDepth = next;
    GlesFunctions& gl = Gl();
    if (!previous || next->description.depthFunc != previous->description.depthFunc)
    {
        if (next->description.depthFunc == kFuncDisabled)
            gl.glDisable(GL_DEPTH_TEST);
        else
        {
            if (!previous || previous->description.depthFunc == kFuncDisabled)
                gl.glEnable(GL_DEPTH_TEST);
            gl.glDepthFunc(next->glFunc);
        }
    }
    if (!previous || next->description.depthWrite != previous->description.depthWrite)
        gl.glDepthMask(next->description.depthWrite ? GL_TRUE : GL_FALSE);
}

void GfxDeviceGLES30::SetStencilState(const GfxStencilState* stencil, int stencilRef)
{
    DeviceStateGLES30& state = *m_State;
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
    gl.glStencilFuncSeparate(GL_FRONT, s.frontFunc, stencilRef, desc.readMask);
    gl.glStencilOpSeparate(GL_FRONT, s.frontFail, s.frontDepthFail, s.frontPass);
    gl.glStencilFuncSeparate(GL_BACK, s.backFunc, stencilRef, desc.readMask);
    gl.glStencilOpSeparate(GL_BACK, s.backFail, s.backDepthFail, s.backPass);
    gl.glStencilMask(desc.writeMask);
    state.stencilReference = stencilRef;
}

void GfxDeviceGLES30::SetUserBackfaceMode(bool enable)
{
    DeviceStateGLES30& state = *m_State;
    if (uint8_t(enable) == state.userBackface)
        return;
    state.userBackface = enable;
    ApplyFrontFaceGLES20(state);
}

void GfxDeviceGLES30::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    DeviceStateGLES30& state = *m_State;
    state.normalization = mode;
    if (uint8_t(backface) == state.backface)
        return;
    state.backface = backface;
    ApplyFrontFaceGLES20(state);
}

void GfxDeviceGLES30::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil)
{
    DeviceStateGLES30& state = *m_State;
    if (!HasColorTargetGLES30(state))
        clearFlags &= ~uint32_t(kGfxClearColor);
    GlesFunctions& gl = Gl();
    GLbitfield bits = 0;
    if (clearFlags & kGfxClearColor)
    {
        if (state.colorMask != kColorWriteAll)
        {
            gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            state.colorMask = kColorWriteAll;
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
    if (bits)
        gl.glClear(bits);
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

void GfxDeviceGLES30::GetViewport(RectInt& out) const
{
    const int32_t* viewport = m_State->viewport;
    out = RectInt{viewport[0], viewport[1], viewport[2], viewport[3]};
}

void GfxDeviceGLES30::SetScissorRect(int x, int y, int width, int height)
{
    DeviceStateGLES30& state = *m_State;
    if (state.scissorEnabled != 1)
    {
        Gl().glEnable(GL_SCISSOR_TEST);
        state.scissorEnabled = 1;
    }
    state.scissor[0] = x;
    state.scissor[1] = y;
    state.scissor[2] = width;
    state.scissor[3] = height;
    Gl().glScissor(x, y, width, height);
}

void GfxDeviceGLES30::DisableScissor()
{
    DeviceStateGLES30& state = *m_State;
    if (state.scissorEnabled != 0)
    {
        Gl().glDisable(GL_SCISSOR_TEST);
        state.scissorEnabled = 0;
    }
}

bool GfxDeviceGLES30::IsScissorEnabled() const
{
    return m_State->scissorEnabled == 1;
}

void GfxDeviceGLES30::GetScissorRect(RectInt& out) const
{
    const int32_t* scissor = m_State->scissor;
    out = RectInt{scissor[0], scissor[1], scissor[2], scissor[3]};
}

// --- Transforms and fixed-function values: recorded for the draw
// preparation, which sends them.

void GfxDeviceGLES30::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_State->worldMatrix = matrix;
    m_State->matrixDirty |= kWorldMatrixDirtyGLES20;
}

void GfxDeviceGLES30::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_ViewMatrix = matrix;
    m_State->worldMatrix.SetIdentity();
    m_State->matrixDirty |= kViewMatrixDirtyGLES20 | kWorldMatrixDirtyGLES20;
}

void GfxDeviceGLES30::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_State->projectionMatrix = matrix;
    m_State->matrixDirty |= kProjectionMatrixDirtyGLES20;
}

void GfxDeviceGLES30::GetWorldViewMatrix(Matrix4x4f& out) const
{
    MultiplyMatrices4x4(m_ViewMatrix, m_State->worldMatrix, out);
}

const Matrix4x4f& GfxDeviceGLES30::GetWorldMatrix() const
{
    return m_State->worldMatrix;
}

const Matrix4x4f& GfxDeviceGLES30::GetViewMatrix() const
{
    return m_ViewMatrix;
}

const Matrix4x4f& GfxDeviceGLES30::GetProjectionMatrix() const
{
    return m_State->projectionMatrix;
}

const Matrix4x4f& GfxDeviceGLES30::GetDeviceProjectionMatrix() const
{
    return m_State->projectionMatrix;
}

void GfxDeviceGLES30::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    m_State->lighting = on;
    m_State->specular = separateSpecular;
    m_State->colorMaterial = uint8_t(colorMaterial);
}

void GfxDeviceGLES30::SetMaterial(const ColorRGBA& ambient, const ColorRGBA& diffuse, const ColorRGBA& specular,
                                  const ColorRGBA& emissive, float shininess)
{
    CopyColorGLES30(m_State->materialAmbient, ambient);
    CopyColorGLES30(m_State->materialDiffuse, diffuse);
    CopyColorGLES30(m_State->materialSpecular, specular);
    CopyColorGLES30(m_State->materialEmissive, emissive);
    m_State->shininess = shininess;
}

void GfxDeviceGLES30::SetColor(const ColorRGBA& color)
{
    CopyColorGLES30(m_State->currentColor, color);
}

bool GfxDeviceGLES30::IsShaderActive(ShaderType) const
{
    return m_State->program != nullptr;
}

void GfxDeviceGLES30::DestroyGpuProgramParameters(GpuProgramParameters* parameters)
{
    delete parameters;
}

void GfxDeviceGLES30::DisableLights(int startLight)
{
    m_State->enabledLightCount = std::min(m_State->enabledLightCount, std::max(startLight, 0));
}

void GfxDeviceGLES30::SetLight(int light, const VertexLightRecord& data)
{
    if (light < 0 || light >= kLightsGLES20)
        return;
    m_State->lightTypes[light] = data.type;
    m_State->enabledLightCount = std::max(m_State->enabledLightCount, light + 1);
}

void GfxDeviceGLES30::SetAmbient(const ColorRGBA& ambient)
{
    CopyColorGLES30(m_State->ambientLight, ambient);
}

void GfxDeviceGLES30::EnableFog(const GfxFogParams& fog)
{
    m_State->fog = fog;
}

void GfxDeviceGLES30::DisableFog()
{
    m_State->fog.mode = kFogDisabled;
}
