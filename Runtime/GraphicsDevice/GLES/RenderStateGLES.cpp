/*
 * Turns engine render-state descriptions into GL calls while tracking what GL currently holds. The
 * create functions build state objects, translating depth and stencil codes once; blend codes are
 * translated when a state is applied. Blending takes two steps: Begin records the state and fills
 * a request, which the device may adjust before Apply sends the differences. All functions share
 * one device state record, and the skipping of calls is right only while that record matches GL.
 * Clearing changes GL behind the state objects, so it also rewrites or resets the matching
 * entries.
 */
#include "Runtime/GraphicsDevice/GLES/RenderStateGLES.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES20.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Platform/Gles/GlesFunctions.h"

namespace
{
// Entry 0 (off) is replaced by the device's choice.
const GLenum kCompareFunctionsGLES[kFuncCount] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                                  GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Indexed by the engine's operation codes, so the order of the entries must follow those codes.
const GLenum kStencilOpsGLES[kStencilOpCount] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                                 GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
// Indexed by the engine's blend codes: 5 gives GL_SRC_ALPHA and 10 gives GL_ONE_MINUS_SRC_ALPHA,
// together the usual transparency pair.
const GLenum kBlendFactorsGLES[kBlendModeCount] = {
    GL_ZERO,      GL_ONE,                 GL_DST_COLOR, GL_SRC_COLOR,           GL_ONE_MINUS_DST_COLOR,
    GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE,
    GL_ONE_MINUS_SRC_ALPHA};
// GL_MIN and GL_MAX equal the ES 2.0 extension's GL_MIN_EXT and GL_MAX_EXT.
const GLenum kBlendOpsGLES[5] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};

// Out-of-range values of a bad description take the first entry instead of
// reading past the tables.
template<size_t Count>
GLenum TranslateGLES(const GLenum (&table)[Count], int32_t value)
{
    // With the five blend equations, 3 gives GL_MIN, while 7 and -1 both give GL_FUNC_ADD.
    return value >= 0 && size_t(value) < Count ? table[value] : table[0];
}

bool IsMinMaxGLES(uint32_t op)
{
    return op == GL_MIN || op == GL_MAX;
}
} // namespace

uint32_t CompareFunctionGLES(int32_t function, uint32_t compareOff)
{
    // The off code bypasses the table, so its entry 0 is reached only by out-of-range codes.
    return function == kFuncDisabled ? GLenum(compareOff) : TranslateGLES(kCompareFunctionsGLES, function);
}

GfxBlendState* CreateBlendStateGLES(DeviceStateGLES20& state, const GfxBlendDesc& desc)
{
    return state.blendStates.FindOrCreate(desc, [](const GfxBlendDesc& d) {
        BlendStateGLES20* made = new BlendStateGLES20;
        made->description = d;
        return made;
    });
}

GfxDepthState* CreateDepthStateGLES(DeviceStateGLES20& state, const GfxDepthDesc& desc, uint32_t compareOff)
{
    return state.depthStates.FindOrCreate(desc, [compareOff](const GfxDepthDesc& d) {
        DepthStateGLES20* made = new DepthStateGLES20;
        made->description = d;
        // Translated once, so applying the state just passes the value on. compareOff is not part
        // of the description handed to the lookup, so callers need to pass the same value for a
        // given state record.
        made->glFunc = CompareFunctionGLES(d.depthFunc, compareOff);
        return made;
    });
}

GfxStencilState* CreateStencilStateGLES(DeviceStateGLES20& state, const GfxStencilDesc& desc, uint32_t compareOff)
{
    return state.stencilStates.FindOrCreate(desc, [compareOff](const GfxStencilDesc& d) {
        StencilStateGLES20* made = new StencilStateGLES20;
        made->description = d;
        // Both faces are translated even if the GPU cannot treat them separately; that choice is
        // made when the state is applied.
        made->frontFunc = CompareFunctionGLES(d.stencilFuncFront, compareOff);
        made->frontFail = TranslateGLES(kStencilOpsGLES, d.stencilFailOpFront);
        made->frontDepthFail = TranslateGLES(kStencilOpsGLES, d.stencilZFailOpFront);
        made->frontPass = TranslateGLES(kStencilOpsGLES, d.stencilPassOpFront);
        made->backFunc = CompareFunctionGLES(d.stencilFuncBack, compareOff);
        made->backFail = TranslateGLES(kStencilOpsGLES, d.stencilFailOpBack);
        made->backDepthFail = TranslateGLES(kStencilOpsGLES, d.stencilZFailOpBack);
        made->backPass = TranslateGLES(kStencilOpsGLES, d.stencilPassOpBack);
        return made;
    });
}

GfxRasterState* CreateRasterStateGLES(DeviceStateGLES20& state, const GfxRasterDesc& desc)
{
    return state.rasterStates.FindOrCreate(desc, [](const GfxRasterDesc& d) {
        RasterStateGLES20* made = new RasterStateGLES20;
        made->description = d;
        return made;
    });
}

