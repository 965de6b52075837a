// Programs, combiners, draw preparation, buffers and texture generation of
// the OpenGL ES 3.0 device.

#include "GfxDeviceGLES30.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES30.h"
#include "Runtime/GraphicsDevice/GLES/DrawPreparationGLES.h"
#include "Runtime/GraphicsDevice/GLES/PreparedDrawGLES.h"
#include "Runtime/GraphicsDevice/GLES/PreparedDrawGLES30.h"
#include "Runtime/GraphicsDevice/GLES/TextureCombinersGLES.h"
#include "Runtime/GraphicsDevice/GLES/TransformFeedbackSkinningGLES30.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/GLES/DynamicGLES3VBO.h"
#include "Runtime/GraphicsDevice/GLES/GLES3VBO.h"
#include "Runtime/GraphicsDevice/VBO.h"

#include "Platform/Gles/GlesFunctions.h"

// The property sheet and both flags are ignored; the combiners depend on the stages alone.
TextureCombinersHandle GfxDeviceGLES30::CreateTextureCombiners(int count, const Shadewright::TextureStage* stages,
                                                               const Shadewright::PropertySheet*, bool, bool)
{
    return CreateTextureCombinersGLES(count, stages);
}

void GfxDeviceGLES30::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
    DeleteTextureCombinersGLES(combiners);
}

void GfxDeviceGLES30::SetTextureCombiners(TextureCombinersHandle handle, const Shadewright::PropertySheet* sheet)
{
    SetTextureCombinersGLES(*this, handle, sheet);
}

// Takes bindings and colours that are already resolved, where SetTextureCombiners starts from a
// property sheet, and so needs no sheet at the time of the call.
void GfxDeviceGLES30::SetTextureCombinersThreadable(TextureCombinersHandle handle,
                                                    const TextureBindingRecord* bindings, const Vector4f* colours)
{
    ApplyTextureCombinersGLES(*this, *m_State, handle, bindings, colours);
}

void GfxDeviceGLES30::CreateShaderParameters(Shadewright::SubProgram* program, FogMode fogMode)
{
    CreateShaderParametersGLES(program, fogMode);
}

void GfxDeviceGLES30::RegisterConstantBuffer(int nameID, int size)
{
    m_State->ownConstantBuffers.Create(nameID, size);
}

// The immediate-mode flag is not used: immediate and buffered draws get the same preparation.
void GfxDeviceGLES30::BeforeDrawCall(bool)
{
    PrepareDrawGLES(*this, *m_State, 300);
}

void GfxDeviceGLES30::DrawPrepared(const GfxPreparedDraw* draws, size_t count)
{
    // The shared list code is instantiated with this device's own types, so it reaches the state
    // and vertex buffers without virtual calls to find them.
    DrawPreparedListGLES<GfxDeviceGLES30, DeviceStateGLES30, GLES3VBO>(*this, *m_State, draws, count);
}

// Vertex attribute setup is stored in the bound vertex array object. Without the return to object
// 0, a following ordinary draw would overwrite the setup of a prepared one. The flag saves the GL
// call when no prepared object is bound.
void GfxDeviceGLES30::BeforeFullPreparedDraw()
{
    if (!m_State->preparedVertexArrayBound)
        return;
    Gl().glBindVertexArray(0);
    m_State->preparedVertexArrayBound = false;
}

GPUSkinningInfo* GfxDeviceGLES30::CreateGPUSkinningInfo()
{
    if (!g_GraphicsCaps.hasTransformFeedbackSkinning)
        return nullptr;
    // The info is given a plain pointer to the device's state, so it should be deleted before the
    // device is. The null returned above is accepted by every other skinning method here.
    return new TransformFeedbackSkinningInfo(m_State.get());
}

void GfxDeviceGLES30::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    delete info;
}

void GfxDeviceGLES30::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    if (info)
        info->SkinToDestination(lastThisFrame);
}

void GfxDeviceGLES30::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices,
                                           const BoneInfluence* influences, bool dirty)
{
    if (info)
        info->UpdateSourceData(vertices, influences, dirty);
}

void GfxDeviceGLES30::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
{
    if (info)
        info->UpdateSourceBones(boneCount, poses);
}

VBO* GfxDeviceGLES30::CreateVBO()
{
    VBO* vbo = KELTO_NEW(GLES3VBO, kMemGfxDevice)(*this);
    // The buffer is linked to the device here and unlinked in DeleteVBO before its memory is
    // freed, so no dangling link remains. A buffer made here must therefore go back through
    // DeleteVBO, which also frees it under the same memory label.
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

// The first call creates the object and later calls return the same one. The device owns it, so
// callers must not delete it. It survives a context loss, when only its chunk buffers are
// forgotten.
DynamicVBO* GfxDeviceGLES30::GetDynamicVBO()
{
    if (!m_DynamicVBO)
        m_DynamicVBO = std::make_unique<DynamicGLES3VBO>(*this);
    return m_DynamicVBO.get();
}

