// The base's batching, CPU skinning, immediate shapes and program creation.
// Until the vertex buffers, programs and the job glue exist these keep every
// caller safe: nothing is batched or skinned (a job handed in is still
// released, so nothing leaks), no shape is drawn and no program is made.

#include "Runtime/GraphicsDevice/GfxDevice.h"

#include "Runtime/GraphicsDevice/GfxDeviceServices.h"

GpuProgram* GfxDevice::CreateGpuProgram(const char*, CreateGpuProgramOutput&)
{
    return nullptr;
}

void GfxDevice::BeginSkinning(int)
{
}

bool GfxDevice::SkinMesh(SkinMeshInfo& skin, VBO*)
{
    const GfxDeviceServices& services = GetGfxDeviceServices();
    if (services.releaseSkinJob)
        services.releaseSkinJob(&skin);
    return false;
}

void GfxDevice::EndSkinning()
{
}

void GfxDevice::BeginStaticBatching(const ChannelBindings&, GfxPrimitiveType)
{
}

void GfxDevice::StaticBatchMesh(uint32_t, uint32_t, const uint16_t*, uint32_t, uint32_t)
{
}

void GfxDevice::EndStaticBatching(VBO&, const Matrix4x4f&, int, int)
{
}

bool GfxDevice::BeginDynamicBatching(const ChannelBindings&, uint32_t, uint32_t, uint32_t, GfxPrimitiveType)
{
    return false;
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f&, const VertexBufferData&, uint32_t, uint32_t, const uint16_t*,
                                 uint32_t, uint32_t)
{
}

void GfxDevice::EndDynamicBatching(int)
{
}

void GfxDevice::DynamicBatchVertices(const Matrix4x4f&, const void*, uint32_t, const uint16_t*, uint32_t, int)
{
}

void GfxDevice::DrawImmediateShape(int, float, float, float, float)
{
}
