/*
 * Builds the call log and applies the state, transform, light, viewport and scissor calls that
 * tests query afterwards. A logged setter writes its line before it changes anything, so calls
 * that turn out to have no effect show as well; switching recording off drops the text but not the
 * changes. State objects come from per-kind caches, and the Set* methods compare their pointers
 * with the current ones. View, projection and flip changes all end in UpdateDeviceProjection,
 * which refreshes the matrices derived from them.
 */
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice_Local.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullBuffers.h"
#include "Runtime/GraphicsDevice/VertexLightRecord.h"

#include <cstdarg>
#include <cstring>

namespace
{
// %g drops trailing zeros, giving "(1, 0.5, 0, 1)", and keeps six significant digits, so colours
// that differ only beyond those read the same.
std::string ColorText(const ColorRGBA& c)
{
    return FormatString("(%g, %g, %g, %g)", c.r, c.g, c.b, c.a);
}

std::string MatrixText(const Matrix4x4f& m)
{
    return FloatsCallText(m.GetPtr(), 16);
}

// The cache's object for d; a new one is numbered in creation order.
template<class Description, class NullState>
NullState* FindOrCreateNumbered(RenderStateCache<Description, NullState>& cache, const Description& d)
{
    // The callback runs only for a description not seen before. Numbers start at 1, which leaves 0
    // to mean null in the Set* lines, and each kind counts separately, so blend#1 and depth#1 can
    // both exist.
    return cache.FindOrCreate(d, [&cache](const Description& description) {
        auto* state = new NullState();
        state->description = description;
        state->number = int(cache.GetCount()) + 1;
        return state;
    });
}
} // namespace

// Spaces part the values so that commas part only the arguments: three floats read "[1 0 0.5]". A
// count of zero gives "[]", and a null pointer gives "null" without being read.
std::string FloatsCallText(const float* values, int count)
{
    if (!values)
        return "null";
    std::string text = "[";
    for (int i = 0; i < count; ++i)
        text += FormatString(i ? " %g" : "%g", values[i]);
    return text + "]";
}

RecordingNullGfxDevice::RecordingNullGfxDevice()
{
    // Comes first so that the values set below stand over whatever the reset leaves.
    ResetBaseState();
    m_IsThreadable = true;
    m_Renderer = kGfxRendererNull;
    m_GLConventions = true;
    m_SecondConventionFlag = false;

    for (bool isColor : {true, false})
    {
        auto record = std::make_unique<NullSurface>();
        record->isColor = isColor;
        record->isBackBuffer = true;
        (isColor ? m_BackBufferColor : m_BackBufferDepth) = RenderSurfaceHandle(record.get());
        // Moving the owner does not move the surface, so the handle made from record.get() stays
        // good for as long as m_Surfaces keeps the record.
        m_Surfaces.push_back(std::move(record));
    }
    m_ActiveColor[0] = m_BackBufferColor;
    m_ActiveDepth = m_BackBufferDepth;

    m_World.SetIdentity();
    m_View.SetIdentity();
    m_Projection.SetIdentity();
    // Needs the three identities above, as it derives its results from the projection and view.
    UpdateDeviceProjection();
    InvalidateState();
    // InvalidateState has just logged itself; a new device must start with an empty log.
    m_Calls.clear();
}

// Defined here, where the surface and dynamic VBO types are complete; the header only declares
// them, and unique_ptr cannot delete an incomplete type.
RecordingNullGfxDevice::~RecordingNullGfxDevice() = default;

void RecordingNullGfxDevice::Record(const char* name)
{
    if (!m_Recording)
        return;
    m_Calls.push_back(std::string(name) + "()");
}

void RecordingNullGfxDevice::Record(const char* name, const char* format, ...)
{
    if (!m_Recording)
        return;
    va_list args;
    va_start(args, format);
    // For example, the name "SetViewport" with 0, 0, 64, 32 becomes "SetViewport(0, 0, 64, 32)".
    // Ready-made text must be passed through "%s", never as the format, or a percent sign in it
    // would be read as a conversion.
    m_Calls.push_back(std::string(name) + "(" + FormatStringVA(format, args) + ")");
    va_end(args);
}

std::string RecordingNullGfxDevice::GetCallsText() const
{
    std::string text;
    for (const std::string& call : m_Calls)
    {
        // The separator goes before each line but the first, so there is no trailing newline and
        // an empty log gives an empty string.
        if (!text.empty())
            text += '\n';
        text += call;
    }
    return text;
}

int RecordingNullGfxDevice::CountCalls(const char* name) const
{
    const size_t length = std::strlen(name);
    int count = 0;
    // The bracket test stops a name from matching longer ones: "Draw" counts "Draw(...)" but not
    // "DrawChunk(...)".
    for (const std::string& call : m_Calls)
        if (call.compare(0, length, name) == 0 && call.size() > length && call[length] == '(')
            ++count;
    return count;
}

// --- Render state.

