/*
 * Supplies the state that all back ends share and the default behaviour they inherit when they
 * override nothing. Many defaults are empty or answer a fixed value, while the rest forward to a
 * simpler operation, to the statistics records or to the native-texture map. Work that belongs to
 * other areas, such as texture environments, plugin events and reloads, goes through the device
 * services table, whose entries are tested for null before use. Property blocks are copied in by
 * SetMaterialProperties, read back through the two pending getters and emptied by
 * ClearPendingProperties. VBOs sit in an intrusive list, so context-loss handling can reach each
 * one without the device owning it.
 */
#include "Runtime/GraphicsDevice/GfxDevice.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/GraphicsDevice/CreateGpuProgram.h"
#include "Runtime/GraphicsDevice/GfxDeviceBatching_Local.h"
#include "Runtime/GraphicsDevice/GfxDeviceIDs_Local.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/PropertyBlockEntry.h"
#include "Runtime/GraphicsDevice/VBO.h"
#include "Runtime/GraphicsDevice/DynamicVBO.h"

namespace
{
// Shared by the four Record* bodies below, which log it and change no state.
const char kNoRecordingError[] = "GfxDevice does not support recording";
} // namespace

// Held by pointer and only forward-declared in the header, so code that includes the header does
// not depend on the array types used here.
struct GfxDevice::PendingPropertyBlock
{
    DynamicArray<PropertyBlockEntry> entries{kMemGfxDevice};
    DynamicArray<float> values{kMemGfxDevice};
    // Remembered with the environments so that they are freed by the code
    // that made them, whatever table is installed by then.
    void (*destroyTexEnv)(Shadewright::TexEnv*) = nullptr;
};

// Without a createBuiltinTexEnv service the slots stay null, which the destructor accepts. The
// matching destroy function is taken from the same table at the same moment.
GfxDevice::GfxDevice() : m_PendingProperties(new PendingPropertyBlock())
{
    m_BuiltinParamValues.Reset();
    const GfxDeviceServices& services = GetGfxDeviceServices();
    for (int i = 0; i < kShaderTexEnvCount; ++i)
        m_BuiltinParamValues.texEnvs[i] = services.createBuiltinTexEnv ? services.createBuiltinTexEnv(i) : nullptr;
    m_PendingProperties->destroyTexEnv = services.destroyTexEnv;
    ResetBaseState();
}

// The order matters: the destroy function lives in the pending block, so that block may be deleted
// only after the texture environments are gone.
GfxDevice::~GfxDevice()
{
    // The VBOs outlive the device, and their nodes would otherwise still point into a list head
    // that is about to disappear.
    m_VBOList.UnlinkAll();
    FreeStaticBatchIndexBuffer();
    for (Shadewright::TexEnv*& texEnv : m_BuiltinParamValues.texEnvs)
    {
        if (texEnv && m_PendingProperties->destroyTexEnv)
            m_PendingProperties->destroyTexEnv(texEnv);
        texEnv = nullptr;
    }
    delete m_PendingProperties;
    DestroyDrawStateBlocks();
}

// Leaves the texture environments, the pending property block, the renderer code and the
// back-buffer surfaces as they are, so it is not a full return to the constructed state.
void GfxDevice::ResetBaseState()
{
    m_Stats.ResetDrawStats();
    m_SavedStats.ResetDrawStats();
    m_InsideFrame = false;
    m_IsRecording = false;
    m_IsThreadable = false;
    m_FlipProjectionY = false;
    m_BackBufferDepthFormat = 0;
    // Keeps each stage's pointer non-null, which GetBuiltinParamIndices relies on when it
    // dereferences without a test.
    for (const BuiltinShaderParamIndices*& indices : m_BuiltinParamIndices)
        indices = &m_DefaultBuiltinParamIndices;
    m_VBOList.UnlinkAll();
    InitNativeTextureMap();
}

void GfxDevice::LinkVBO(VBO& vbo)
{
    m_VBOList.PushBack(vbo.GetListNode());
}

// Works on the VBO's own node and never consults this device's list.
void GfxDevice::UnlinkVBO(VBO& vbo)
{
    vbo.GetListNode().Unlink();
}