bool BeginBlendStateGLES(DeviceStateGLES20& state, const GfxBlendState* blend, float alphaRef, bool hasColorTarget,
                         BlendRequestGLES& request)
{
    // A new alpha reference alone lets the same state through. The reference is compared but not
    // updated here, as the alpha test belongs to the devices.
    if (blend == state.currentBlend && alphaRef == state.alphaReference)
        return false;
    // Null is recorded as well, so the next real state differs from it and is processed in full.
    state.currentBlend = static_cast<const BlendStateGLES20*>(blend);
    if (!blend)
        return false;
    const GfxBlendDesc& desc = blend->description;
    request.factors[0] = TranslateGLES(kBlendFactorsGLES, desc.srcBlend);
    request.factors[1] = TranslateGLES(kBlendFactorsGLES, desc.dstBlend);
    request.factors[2] = TranslateGLES(kBlendFactorsGLES, desc.srcBlendAlpha);
    request.factors[3] = TranslateGLES(kBlendFactorsGLES, desc.dstBlendAlpha);
    request.ops[0] = TranslateGLES(kBlendOpsGLES, desc.blendOp);
    request.ops[1] = TranslateGLES(kBlendOpsGLES, desc.blendOpAlpha);
    // With the add equation these factors give source × 1 + destination × 0, which is the plain
    // source, so blending can be switched off.
    request.blendOff = desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero && desc.srcBlendAlpha == kBlendOne &&
                       desc.dstBlendAlpha == kBlendZero;
    // Bits outside the four channels are dropped before the mask is compared with the recorded
    // one.
    request.mask = hasColorTarget ? desc.renderTargetWriteMask & kColorWriteAll : 0;
    return true;
}

void ApplyBlendRequestGLES(DeviceStateGLES20& state, const BlendRequestGLES& request, bool minMax)
{
    GlesFunctions& gl = Gl();
    const int mask = request.mask;
    // Handled before the early return below, because the colour mask applies whether or not
    // blending is on.
    if (mask != state.colorMask)
    {
        gl.glColorMask((mask & kColorWriteR) != 0, (mask & kColorWriteG) != 0, (mask & kColorWriteB) != 0,
                       (mask & kColorWriteA) != 0);
        state.colorMask = mask;
    }
    if (request.blendOff)
    {
        // The factors and equations in GL and in the record stay as they are, so they can still be
        // compared when blending comes back on. A recorded value that is neither 0 nor 1 forces
        // the call in both directions.
        if (state.blendEnabled != 0)
        {
            gl.glDisable(GL_BLEND);
            state.blendEnabled = 0;
        }
        return;
    }
    const uint32_t* factors = request.factors;
    if (int32_t(factors[0]) != state.blendFactors[0] || int32_t(factors[1]) != state.blendFactors[1] ||
        int32_t(factors[2]) != state.blendFactors[2] || int32_t(factors[3]) != state.blendFactors[3])
    {
        gl.glBlendFuncSeparate(factors[0], factors[1], factors[2], factors[3]);
        for (int i = 0; i < 4; ++i)
            state.blendFactors[i] = int32_t(factors[i]);
    }
    const uint32_t* ops = request.ops;
    // The two equations are sent as a pair or not at all. For GL_FUNC_ADD with GL_MAX and no
    // minMax, the colour equation is held back too; the record is left alone, so it still
    // describes GL.
    if ((int32_t(ops[0]) != state.blendEquations[0] || int32_t(ops[1]) != state.blendEquations[1]) &&
        ((!IsMinMaxGLES(ops[0]) && !IsMinMaxGLES(ops[1])) || minMax))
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

void ApplyRasterStateGLES(DeviceStateGLES20& state, const GfxRasterState* raster)
{
    state.currentRaster = static_cast<const RasterStateGLES20*>(raster);
    if (!raster)
        return;
    const GfxRasterDesc& desc = raster->description;
    GlesFunctions& gl = Gl();
    // There is no early return for an unchanged raster object; each value is compared with the
    // record instead.
    if (desc.cullMode != state.cullMode)
    {
        if (desc.cullMode == kCullBack || desc.cullMode == kCullFront)
        {
            // The face is chosen before culling is enabled. Going from back to front repeats the
            // enable, which has no further effect.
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
        // The test is needed only while one of the values is non-zero: going from (0, 0) to (1, 1)
        // enables it, and going back disables it.
        if (factor != 0.0f || units != 0.0f)
            gl.glEnable(GL_POLYGON_OFFSET_FILL);
        else
            gl.glDisable(GL_POLYGON_OFFSET_FILL);
        state.polygonOffset[0] = factor;
        state.polygonOffset[1] = units;
    }
}

void ApplyDepthStateGLES(DeviceStateGLES20& state, const GfxDepthState* depth)
{
    // Null leaves the current depth state in force, whereas the blend and stencil functions record
    // it.
    if (depth == state.currentDepth || !depth)
        return;
    // The previous object stands for what GL holds, so it must be kept before it is overwritten.
    // Code that changes depth settings directly has to set currentDepth to match, as ClearGLES
    // does.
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
            // Changing from one comparison to another needs only glDepthFunc. With no previous
            // state nothing is known about GL, so the test is enabled as well.
            if (!previous || previous->description.depthFunc == kFuncDisabled)
                gl.glEnable(GL_DEPTH_TEST);
            gl.glDepthFunc(next->glFunc);
        }
    }
    if (!previous || next->description.depthWrite != previous->description.depthWrite)
        gl.glDepthMask(next->description.depthWrite ? GL_TRUE : GL_FALSE);
}

