// The OpenGL ES 2.0 device's transforms, fixed-function values, frames and
// draw preparation in their plain form: values are stored, pending targets
// bound before anything reaches the target. The dynamic vertex buffer and
// immediate geometry are not available yet: their
// creation answers null and their calls do nothing.

#include "GfxDeviceGLES20.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES20.h"
#include "Runtime/GraphicsDevice/GLES/DynamicGLES2VBO.h"
#include "Runtime/GraphicsDevice/GLES/GLES2VBO.h"
#include "Runtime/GraphicsDevice/GLES/RenderSurfaceGLES20.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/NativeTextureMap.h"
#include "Runtime/GraphicsDevice/VertexLightRecord.h"

#include "Platform/Gles/GlesFunctions.h"

#include <cstring>

namespace
{
void CopyColor(float (&to)[4], const ColorRGBA& from)
{
    to[0] = from.r, to[1] = from.g, to[2] = from.b, to[3] = from.a;
}
} // namespace

void GfxDeviceGLES20::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_State->worldMatrix = matrix;
    m_State->matrixDirty |= kWorldMatrixDirtyGLES20;
}

void GfxDeviceGLES20::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_ViewMatrix = matrix;
    m_State->matrixDirty |= kViewMatrixDirtyGLES20;
}

void GfxDeviceGLES20::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_State->projectionMatrix = matrix;
    m_DeviceProjection = matrix;
    m_State->matrixDirty |= kProjectionMatrixDirtyGLES20;
}

void GfxDeviceGLES20::GetWorldViewMatrix(Matrix4x4f& out) const
{
    out = m_ViewMatrix * m_State->worldMatrix;
}

const Matrix4x4f& GfxDeviceGLES20::GetWorldMatrix() const
{
    return m_State->worldMatrix;
}

const Matrix4x4f& GfxDeviceGLES20::GetViewMatrix() const
{
    return m_ViewMatrix;
}

const Matrix4x4f& GfxDeviceGLES20::GetProjectionMatrix() const
{
    return m_State->projectionMatrix;
}

const Matrix4x4f& GfxDeviceGLES20::GetDeviceProjectionMatrix() const
{
    return m_DeviceProjection;
}

void GfxDeviceGLES20::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    m_State->lighting = on;
    m_State->specular = separateSpecular;
    m_State->colorMaterial = uint8_t(colorMaterial);
}

void GfxDeviceGLES20::SetMaterial(const ColorRGBA& ambient, const ColorRGBA& diffuse, const ColorRGBA& specular,
                                  const ColorRGBA& emissive, float shininess)
{
    CopyColor(m_State->materialAmbient, ambient);
    CopyColor(m_State->materialDiffuse, diffuse);
    CopyColor(m_State->materialSpecular, specular);
    CopyColor(m_State->materialEmissive, emissive);
    m_State->shininess = shininess < 0 ? 0 : shininess > 128 ? 128 : shininess;
}

void GfxDeviceGLES20::SetColor(const ColorRGBA& color)
{
    CopyColor(m_State->currentColor, color);
}

bool GfxDeviceGLES20::IsShaderActive(ShaderType stage) const
{
    return (stage == kShaderVertex || stage == kShaderFragment) && m_State->program != nullptr;
}

void GfxDeviceGLES20::DestroyGpuProgramParameters(GpuProgramParameters* parameters)
{
    delete parameters;
}

void GfxDeviceGLES20::SetShadersThreadable(const ChannelBindings*, GpuProgram* const programs[kShaderTypeCount],
                                           const GpuProgramParameters* const parameters[kShaderTypeCount],
                                           const uint8_t* const[kShaderTypeCount])
{
    m_State->program = programs ? programs[kShaderVertex] : nullptr;
    m_State->programParameters = m_State->program && parameters ? parameters[kShaderVertex] : nullptr;
}

void GfxDeviceGLES20::CreateShaderParameters(Shadewright::SubProgram*, FogMode) {}

void GfxDeviceGLES20::DisableLights(int startLight)
{
    if (startLight < m_State->enabledLightCount)
        m_State->enabledLightCount = startLight < 0 ? 0 : startLight;
}

void GfxDeviceGLES20::SetLight(int light, const VertexLightRecord& data)
{
    if (light < 0 || light >= g_GraphicsCaps.maxLights || light >= kLightsGLES20)
        return;
    m_State->lightTypes[light] = data.type;
    if (light >= m_State->enabledLightCount)
        m_State->enabledLightCount = light + 1;
}

void GfxDeviceGLES20::SetAmbient(const ColorRGBA& ambient)
{
    CopyColor(m_State->ambientLight, ambient);
}

void GfxDeviceGLES20::EnableFog(const GfxFogParams& fog)
{
    m_State->fog = fog;
}

void GfxDeviceGLES20::DisableFog()
{
    m_State->fog.mode = kFogDisabled;
}

VBO* GfxDeviceGLES20::CreateVBO()
{
    GLES2VBO* vbo = KELTO_NEW(GLES2VBO, kMemGfxDevice)(*this);
    LinkVBO(*vbo);
    return vbo;
}

void GfxDeviceGLES20::DeleteVBO(VBO* vbo)
{
    if (!vbo)
        return;
    UnlinkVBO(*vbo);
    KELTO_DELETE(vbo, kMemGfxDevice);
}