void GfxDevice::RebuildVBOs()
{
    // The next pointer is read after the call returns, so RecreateGpuBuffers must not unlink or
    // delete its own VBO.
    for (ListNode<VBO>* node = m_VBOList.First(); node != m_VBOList.End(); node = node->next)
        node->owner->RecreateGpuBuffers();
    if (DynamicVBO* dynamicVBO = GetDynamicVBO())
        dynamicVBO->FreeChunkBuffers();
}

void GfxDevice::NotifyVBOsOfContextLoss()
{
    for (ListNode<VBO>* node = m_VBOList.First(); node != m_VBOList.End(); node = node->next)
        node->owner->ForgetLostBuffers();
}

// Only the address is kept. The caller's block must outlive the binding, or the stage must be set
// back with null before the block is freed.
void GfxDevice::SetBuiltinParamIndices(ShaderType stage, const BuiltinShaderParamIndices* indices)
{
    m_BuiltinParamIndices[stage] = indices ? indices : &m_DefaultBuiltinParamIndices;
}

void GfxDevice::BeginPluginEvent()
{
    InvalidateState();
}

// A plugin may change GPU state behind the device's back, so the cached state cannot be relied on
// after the callback either.
void GfxDevice::EndPluginEvent()
{
    InvalidateState();
}

void GfxDevice::SetReservedDeviceValue(int value)
{
    m_ReservedValue = value;
}

void GfxDevice::SetFlipProjectionY(bool flip)
{
    // The negations below are a toggle, so repeating them for an unchanged flag would undo the
    // flip while the flag still said flipped.
    if (flip == m_FlipProjectionY)
        return;
    m_FlipProjectionY = flip;
    m_BuiltinParamValues.vectors[kShaderVecProjectionParams].x = flip ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinParamValues.matrices[kShaderMatProj];
    // In column-major order 5 is column 1, row 1 (the y scale) and 13 is column 3, row 1 (the y
    // translation). A stored y scale of 1.5 becomes -1.5 when flipped and 1.5 again when the flag
    // is cleared.
    projection[5] = -projection[5];
    projection[13] = -projection[13];
}

void GfxDevice::RecordSetBlendState(const GfxBlendState*, const Shadewright::FloatValue&,
                                    const Shadewright::PropertySheet*)
{
    ErrorString(kNoRecordingError);
}

void GfxDevice::SetSRGBWrite(bool)
{
}

bool GfxDevice::GetSRGBWrite()
{
    return false;
}

void GfxDevice::SetWireframe(bool)
{
}

bool GfxDevice::GetWireframe() const
{
    return false;
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    SetWorldMatrix(matrix);
    // The low two bits are the mode and the next bit is the backface flag: type 6 (binary 110)
    // gives mode 2 with backface true, type 1 gives mode 1 with backface false.
    SetNormalizationBackface(NormalizationMode(transformType & 3), ((transformType >> 2) & 1) != 0);
}

void GfxDevice::SetInverseScale(float scale)
{
    m_BuiltinParamValues.instanceVectors[kShaderInstanceVecScale] = Vector4f(0.0f, 0.0f, 0.0f, scale);
}

void GfxDevice::RecordSetMaterial(const Shadewright::VectorValue&, const Shadewright::VectorValue&,
                                  const Shadewright::VectorValue&, const Shadewright::VectorValue&,
                                  const Shadewright::FloatValue&, const Shadewright::PropertySheet*)
{
    ErrorString(kNoRecordingError);
}

void GfxDevice::RecordSetColor(const Shadewright::VectorValue&, const Shadewright::PropertySheet*)
{
    ErrorString(kNoRecordingError);
}

void GfxDevice::SetTextureName(TextureID, const char*)
{
}

void GfxDevice::SetMaterialProperties(const PropertyBlockView& block)
{
    PendingPropertyBlock& pending = *m_PendingProperties;
    // A null array counts as empty whatever its count says, so a block with three entries and null
    // values is stored as three entries and no values. If copying the entries fails, the values
    // are not attempted and still hold the previous block.
    const bool copied =
        pending.entries.assign(block.entries, block.entries + (block.entries ? block.entryCount : 0)) &&
        pending.values.assign(block.values, block.values + (block.values ? block.valueCount : 0));
    // A block that could not be copied whole is dropped rather than applied
    // half old, half new.
    if (!copied)
        ClearPendingProperties();
}