void ApplyStencilStateGLES(DeviceStateGLES20& state, const GfxStencilState* stencil, int stencilRef)
{
    if (stencil == state.currentStencil && stencilRef == state.stencilReference)
        return;
    state.currentStencil = static_cast<const StencilStateGLES20*>(stencil);
    if (!stencil)
        return;
    // Past this point everything is sent again without comparing single values, even if only the
    // reference changed, say from 1 to 2.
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
        // These calls set both faces, so back faces follow the front settings here.
        gl.glStencilFunc(s.frontFunc, stencilRef, desc.readMask);
        gl.glStencilOp(s.frontFail, s.frontDepthFail, s.frontPass);
    }
    // Applies to both faces, so one call serves both branches.
    gl.glStencilMask(desc.writeMask);
    state.stencilReference = stencilRef;
}

void SetUserBackfaceGLES(DeviceStateGLES20& state, bool enable)
{
    if (uint8_t(enable) == state.userBackface)
        return;
    // Stored first, because the front-face update is given nothing but the state record.
    state.userBackface = enable;
    ApplyFrontFaceGLES20(state);
}

void SetNormalizationBackfaceGLES(DeviceStateGLES20& state, NormalizationMode mode, bool backface)
{
    // Recorded before the early return, as the mode can change while the backface flag stays the
    // same.
    state.normalization = mode;
    if (uint8_t(backface) == state.backface)
        return;
    state.backface = backface;
    ApplyFrontFaceGLES20(state);
}

void ClearGLES(GfxDevice& device, DeviceStateGLES20& state, uint32_t clearFlags, const ColorRGBA& color, float depth,
               int stencil, bool hasColorTarget)
{
    if (!hasColorTarget)
        clearFlags &= ~uint32_t(kGfxClearColor);
    GlesFunctions& gl = Gl();
    GLbitfield bits = 0;
    if (clearFlags & kGfxClearColor)
    {
        // glClear obeys the colour mask, so a channel that is masked off would keep its old
        // contents.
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
        // Describes what the calls below leave in GL: writes on, test off. The next depth state is
        // compared with it, so one with GL_LEQUAL and writes on enables the test and sends its
        // function, but skips the depth mask.
        GfxDepthDesc writeOnly;
        writeOnly.depthWrite = true;
        writeOnly.depthFunc = kFuncDisabled;
        state.currentDepth = static_cast<const DepthStateGLES20*>(device.CreateDepthState(writeOnly));
        // This comparison does not outlive the clear: the record says the test is off, so the next
        // state that turns it on sends its own.
        gl.glDepthFunc(GL_NEVER);
        gl.glDisable(GL_DEPTH_TEST);
        gl.glDepthMask(GL_TRUE);
        gl.glClearDepthf(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        // With no current state recorded, the next stencil state is sent in full, which undoes the
        // disabled test and the mask set below.
        state.currentStencil = nullptr;
        state.stencilReference = -1;
        gl.glDisable(GL_STENCIL_TEST);
        // The clear obeys the stencil mask, so all eight bits are opened.
        gl.glStencilMask(255);
        gl.glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // Also without bits: one clear per call, whatever was dropped.
    gl.glClear(bits);
}

void EnableScissorGLES(DeviceStateGLES20& state, int x, int y, int width, int height)
{
    if (state.scissorEnabled != 1)
    {
        Gl().glEnable(GL_SCISSOR_TEST);
        state.scissorEnabled = 1;
    }
    // Updated even if the test was already on. A caller that wants to compare with the old
    // rectangle has to do so before this call.
    state.scissor[0] = x;
    state.scissor[1] = y;
    state.scissor[2] = width;
    state.scissor[3] = height;
}

void DisableScissorGLES(DeviceStateGLES20& state)
{
    // The recorded rectangle is left as it was; only the test changes.
    if (state.scissorEnabled != 0)
    {
        Gl().glDisable(GL_SCISSOR_TEST);
        state.scissorEnabled = 0;
    }
}
