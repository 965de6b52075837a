// Buffers and texture generation of the OpenGL ES 3.0 device, and the slots
// whose support is still to come: they accept the calls and answer as a
// device without that support does (no texture combiners; nothing drawn
// immediately). Readback reads the
// current target as it is.

#include "GfxDeviceGLES30.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES30.h"
#include "Runtime/GraphicsDevice/GLES/DynamicGLES3VBO.h"
#include "Runtime/GraphicsDevice/GLES/GLES3VBO.h"
#include "Runtime/GraphicsDevice/VBO.h"

#include "Platform/Gles/GlesFunctions.h"

TextureCombinersHandle GfxDeviceGLES30::CreateTextureCombiners(int, const Shadewright::TextureStage*,
                                                               const Shadewright::PropertySheet*, bool, bool)
{
    return TextureCombinersHandle();
}

void GfxDeviceGLES30::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
    combiners = TextureCombinersHandle();
}

void GfxDeviceGLES30::SetTextureCombiners(TextureCombinersHandle, const Shadewright::PropertySheet*) {}

void GfxDeviceGLES30::SetTextureCombinersThreadable(TextureCombinersHandle, const TextureBindingRecord*,
                                                    const Vector4f*)
{
}

void GfxDeviceGLES30::SetShadersThreadable(const ChannelBindings*, GpuProgram* const programs[kShaderTypeCount],
                                           const GpuProgramParameters* const parameters[kShaderTypeCount],
                                           const uint8_t* const[kShaderTypeCount])
{
    m_State->program = programs ? programs[kShaderVertex] : nullptr;
    m_State->programParameters = m_State->program && parameters ? parameters[kShaderVertex] : nullptr;
}

void GfxDeviceGLES30::CreateShaderParameters(Shadewright::SubProgram*, FogMode) {}

VBO* GfxDeviceGLES30::CreateVBO()
{
    VBO* vbo = KELTO_NEW(GLES3VBO, kMemGfxDevice)(*this);
    LinkVBO(*vbo);
    return vbo;
}

void GfxDeviceGLES30::DeleteVBO(VBO* vbo)
{
    if (!vbo)
        return;
    UnlinkVBO(*vbo);
    KELTO_DELETE(vbo, kMemGfxDevice);
}

DynamicVBO* GfxDeviceGLES30::GetDynamicVBO()
{
    if (!m_DynamicVBO)
        m_DynamicVBO = std::make_unique<DynamicGLES3VBO>(*this);
    return m_DynamicVBO.get();
}

void GfxDeviceGLES30::ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) {}

void GfxDeviceGLES30::ImmediateVertex(float, float, float) {}
void GfxDeviceGLES30::ImmediateNormal(float, float, float) {}
void GfxDeviceGLES30::ImmediateColor(float, float, float, float) {}
void GfxDeviceGLES30::ImmediateTexCoordAll(float, float, float) {}
void GfxDeviceGLES30::ImmediateTexCoord(int, float, float, float) {}
void GfxDeviceGLES30::ImmediateBegin(GfxPrimitiveType) {}
void GfxDeviceGLES30::ImmediateEnd() {}

bool GfxDeviceGLES30::ReadbackPixels(int x, int y, int width, int height, uint8_t* destination)
{
    if (!destination || width <= 0 || height <= 0)
        return false;
    GlesFunctions& gl = Gl();
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, destination);
    return true;
}

bool GfxDeviceGLES30::ReadbackImage(ImageReference&, int, int, int, int, int, int)
{
    return false;
}

void GfxDeviceGLES30::GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int) {}

void GfxDeviceGLES30::BeforeDrawCall(bool) {}

// Texture generation only matters to the fixed-function programs.
bool GfxDeviceGLES30::IsPositionRequiredForTexGen(int unit) const
{
    return unit >= 0 && unit < m_State->activeUnitCount && !m_State->program &&
           (m_State->texGenPositionMask & (1u << unit)) != 0;
}

bool GfxDeviceGLES30::IsNormalRequiredForTexGen(int unit) const
{
    return unit >= 0 && unit < m_State->activeUnitCount && !m_State->program &&
           (m_State->texGenNormalMask & (1u << unit)) != 0;
}

bool GfxDeviceGLES30::IsPositionRequiredForAnyTexGen() const
{
    return !m_State->program && m_State->texGenPositionMask != 0;
}

bool GfxDeviceGLES30::IsNormalRequiredForAnyTexGen() const
{
    return !m_State->program && m_State->texGenNormalMask != 0;
}