// Points into the device's own array, so use it before the block is replaced or cleared. Test
// count, not the pointer, to learn whether anything is pending.
const PropertyBlockEntry* GfxDevice::GetPendingPropertyEntries(size_t& count) const
{
    count = m_PendingProperties->entries.size();
    return m_PendingProperties->entries.data();
}

const float* GfxDevice::GetPendingPropertyValues(size_t& count) const
{
    count = m_PendingProperties->values.size();
    return m_PendingProperties->values.data();
}

void GfxDevice::ClearPendingProperties()
{
    m_PendingProperties->entries.clear();
    m_PendingProperties->values.clear();
}

GpuProgram* GfxDevice::CreateGpuProgram(const char* source, GpuProgramCreateOutput& output)
{
    // The leading :: picks the free function; without it the name would resolve to this member.
    return ::CreateGpuProgram(source, output);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    delete program;
}

void GfxDevice::RegisterConstantBuffer(int, int)
{
}

void GfxDevice::RecordEnableFog(FogMode, const Shadewright::FloatValue&, const Shadewright::FloatValue&,
                                const Shadewright::FloatValue&, const Shadewright::VectorValue&,
                                const Shadewright::PropertySheet*)
{
    ErrorString(kNoRecordingError);
}

void GfxDevice::AddBatchingStats(int triangles, int vertices, int batchedDrawCalls)
{
    // AddBatch takes the draw-call count first, unlike this method's own parameters.
    m_Stats.AddBatch(batchedDrawCalls, triangles, vertices);
}

GPUSkinningInfo* GfxDevice::CreateGPUSkinningInfo()
{
    return nullptr;
}

void GfxDevice::DeleteGPUSkinningInfo(GPUSkinningInfo*)
{
}

void GfxDevice::SkinOnGPU(GPUSkinningInfo*, bool)
{
}

void GfxDevice::UpdateSkinSourceData(GPUSkinningInfo*, const void*, const BoneInfluence*, bool)
{
}

void GfxDevice::UpdateSkinBonePoses(GPUSkinningInfo*, int, const Matrix4x4f*)
{
}

void GfxDevice::SetRenderTargetsWithFlags(int count, const RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                          int mipLevel, CubemapFace face, uint32_t)
{
    SetRenderTargets(count, colors, depth, mipLevel, face);
}

void GfxDevice::ClearActiveSurfacesResolveFlag()
{
}

void GfxDevice::ClearSurfaceResolveFlag(RenderSurfaceHandle)
{
}

void GfxDevice::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle)
{
}

RenderSurfaceHandle GfxDevice::GetBackBufferColorSurface() const
{
    return m_BackBufferColor;
}

RenderSurfaceHandle GfxDevice::GetBackBufferDepthSurface() const
{
    return m_BackBufferDepth;
}

// The base just stores the handle; its destructor does not destroy the surface.
void GfxDevice::SetBackBufferColorSurface(RenderSurfaceHandle surface)
{
    m_BackBufferColor = surface;
}

void GfxDevice::SetBackBufferDepthSurface(RenderSurfaceHandle surface)
{
    m_BackBufferDepth = surface;
}

bool GfxDevice::SupportsRenderTextureSize(int width, int height) const
{
    // The limit is inclusive on both sides: with a maximum of 4096, 4096 x 4096 passes and 4097 x
    // 16 does not.
    return width <= g_GraphicsCaps.maxRenderTextureSize && height <= g_GraphicsCaps.maxRenderTextureSize;
}

void GfxDevice::SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t)
{
}

TextureID GfxDevice::CreateTextureID()
{
    return TextureID(AllocateTextureID());
}

void GfxDevice::FreeTextureID(TextureID)
{
}

NativeTextureHandle GfxDevice::WrapNativeTexture(void* nativeTexture)
{
    return reinterpret_cast<NativeTextureHandle>(nativeTexture);
}