DynamicVBO* GfxDeviceGLES20::GetDynamicVBO()
{
    if (!m_DynamicVBO)
        m_DynamicVBO = std::make_unique<DynamicGLES2VBO>(*this);
    return m_DynamicVBO.get();
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                              int, TextureDimension dim, int format, uint32_t flags)
{
    return RenderSurfaceHandle(CreateColorSurfaceGLES20(texture, 0, width, height, dim, flags, format, samples));
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                              TextureDimension, int depthFormat, uint32_t flags)
{
    return RenderSurfaceHandle(CreateDepthSurfaceGLES20(texture, 0, width, height, flags, depthFormat, samples));
}

void GfxDeviceGLES20::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    RenderSurfaceGLES20* record = SurfaceRecordGLES20(surface);
    if (!record || record->isBackBuffer)
        return;
    DestroySurfaceGLES20(record);
    surface.Reset();
    InvalidateState();
}

void GfxDeviceGLES20::SetRenderTargets(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                       int mipLevel, CubemapFace face)
{
    RenderSurfaceGLES20* records[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < count && i < 4; ++i)
        records[i] = colors ? SurfaceRecordGLES20(colors[i]) : nullptr;
    SetRenderTargetsGLES20(count, records, SurfaceRecordGLES20(depth), mipLevel, face);
}

void GfxDeviceGLES20::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    ResolveColorSurfaceGLES20(SurfaceRecordGLES20(source), SurfaceRecordGLES20(destination));
}

void GfxDeviceGLES20::DiscardContents(RenderSurfaceHandle& surface)
{
    MarkDiscardContentsGLES20(SurfaceRecordGLES20(surface));
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderColorSurface(int) const
{
    return RenderSurfaceHandle(GetActiveRenderColorSurfaceGLES20());
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderDepthSurface() const
{
    return RenderSurfaceHandle(GetActiveRenderDepthSurfaceGLES20());
}

int GfxDeviceGLES20::GetCurrentTargetFormat() const
{
    const int format = GetCurrentTargetFormatGLES20();
    return format >= 0 && format < kRenderTextureFormatCapsCount && g_GraphicsCaps.supportsRenderTextureFormat[format]
               ? format
               : 0;
}

int GfxDeviceGLES20::GetDefaultHDRTargetFormat() const
{
    return g_GraphicsCaps.supportsRenderTextureFormat[2] ? 2 : GetCurrentTargetFormat();
}

void GfxDeviceGLES20::BeginFrame()
{
    m_InsideFrame = true;
    BeginFrameSurfacesGLES20(true);
}

void GfxDeviceGLES20::EndFrame()
{
    m_FinishedBeforeTextureUpdate = false;
    EndFrameSurfacesGLES20();
    m_InsideFrame = false;
}

void GfxDeviceGLES20::PresentFrame()
{
    const GfxDeviceServices& services = GetGfxDeviceServices();
    if (services.presentFrameToShell)
        services.presentFrameToShell(*this);
}

void GfxDeviceGLES20::FinishRendering()
{
    Gl().glFinish();
}

void GfxDeviceGLES20::ImmediateVertex(float, float, float) {}
void GfxDeviceGLES20::ImmediateNormal(float, float, float) {}
void GfxDeviceGLES20::ImmediateColor(float, float, float, float) {}
void GfxDeviceGLES20::ImmediateTexCoordAll(float, float, float) {}
void GfxDeviceGLES20::ImmediateTexCoord(int, float, float, float) {}
void GfxDeviceGLES20::ImmediateBegin(GfxPrimitiveType) {}
void GfxDeviceGLES20::ImmediateEnd() {}

void GfxDeviceGLES20::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                                            int height)
{
    BindPendingTargetsGLES20();
    CopyIntoRenderTextureGLES20(SurfaceRecordGLES20(color), x, y, width, height);
}

void GfxDeviceGLES20::BeforeDrawCall(bool)
{
    BindPendingTargetsGLES20();
}

bool GfxDeviceGLES20::IsPositionRequiredForTexGen(int unit) const
{
    return unit >= 0 && unit < 32 && (m_State->texGenPositionMask >> unit) & 1;
}

bool GfxDeviceGLES20::IsNormalRequiredForTexGen(int unit) const
{
    return unit >= 0 && unit < 32 && (m_State->texGenNormalMask >> unit) & 1;
}

bool GfxDeviceGLES20::IsPositionRequiredForAnyTexGen() const
{
    return m_State->texGenPositionMask != 0;
}

bool GfxDeviceGLES20::IsNormalRequiredForAnyTexGen() const
{
    return m_State->texGenNormalMask != 0;
}

bool GfxDeviceGLES20::HandleInvalidState()
{
    const GfxDeviceServices& services = GetGfxDeviceServices();
    const int context = services.checkGraphicsContext ? services.checkGraphicsContext() : 1;
    if (context == 0)
        return false;
    if (context == 2)
        RecreateResourcesAfterContextLoss();
    InvalidateState();
    return true;
}

void GfxDeviceGLES20::RecreateResourcesAfterContextLoss()
{
    // Every GL name the device holds belongs to the lost context: forget
    // them without GL calls; owners rebuild their buffers when they see the
    // loss, everything else is made again on next use.
    NotifyVBOsOfContextLoss();
    if (m_DynamicVBO)
        m_DynamicVBO->FreeChunkBuffers();
    const GfxDeviceServices& services = GetGfxDeviceServices();
    if (services.reuploadAllTextures)
        services.reuploadAllTextures(true, true, 0);
    if (services.reloadAllShaders)
        services.reloadAllShaders();
    if (services.releaseAllRenderTextures)
        services.releaseAllRenderTextures();
    ForgetFramebuffersGLES20();
    m_State->resolveFramebuffers[0] = m_State->resolveFramebuffers[1] = 0;
    InvalidateState();
}