void RecordingNullGfxDevice::InvalidateState()
{
    Record("InvalidateState");
    // With null as current, the next Set* of any object differs and is applied. The alpha and
    // stencil references can stay, since the pointer test alone already fails.
    m_CurrentBlend = nullptr;
    m_CurrentDepth = nullptr;
    m_CurrentStencil = nullptr;
    m_CurrentRaster = nullptr;
}

GfxBlendState* RecordingNullGfxDevice::CreateBlendState(const GfxBlendDesc& d)
{
    Record("CreateBlendState", "%d, %d, %d, %d, %d, %d, %d, %d, %d", d.srcBlend, d.dstBlend, d.srcBlendAlpha,
           d.dstBlendAlpha, d.blendOp, d.blendOpAlpha, d.renderTargetWriteMask, d.alphaTest, int(d.alphaToMask));
    // An equal description returns the same pointer, though the call is logged each time;
    // SetBlendState relies on this when it compares pointers.
    return FindOrCreateNumbered(m_BlendStates, d);
}

GfxDepthState* RecordingNullGfxDevice::CreateDepthState(const GfxDepthDesc& d)
{
    Record("CreateDepthState", "%d, %d", int(d.depthWrite), d.depthFunc);
    return FindOrCreateNumbered(m_DepthStates, d);
}

GfxStencilState* RecordingNullGfxDevice::CreateStencilState(const GfxStencilDesc& d)
{
    Record("CreateStencilState", "%d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d", int(d.stencilEnable), d.readMask,
           d.writeMask, d.stencilFuncFront, d.stencilPassOpFront, d.stencilFailOpFront, d.stencilZFailOpFront,
           d.stencilFuncBack, d.stencilPassOpBack, d.stencilFailOpBack, d.stencilZFailOpBack);
    return FindOrCreateNumbered(m_StencilStates, d);
}

GfxRasterState* RecordingNullGfxDevice::CreateRasterState(const GfxRasterDesc& d)
{
    Record("CreateRasterState", "%d, %d, %g", d.cullMode, d.depthBias, d.slopeScaledDepthBias);
    return FindOrCreateNumbered(m_RasterStates, d);
}

// A Set* of the object already current (with the same reference) applies
// nothing; anything else counts as one application.
void RecordingNullGfxDevice::SetBlendState(const GfxBlendState* state, float alphaRef)
{
    Record("SetBlendState", "blend#%d, %g", state ? static_cast<const NullBlendState*>(state)->number : 0, alphaRef);
    // Null is logged as blend#0 and leaves the current state alone. The reference is part of the
    // comparison: one object set with 0.5, 0.5 and then 0.3 is applied for the first and third
    // calls, if it was not current before.
    if (!state || (state == m_CurrentBlend && alphaRef == m_CurrentAlphaRef))
        return;
    m_CurrentBlend = state;
    m_CurrentAlphaRef = alphaRef;
    ++m_StateApplyCount;
}

void RecordingNullGfxDevice::SetRasterState(const GfxRasterState* state)
{
    Record("SetRasterState", "raster#%d", state ? static_cast<const NullRasterState*>(state)->number : 0);
    if (!state || state == m_CurrentRaster)
        return;
    m_CurrentRaster = state;
    ++m_StateApplyCount;
}

void RecordingNullGfxDevice::SetDepthState(const GfxDepthState* state)
{
    Record("SetDepthState", "depth#%d", state ? static_cast<const NullDepthState*>(state)->number : 0);
    if (!state || state == m_CurrentDepth)
        return;
    m_CurrentDepth = state;
    // Depth writes have no say here; only the compare function decides whether testing is on.
    m_DepthTestEnabled = state->description.depthFunc != kFuncDisabled;
    ++m_StateApplyCount;
}

void RecordingNullGfxDevice::SetStencilState(const GfxStencilState* state, int stencilRef)
{
    Record("SetStencilState", "stencil#%d, %d", state ? static_cast<const NullStencilState*>(state)->number : 0,
           stencilRef);
    if (!state || (state == m_CurrentStencil && stencilRef == m_CurrentStencilRef))
        return;
    m_CurrentStencil = state;
    m_CurrentStencilRef = stencilRef;
    ++m_StateApplyCount;
}

void RecordingNullGfxDevice::SetUserBackfaceMode(bool enable)
{
    Record("SetUserBackfaceMode", "%d", int(enable));
}

// --- Transforms. The view and projection also feed the built-in values, as
// on every back end.

void RecordingNullGfxDevice::UpdateDeviceProjection()
{
    // Works on a copy, so that GetProjectionMatrix still returns exactly what the caller set.
    m_DeviceProjection = m_Projection;
    CalculateDeviceProjectionMatrix(m_DeviceProjection, m_GLConventions, m_FlipProjectionY);
    // Uses the plain projection, so neither the flip nor the conventions alter this value.
    m_BuiltinParamValues.matrices[kShaderMatViewProj] = m_Projection * m_View;
}

void RecordingNullGfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    if (m_Recording)
        Record("SetWorldMatrix", "%s", MatrixText(matrix).c_str());
    // Nothing derived needs refreshing, because GetWorldViewMatrix multiplies on demand.
    m_World = matrix;
}

void RecordingNullGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    if (m_Recording)
        Record("SetViewMatrix", "%s", MatrixText(matrix).c_str());
    m_View = matrix;
    // Setting the view discards the world matrix, so callers must set the world after the view.
    m_World.SetIdentity();
    m_BuiltinParamValues.matrices[kShaderMatView] = matrix;
    // Must follow the store to m_View, or the view-projection value would be built from the old
    // view.
    UpdateDeviceProjection();
}

void RecordingNullGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    if (m_Recording)
        Record("SetProjectionMatrix", "%s", MatrixText(matrix).c_str());
    m_Projection = matrix;
    m_BuiltinParamValues.matrices[kShaderMatProj] = matrix;
    UpdateDeviceProjection();
}

void RecordingNullGfxDevice::GetWorldViewMatrix(Matrix4x4f& out) const
{
    MultiplyMatrices4x4(m_View, m_World, out);
}

void RecordingNullGfxDevice::SetFlipProjectionY(bool flip)
{
    GfxDevice::SetFlipProjectionY(flip);
    // Without this the device projection would keep the old flip until the next view or projection
    // change. The method itself logs nothing.
    UpdateDeviceProjection();
}

void RecordingNullGfxDevice::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    Record("SetNormalizationBackface", "%d, %d", int(mode), int(backface));
}

// --- Fixed function.

void RecordingNullGfxDevice::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    Record("SetFFLighting", "%d, %d, %d", int(on), int(separateSpecular), int(colorMaterial));
}

void RecordingNullGfxDevice::SetMaterial(const ColorRGBA& ambient, const ColorRGBA& diffuse,
                                         const ColorRGBA& specular, const ColorRGBA& emissive, float shininess)
{
    if (m_Recording)
        Record("SetMaterial", "%s, %s, %s, %s, %g", ColorText(ambient).c_str(), ColorText(diffuse).c_str(),
               ColorText(specular).c_str(), ColorText(emissive).c_str(), shininess);
}

void RecordingNullGfxDevice::SetColor(const ColorRGBA& color)
{
    if (m_Recording)
        Record("SetColor", "%s", ColorText(color).c_str());
}

void RecordingNullGfxDevice::DisableLights(int startLight)
{
    Record("DisableLights", "%d", startLight);
}

void RecordingNullGfxDevice::SetLight(int light, const VertexLightRecord& data)
{
    if (m_Recording)
        Record("SetLight", "%d, %d, %s, %s, %s, %g, %g, %g", light, data.type, FloatsCallText(data.position, 3).c_str(),
               FloatsCallText(data.spotDirection, 3).c_str(), FloatsCallText(data.color, 4).c_str(), data.range,
               data.quadAtten, data.spotAngle);
    // Only lights 0 to 7 feed the built-in values; light 8 or -1 is logged and otherwise ignored.
    if (light >= 0 && light < 8)
        SetupVertexLight(m_BuiltinParamValues, light, data);
}

void RecordingNullGfxDevice::SetAmbient(const ColorRGBA& ambient)
{
    if (m_Recording)
        Record("SetAmbient", "%s", ColorText(ambient).c_str());
}

void RecordingNullGfxDevice::EnableFog(const GfxFogParams& fog)
{
    if (m_Recording)
        Record("EnableFog", "%d, %s, %g, %g, %g", fog.mode, FloatsCallText(fog.color, 4).c_str(), fog.start, fog.end,
               fog.density);
}

void RecordingNullGfxDevice::DisableFog()
{
    Record("DisableFog");
}

// --- Viewport and scissor.

void RecordingNullGfxDevice::SetViewport(int x, int y, int width, int height)
{
    Record("SetViewport", "%d, %d, %d, %d", x, y, width, height);
    m_Viewport = RectInt{x, y, width, height};
}

void RecordingNullGfxDevice::SetScissorRect(int x, int y, int width, int height)
{
    Record("SetScissorRect", "%d, %d, %d, %d", x, y, width, height);
    m_Scissor = RectInt{x, y, width, height};
    // Setting a rectangle also switches the scissor on; there is no separate enable call.
    m_ScissorEnabled = true;
}

void RecordingNullGfxDevice::DisableScissor()
{
    Record("DisableScissor");
    // The rectangle is kept, so GetScissorRect still answers with the last one set.
    m_ScissorEnabled = false;
}

void RecordingNullGfxDevice::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, int stencil)
{
    // There are no pixels to clear, so the log line is the whole effect, and the state apply count
    // does not move.
    if (m_Recording)
        Record("Clear", "%u, %s, %g, %d", clearFlags, ColorText(color).c_str(), depth, stencil);
}
