// Render state of the OpenGL ES 3.0 device: state objects and their
// application with every GL call skipped that would set what GL already
// has, clears, winding, viewport, scissor and the fixed-function values the
// draw preparation reads.

#include "GfxDeviceGLES30.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES30.h"
#include "Runtime/GraphicsDevice/GLES/RenderStateGLES.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES30.h"
#include "Runtime/GraphicsDevice/GLES/FramebufferCacheGLES30.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/VertexLightRecord.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>

namespace
{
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
        const RenderSurfaceGLES30* colour = current->description.colour[i];
        if (colour && colour->kind != kSurfacePlaceholderGLES30)
            return true;
    }
    return false;
}
} // namespace

GfxBlendState* GfxDeviceGLES30::CreateBlendState(const GfxBlendDesc& desc)
{
    return CreateBlendStateGLES(*m_State, desc);
}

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

GfxRasterState* GfxDeviceGLES30::CreateRasterState(const GfxRasterDesc& desc)
{
    return CreateRasterStateGLES(*m_State, desc);
}

void GfxDeviceGLES30::SetBlendState(const GfxBlendState* blend, float alphaRef)
{
    DeviceStateGLES30& state = *m_State;
    BlendRequestGLES request;
    if (!BeginBlendStateGLES(state, blend, alphaRef, HasColorTargetGLES30(state), request))
        return;
    ApplyBlendRequestGLES(state, request, true);
    // ES 3.0 has no alpha test: the programs read the function and reference.
    state.alphaFunction = uint8_t(blend->description.alphaTest);
    state.alphaReference = alphaRef;
}

void GfxDeviceGLES30::SetRasterState(const GfxRasterState* raster)
{
    ApplyRasterStateGLES(*m_State, raster);
}

void GfxDeviceGLES30::SetDepthState(const GfxDepthState* depth)
{
    ApplyDepthStateGLES(*m_State, depth);
}

void GfxDeviceGLES30::SetStencilState(const GfxStencilState* stencil, int stencilRef)
{
    ApplyStencilStateGLES(*m_State, stencil, stencilRef);
}

void GfxDeviceGLES30::SetUserBackfaceMode(bool enable)
{
    SetUserBackfaceGLES(*m_State, enable);
}

void GfxDeviceGLES30::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    SetNormalizationBackfaceGLES(*m_State, mode, backface);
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

void GfxDeviceGLES30::GetViewport(RectInt& out) const
{
    const int32_t* viewport = m_State->viewport;
    out = RectInt{viewport[0], viewport[1], viewport[2], viewport[3]};
}

void GfxDeviceGLES30::SetScissorRect(int x, int y, int width, int height)
{
    EnableScissorGLES(*m_State, x, y, width, height);
    Gl().glScissor(x, y, width, height);
}

void GfxDeviceGLES30::DisableScissor()
{
    DisableScissorGLES(*m_State);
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
    BuiltinShaderParamValues& values = GetBuiltinParamValues();
    values.matrices[kShaderMatView] = matrix;
    MultiplyMatrices4x4(m_State->projectionMatrix, matrix, values.matrices[kShaderMatViewProj]);
}

void GfxDeviceGLES30::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_State->projectionMatrix = matrix;
    m_State->matrixDirty |= kProjectionMatrixDirtyGLES20;
    BuiltinShaderParamValues& values = GetBuiltinParamValues();
    values.matrices[kShaderMatProj] = matrix;
    MultiplyMatrices4x4(matrix, m_ViewMatrix, values.matrices[kShaderMatViewProj]);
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
    // Only the diffuse alpha reaches the lit colour.
    m_State->materialAmbient[3] = 1.0f;
    m_State->materialSpecular[3] = 1.0f;
    m_State->materialEmissive[3] = 1.0f;
    m_State->shininess = std::clamp(shininess, 0.0f, 1.0f) * 128.0f;
}

void GfxDeviceGLES30::SetColor(const ColorRGBA& color)
{
    CopyColorGLES30(m_State->currentColor, color);
    ImmediateColor(color.r, color.g, color.b, color.a);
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
    const int kept = std::clamp(startLight, 0, std::min(int(g_GraphicsCaps.maxLights), int(kLightsGLES20)));
    m_State->enabledLightCount = std::min(m_State->enabledLightCount, kept);
}

void GfxDeviceGLES30::SetLight(int light, const VertexLightRecord& data)
{
    if (light < 0 || light >= kLightsGLES20 || light >= g_GraphicsCaps.maxLights)
        return;
    m_State->lightTypes[light] = data.type;
    m_State->enabledLightCount = std::max(m_State->enabledLightCount, light + 1);
    SetupVertexLight(GetBuiltinParamValues(), light, data);
}

void GfxDeviceGLES30::SetAmbient(const ColorRGBA& ambient)
{
    CopyColorGLES30(m_State->ambientLight, ambient);
    GetBuiltinParamValues().vectors[kShaderVecLightModelAmbient] = Vector4f(ambient.r, ambient.g, ambient.b, ambient.a);
}

void GfxDeviceGLES30::EnableFog(const GfxFogParams& fog)
{
    m_State->fog = fog;
}

void GfxDeviceGLES30::DisableFog()
{
    m_State->fog.mode = kFogDisabled;
}
