// Slots of the OpenGL ES 3.0 device whose buffers, programs and draw
// preparation are still to come: they accept the calls and answer as a
// device without that support does (null buffers, which callers skip; no
// texture combiners; nothing drawn immediately). Readback reads the current
// target as it is.

#include "GfxDeviceGLES30.h"

#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES30.h"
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
    return nullptr;
}

void GfxDeviceGLES30::DeleteVBO(VBO* vbo)
{
    if (!vbo)
        return;
    UnlinkVBO(*vbo);
    delete vbo;
}

DynamicVBO* GfxDeviceGLES30::GetDynamicVBO()
{
    return nullptr;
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

bool GfxDeviceGLES30::IsPositionRequiredForTexGen(int) const
{
    return false;
}

bool GfxDeviceGLES30::IsNormalRequiredForTexGen(int) const
{
    return false;
}

bool GfxDeviceGLES30::IsPositionRequiredForAnyTexGen() const
{
    return false;
}

bool GfxDeviceGLES30::IsNormalRequiredForAnyTexGen() const
{
    return false;
}