void GfxDevice::RegisterNativeTexture(TextureID texture, NativeTextureHandle handle)
{
    SetNativeTexture(texture, handle);
}

void GfxDevice::QueryReservedTexturePair(int, int, int, int, int, int, int& out0, int& out1)
{
    out0 = 1;
    out1 = 1;
}

void GfxDevice::UploadReservedTextureBlock(TextureID, int, int, int, const void*, int, int)
{
}

void GfxDevice::PresentFrameToTarget(const PresentTargetDescription*)
{
    PresentFrame();
}

bool GfxDevice::HandleInvalidState()
{
    return true;
}

void GfxDevice::ResetDynamicResources()
{
}

uint32_t GfxDevice::InsertCPUFence()
{
    return 0;
}

uint32_t GfxDevice::GetNextCPUFence()
{
    return 0;
}

void GfxDevice::WaitOnCPUFence(uint32_t)
{
}

void GfxDevice::AcquireThreadOwnership()
{
}

void GfxDevice::ReleaseThreadOwnership()
{
}

void GfxDevice::AfterDrawCall()
{
}

void GfxDevice::ReservedSyncCommand(uint64_t)
{
}

void GfxDevice::ResetFrameStats()
{
    m_Stats.ResetDrawStats();
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.BeginFrameStats();
}

void GfxDevice::EndFrameStats()
{
    m_Stats.EndFrameStats();
}

void GfxDevice::SaveDrawStats()
{
    // There is one saved record, so saves do not nest: a second save overwrites the first.
    // ResetFrameStats leaves this copy alone.
    m_SavedStats.CopyDrawStats(m_Stats);
}

void GfxDevice::RestoreDrawStats()
{
    m_Stats.CopyDrawStats(m_SavedStats);
}

void GfxDevice::SynchronizeStats()
{
}

int GfxDevice::GetCurrentTargetWidth() const
{
    return 0;
}

int GfxDevice::GetCurrentTargetHeight() const
{
    return 0;
}

void GfxDevice::ReservedHookA()
{
}

void GfxDevice::ReservedHookB()
{
}

int GfxDevice::GetCurrentTargetFormat() const
{
    return 0; // 32-bit ARGB
}

int GfxDevice::GetDefaultHDRTargetFormat() const
{
    return 2; // half-float ARGB
}

void* GfxDevice::GetNativeGfxDevice()
{
    return nullptr;
}

void* GfxDevice::GetNativeTexture(TextureID)
{
    return nullptr;
}

uint32_t GfxDevice::GetNativeTextureName(TextureID texture)
{
    // Keeps the low 32 bits of the stored handle, which is enough for a GL texture name.
    return uint32_t(FindNativeTexture(texture));
}

void GfxDevice::IssuePluginEvent(int eventID)
{
    // The table is looked up at each call, unlike the texture environments' destroy function,
    // which is fixed at construction.
    const GfxDeviceServices& services = GetGfxDeviceServices();
    if (services.sendPluginRenderEvent)
        services.sendPluginRenderEvent(eventID);
}

uint32_t GfxDevice::CreateRenderBufferID()
{
    return AllocateRenderBufferID();
}

void GfxDevice::FreeRenderBufferID(uint32_t)
{
}

// The flags are tested independently, in a fixed order that does not follow their bit values.
// Flags 5 (1 + 4) uploads textures first, skips the shaders, then releases render textures.
void GfxDevice::ReloadResourcesAfterContextLoss(uint32_t flags)
{
    const GfxDeviceServices& services = GetGfxDeviceServices();
    if ((flags & kGfxReloadTextures) && services.reuploadAllTextures)
        services.reuploadAllTextures(true, true, 0);
    if ((flags & kGfxReloadShaders) && services.reloadAllShaders)
        services.reloadAllShaders();
    if ((flags & kGfxReloadRenderTextures) && services.releaseAllRenderTextures)
        services.releaseAllRenderTextures();
}

void GfxDevice::SetStereoTarget(int)
{
}

int GfxDevice::GetDisplayTarget() const
{
    return 0;
}

void GfxDevice::SetDisplayTarget(int)
{
}
