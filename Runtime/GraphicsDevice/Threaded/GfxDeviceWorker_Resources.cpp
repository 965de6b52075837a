// The render worker's commands that create, feed or name device resources:
// texture combiners, programs and property blocks, CPU and GPU skinning, the
// threaded vertex buffers and the reserved slots with payloads.

#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"

#include "Runtime/GraphicsDevice/GPUSkinningInfo.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxThreadableDevice.h"
#include "Runtime/GraphicsDevice/PropertyBlockEntry.h"
#include "Runtime/GraphicsDevice/SkinMeshInfo.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"
#include "Runtime/GraphicsDevice/VBO.h"
#include "Runtime/GraphicsDevice/Threaded/ClientDeviceObjects.h"
#include "Runtime/GraphicsDevice/Threaded/GfxBatchCommands.h"
#include "Runtime/GraphicsDevice/Threaded/GfxBufferCommands.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandReader.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/Shaders/DynamicVBO.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
// The reserved buffer slots take at most this many elements.
constexpr int kReservedElementLimit = 16;

template<class T>
T ResourceLoad(const void* source)
{
    T value{};
    if (source)
        std::memcpy(&value, source, sizeof(T));
    return value;
}

template<class T>
T* ResourcePointer(const void* cell)
{
    return reinterpret_cast<T*>(ResourceLoad<uintptr_t>(cell));
}

// The object a cell holds (null for a null cell).
template<class T>
T* ResourceCellContent(void* const* cell)
{
    return cell ? static_cast<T*>(*cell) : nullptr;
}

struct WorkerCombinerCreateRecord
{
    int32_t count;
    uint8_t hasVertexColorOrLighting;
    uint8_t usesAddSpecular;
    uint8_t pad[2];
};
static_assert(sizeof(WorkerCombinerCreateRecord) == 8);

struct WorkerProgramCreateRecord
{
    const char* source;
    GpuProgramCreateOutput* output;
    GpuProgram** result;
};
static_assert(sizeof(WorkerProgramCreateRecord) == 24);

struct WorkerSetShadersRecord
{
    GpuProgram* programs[kShaderTypeCount];
    const GpuProgramParameters* parameters[kShaderTypeCount];
    int32_t valueBytes[kShaderTypeCount];
};
static_assert(sizeof(WorkerSetShadersRecord) == 120);

struct WorkerShaderParametersRecord
{
    Shadewright::SubProgram* program;
    int32_t fogMode;
    int32_t pad;
};
static_assert(sizeof(WorkerShaderParametersRecord) == 16);

struct WorkerTexturePairRecord
{
    uint64_t first;
    int32_t arguments[5];
    int32_t pad;
    int32_t* result;
};
static_assert(sizeof(WorkerTexturePairRecord) == 40);

struct WorkerTextureBlockRecord
{
    uint64_t texture;
    int32_t a, b, c, dataSize, seventh, pad;
};
static_assert(sizeof(WorkerTextureBlockRecord) == 32);
} // namespace

bool GfxDeviceWorker::ExecuteResources(int32_t opcode, const void* const* v, GfxCommandReader& reader)
{
    GfxDevice& device = *m_Device;
    auto* threadable = device.IsThreadable() ? static_cast<GfxThreadableDevice*>(&device) : nullptr;
    switch (opcode)
    {
    case kGfxCmdCreateTextureCombiners:
    {
        auto* combiners = ResourcePointer<ClientDeviceTextureCombiners>(v[0]);
        const auto r = ResourceLoad<WorkerCombinerCreateRecord>(v[1]);
        if (combiners)
            combiners->realCombiners =
                device.CreateTextureCombiners(std::min(r.count, combiners->count), combiners->stages, nullptr,
                                              r.hasVertexColorOrLighting != 0, r.usesAddSpecular != 0);
        return true;
    }
    case kGfxCmdDeleteTextureCombiners:
    {
        auto* combiners = ResourcePointer<ClientDeviceTextureCombiners>(v[0]);
        if (combiners && combiners->realCombiners)
            device.DeleteTextureCombiners(combiners->realCombiners);
        ClientDeviceTextureCombiners::Destroy(combiners);
        return true;
    }
    case kGfxCmdSetTextureCombiners:
    {
        auto* combiners = ResourcePointer<ClientDeviceTextureCombiners>(v[0]);
        const uint32_t count = combiners ? uint32_t(std::max(combiners->count, 0)) : 0u;
        const void* bindings = reader.ReadValue(count * sizeof(TextureBindingRecord), 8);
        const void* colors = reader.ReadValue(count * sizeof(Vector4f), 4);
        if (count && threadable && combiners->realCombiners)
            threadable->SetTextureCombinersThreadable(combiners->realCombiners,
                                                      static_cast<const TextureBindingRecord*>(bindings),
                                                      static_cast<const Vector4f*>(colors));
        return true;
    }
    case kGfxCmdSetMaterialProperties:
    {
        const auto* counts = static_cast<const int32_t*>(v[0]);
        const uint32_t entryCount = uint32_t(std::max(counts[0], 0));
        const uint32_t valueCount = uint32_t(std::max(counts[1], 0));
        PropertyBlockView block;
        block.entries = static_cast<const PropertyBlockEntry*>(reader.ReadValue(entryCount * 16u, 4));
        block.entryCount = entryCount;
        block.values = static_cast<const float*>(reader.ReadValue(valueCount * 4u, 4));
        block.valueCount = valueCount;
        // An entry pointing past the values would make the device read on.
        for (uint32_t i = 0; i < entryCount; ++i)
        {
            const PropertyBlockEntry& entry = block.entries[i];
            const uint64_t end = uint64_t(std::max(entry.offset, 0)) +
                                 uint64_t(std::max(entry.arraySize, 0)) * entry.rows * entry.columns;
            if (entry.offset < 0 || end > valueCount)
            {
                ErrorString("A property block names values it does not carry; it is dropped");
                return true;
            }
        }
        device.SetMaterialProperties(block);
        return true;
    }
    case kGfxCmdCreateGpuProgram:
    {
        const auto r = ResourceLoad<WorkerProgramCreateRecord>(v[0]);
        GpuProgram* program = nullptr;
        if (r.source && r.output)
            program = device.CreateGpuProgram(r.source, *r.output);
        if (r.result)
            *r.result = program;
        reader.Release();
        std::atomic_thread_fence(std::memory_order_release);
        SignalReply();
        return true;
    }
    case kGfxCmdSetShaders:
    {
        const auto r = ResourceLoad<WorkerSetShadersRecord>(v[0]);
        const uint8_t* values[kShaderTypeCount] = {};
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            if (r.valueBytes[stage] >= 1)
                values[stage] = static_cast<const uint8_t*>(reader.ReadRaw(uint32_t(r.valueBytes[stage])));
        if (threadable)
            threadable->SetShadersThreadable(nullptr, r.programs, r.parameters, values);
        return true;
    }
    case kGfxCmdCreateShaderParameters:
    {
        const auto r = ResourceLoad<WorkerShaderParametersRecord>(v[0]);
        if (threadable && r.program)
            threadable->CreateShaderParameters(r.program, static_cast<FogMode>(r.fogMode));
        reader.Release();
        std::atomic_thread_fence(std::memory_order_release);
        SignalReply();
        return true;
    }
    case kGfxCmdQueryReservedTexturePair:
    {
        const auto r = ResourceLoad<WorkerTexturePairRecord>(v[0]);
        int out0 = 1;
        int out1 = 1;
        device.QueryReservedTexturePair(int(r.first), r.arguments[0], r.arguments[1], r.arguments[2],
                                        r.arguments[3], r.arguments[4], out0, out1);
        if (r.result)
        {
            r.result[0] = out0;
            r.result[1] = out1;
        }
        reader.Release();
        std::atomic_thread_fence(std::memory_order_release);
        SignalReply();
        return true;
    }
    case kGfxCmdUploadReservedTextureBlock:
    {
        const auto r = ResourceLoad<WorkerTextureBlockRecord>(v[0]);
        const uint32_t size = uint32_t(std::max(r.dataSize, 0));
        const void* data = size ? GetCommandData(reader, size) : nullptr;
        device.UploadReservedTextureBlock(TextureID(uint32_t(r.texture)), r.a, r.b, r.c, data, int(size), r.seventh);
        reader.Release();
        return true;
    }
    default:
        break;
    }
    if (opcode >= kGfxCmdBeginSkinning && opcode <= kGfxCmdEndSkinning)
        return ExecuteSkinning(opcode, v, reader);
    if (opcode >= kGfxCmdDeleteGPUSkinningInfo && opcode <= kGfxCmdUpdateSkinBonePoses)
        return ExecuteSkinning(opcode, v, reader);
    if (opcode >= kGfxCmdVBOSetVertexData && opcode <= kGfxCmdDynamicVBOChunkDraw)
        return ExecuteBuffers(opcode, v, reader);
    if (opcode >= kGfxCmdSetReservedBufferData && opcode <= kGfxCmdReservedTripleOpB)
        return ExecuteReserved(opcode, v, reader);
    return false;
}

bool GfxDeviceWorker::ExecuteSkinning(int32_t opcode, const void* const* v, GfxCommandReader& reader)
{
    GfxDevice& device = *m_Device;
    switch (opcode)
    {
    case kGfxCmdBeginSkinning:
        m_SkinCopies.clear();
        device.BeginSkinning(ResourceLoad<int32_t>(v[0]));
        return true;
    case kGfxCmdSkinMesh:
    {
        // The job runs after the caller has moved on: it reads the copies
        // that travelled behind the record, kept until EndSkinning.
        auto skin = ResourceLoad<SkinMeshInfo>(v[0]);
        VBO* destination = ResourceCellContent<VBO>(ResourcePointer<void*>(v[1]));
        const uint32_t sourceBytes = GetSkinMeshSourceBytes(skin);
        const uint32_t influenceBytes = GetSkinMeshInfluenceBytes(skin);
        std::vector<uint8_t> copy(size_t(sourceBytes) + influenceBytes);
        if (const void* source = GetCommandData(reader, sourceBytes); sourceBytes && source)
            std::memcpy(copy.data(), source, sourceBytes);
        if (const void* influences = GetCommandData(reader, influenceBytes); influenceBytes && influences)
            std::memcpy(copy.data() + sourceBytes, influences, influenceBytes);
        reader.Release();
        if (sourceBytes)
            skin.source = copy.data();
        if (influenceBytes)
            skin.boneInfluences = copy.data() + sourceBytes;
        m_SkinCopies.push_back(std::move(copy));
        device.SkinMesh(skin, destination);
        return true;
    }
    case kGfxCmdEndSkinning:
        device.EndSkinning();
        m_SkinCopies.clear();
        return true;
    case kGfxCmdDeleteGPUSkinningInfo:
        device.DeleteGPUSkinningInfo(ResourcePointer<GPUSkinningInfo>(v[0]));
        reader.Release();
        return true;
    case kGfxCmdSkinOnGPU:
    {
        auto* info = ResourcePointer<GPUSkinningInfo>(v[0]);
        VBO* destination = ResourceCellContent<VBO>(ResourcePointer<void*>(v[1]));
        const bool flush = ResourceLoad<uint8_t>(v[2]) != 0;
        if (info)
        {
            info->SetDestinationVBO(destination);
            device.SkinOnGPU(info, flush);
        }
        return true;
    }
    case kGfxCmdUpdateSkinSourceData:
        device.UpdateSkinSourceData(ResourcePointer<GPUSkinningInfo>(v[0]), ResourcePointer<const void>(v[1]),
                                    ResourcePointer<const BoneInfluence>(v[2]), ResourceLoad<uint8_t>(v[3]) != 0);
        return true;
    case kGfxCmdUpdateSkinBonePoses:
    {
        auto* info = ResourcePointer<GPUSkinningInfo>(v[0]);
        const int32_t count = std::max(ResourceLoad<int32_t>(v[1]), 0);
        const void* poses = reader.ReadValue(uint32_t(count) * 64u, 4);
        device.UpdateSkinBonePoses(info, count, static_cast<const Matrix4x4f*>(poses));
        reader.Release();
        return true;
    }
    default:
        return false;
    }
}

bool GfxDeviceWorker::ExecuteBuffers(int32_t opcode, const void* const* v, GfxCommandReader& reader)
{
    GfxDevice& device = *m_Device;
    switch (opcode)
    {
    case kGfxCmdVBOSetVertexData:
    {
        VBO* vbo = ResourceCellContent<VBO>(ResourcePointer<void*>(v[0]));
        auto data = ResourceLoad<VertexBufferData>(v[1]);
        if (data.buffer)
            data.buffer = static_cast<const uint8_t*>(GetCommandData(reader, data.bufferSize));
        if (vbo)
            vbo->SetVertexData(data);
        reader.Release();
        return true;
    }
    case kGfxCmdVBOSetIndexData:
    {
        VBO* vbo = ResourceCellContent<VBO>(ResourcePointer<void*>(v[0]));
        IndexBufferData data;
        data.count = ResourceLoad<uint32_t>(v[1]);
        data.topologyMask = ResourceLoad<uint32_t>(v[2]);
        const void* indices = GetCommandData(reader, data.count * 2u);
        data.indices = data.count ? static_cast<const uint16_t*>(indices) : nullptr;
        if (vbo)
            vbo->SetIndexData(data);
        reader.Release();
        return true;
    }
    case kGfxCmdVBODraw:
    {
        const auto r = ResourceLoad<VBODrawCommand>(v[0]);
        if (VBO* vbo = ResourceCellContent<VBO>(r.cell))
            vbo->Draw(r.channels, r.values[0], r.values[1], static_cast<GfxPrimitiveType>(r.values[2]), r.values[3],
                      r.values[4]);
        reader.Release();
        return true;
    }
    case kGfxCmdVBODrawWithIndices:
    {
        const auto r = ResourceLoad<VBODrawCommand>(v[0]);
        const auto* indices = static_cast<const uint16_t*>(reader.ReadStreamingData(r.values[0] * 2u, m_Scratch));
        if (VBO* vbo = ResourceCellContent<VBO>(r.cell))
            vbo->DrawWithIndices(r.channels, r.values[0] ? indices : nullptr, r.values[0],
                                 static_cast<GfxPrimitiveType>(r.values[1]), r.values[2], r.values[3], r.values[4]);
        return true;
    }
    case kGfxCmdVBORecreateGpuBuffers:
        if (VBO* vbo = ResourceCellContent<VBO>(ResourcePointer<void*>(v[0])))
            vbo->RecreateGpuBuffers();
        return true;
    case kGfxCmdVBOUnmapVertexStream:
    {
        const auto r = ResourceLoad<VBOUnmapStreamCommand>(v[0]);
        reader.Release();
        VBO* vbo = ResourceCellContent<VBO>(r.cell);
        MappedStream mapped;
        if (!vbo || !device.IsValidState())
        {
            reader.ReadStreamingDataInto(nullptr, r.byteSize);
            return true;
        }
        if (!vbo->MapVertexStream(mapped, r.stream) || !mapped.pointer)
        {
            ErrorString("Failed to map vertex stream!");
            reader.ReadStreamingDataInto(nullptr, r.byteSize);
            return true;
        }
        // The mapped stream bounds what may be written into it.
        const uint64_t capacity = uint64_t(mapped.stride) * mapped.vertexCount;
        if (capacity == 0 || r.byteSize <= capacity)
            reader.ReadStreamingDataInto(mapped.pointer, r.byteSize);
        else
        {
            reader.ReadStreamingData(r.byteSize, m_Scratch);
            std::memcpy(mapped.pointer, m_Scratch.data(), size_t(capacity));
        }
        vbo->UnmapVertexStream(r.stream);
        return true;
    }
    case kGfxCmdVBOSetStreamMode:
    {
        const auto r = ResourceLoad<VBOCellPairCommand>(v[0]);
        if (VBO* vbo = ResourceCellContent<VBO>(r.cell))
            vbo->SetStreamMode(r.first, static_cast<StreamMode>(r.second));
        return true;
    }
    case kGfxCmdVBOSetDynamicIndices:
    {
        const auto r = ResourceLoad<VBOCellPairCommand>(v[0]);
        if (VBO* vbo = ResourceCellContent<VBO>(r.cell))
            vbo->SetDynamicIndices(r.first != 0);
        return true;
    }
    case kGfxCmdCreateVBO:
        if (auto** cell = ResourcePointer<void*>(v[0]))
            *cell = device.CreateVBO();
        return true;
    case kGfxCmdDeleteVBO:
    {
        auto** cell = ResourcePointer<void*>(v[0]);
        if (VBO* vbo = ResourceCellContent<VBO>(cell))
            device.DeleteVBO(vbo);
        DestroyClientDeviceCell(cell);
        return true;
    }
    case kGfxCmdVBOMarkSkinningTarget:
        if (VBO* vbo = ResourceCellContent<VBO>(ResourcePointer<void*>(v[0])))
            vbo->MarkSkinningTarget();
        return true;
    case kGfxCmdDynamicVBOChunkRelease:
    {
        const auto r = ResourceLoad<DynamicChunkReleaseCommand>(v[0]);
        DynamicVBO* dynamic = device.GetDynamicVBO();
        void* vertices = nullptr;
        uint16_t* indices = nullptr;
        const bool locked =
            dynamic && dynamic->GetChunk(r.channelMask, r.vertices, r.indices,
                                         static_cast<DynamicVBO::RenderMode>(r.renderMode), &vertices,
                                         r.indices ? &indices : nullptr);
        const uint64_t vertexBytes = uint64_t(r.stride) * r.vertices;
        // The real chunk's stride bounds what may be written into it.
        const uint64_t capacity = locked ? uint64_t(GetVertexStride(r.channelMask)) * r.vertices : 0;
        if (!locked || !vertices || vertexBytes <= capacity)
            reader.ReadStreamingDataInto(locked ? vertices : nullptr, uint32_t(vertexBytes));
        else
        {
            reader.ReadStreamingData(uint32_t(vertexBytes), m_Scratch);
            std::memcpy(vertices, m_Scratch.data(), size_t(capacity));
        }
        if (r.indices)
            reader.ReadStreamingDataInto(locked ? indices : nullptr, r.indices * 2u);
        if (locked)
            dynamic->ReleaseChunk(r.vertices, r.indices);
        reader.Release();
        return true;
    }
    case kGfxCmdDynamicVBOChunkDraw:
        if (DynamicVBO* dynamic = device.GetDynamicVBO())
            dynamic->DrawChunk(ResourceLoad<ChannelBindings>(v[0]));
        reader.Release();
        return true;
    default:
        return false;
    }
}

bool GfxDeviceWorker::ExecuteReserved(int32_t opcode, const void* const* v, GfxCommandReader& reader)
{
    GfxDevice& device = *m_Device;
    switch (opcode)
    {
    case kGfxCmdSetReservedBufferData:
    {
        const auto handle = ResourceLoad<uint64_t>(v[0]);
        const auto size = uint32_t(ResourceLoad<uint64_t>(v[1]));
        const void* data = reader.ReadStreamingData(size, m_Scratch);
        device.SetReservedBufferData(uintptr_t(handle), data, int(size));
        return true;
    }
    case kGfxCmdGetReservedBufferData:
        // Written as first, third, second argument.
        device.GetReservedBufferData(uintptr_t(ResourceLoad<uint64_t>(v[0])), ResourcePointer<void>(v[2]),
                                     int(ResourceLoad<uint64_t>(v[1])));
        reader.Release();
        std::atomic_thread_fence(std::memory_order_release);
        SignalReply();
        return true;
    case kGfxCmdCreateReservedProgram:
    {
        auto** cell = ResourcePointer<void*>(v[0]);
        const auto size = uint32_t(ResourceLoad<uint64_t>(v[1]));
        const void* data = reader.ReadStreamingData(size, m_Scratch);
        const uintptr_t handle = device.CreateReservedProgram(data, int(size));
        if (cell)
            *cell = reinterpret_cast<void*>(handle);
        return true;
    }
    case kGfxCmdDestroyReservedProgram:
    {
        auto** cell = ResourcePointer<void*>(v[0]);
        device.DestroyReservedProgram(reinterpret_cast<uintptr_t>(ResourceCellContent<void>(cell)));
        DestroyClientDeviceCell(cell);
        return true;
    }
    case kGfxCmdCreateReservedBuffers:
    case kGfxCmdDestroyReservedBuffers:
    {
        // Every record is read so the stream stays in step; only the first
        // sixteen reach the device.
        const int32_t count = std::max(ResourceLoad<int32_t>(v[0]), 0);
        ClientDeviceHandleRecord* records[kReservedElementLimit] = {};
        int sizes[kReservedElementLimit] = {};
        uintptr_t handles[kReservedElementLimit] = {};
        for (int32_t i = 0; i < count; ++i)
        {
            auto* record = ResourcePointer<ClientDeviceHandleRecord>(reader.ReadValue(8, 8));
            if (i >= kReservedElementLimit)
            {
                if (opcode == kGfxCmdDestroyReservedBuffers)
                    DestroyClientDeviceHandleRecord(record);
                continue;
            }
            records[i] = record;
            if (record)
            {
                sizes[i] = record->value;
                handles[i] = record->realHandle;
            }
        }
        const int passed = std::min(count, kReservedElementLimit);
        if (opcode == kGfxCmdCreateReservedBuffers)
        {
            std::fill(std::begin(handles), std::end(handles), uintptr_t(0));
            device.CreateReservedBuffers(passed, sizes, handles);
            for (int i = 0; i < passed; ++i)
                if (records[i])
                    records[i]->realHandle = handles[i];
        }
        else
        {
            for (int i = 0; i < passed; ++i)
                DestroyClientDeviceHandleRecord(records[i]);
            device.DestroyReservedBuffers(passed, handles);
        }
        reader.Release();
        return true;
    }
    case kGfxCmdSetReservedProgramParams:
    {
        const int32_t count = std::max(ResourceLoad<int32_t>(v[0]), 0);
        const int32_t third = ResourceLoad<int32_t>(v[1]);
        uintptr_t handles[kReservedElementLimit] = {};
        int columns[3][kReservedElementLimit] = {};
        for (int32_t i = 0; i < count; ++i)
        {
            auto** cell = ResourcePointer<void*>(reader.ReadValue(8, 8));
            int32_t values[3];
            for (int32_t& value : values)
                value = reader.ReadValue<int32_t>();
            if (i >= kReservedElementLimit)
                continue;
            handles[i] = reinterpret_cast<uintptr_t>(ResourceCellContent<void>(cell));
            for (int c = 0; c < 3; ++c)
                columns[c][i] = values[c];
        }
        const auto size = uint32_t(reader.ReadValue<uint64_t>());
        const void* data = reader.ReadStreamingData(size, m_Scratch);
        device.SetReservedProgramParams(std::min(count, kReservedElementLimit), handles, third, int(size), data,
                                        columns[0], columns[1], columns[2]);
        reader.Release();
        return true;
    }
    case kGfxCmdSetReservedProgramResources:
    {
        // Four counted lists: (address, int32), (uint32), (address, int32),
        // (address, address, int32).
        uintptr_t firstHandle = 0;
        int firstValues[kReservedElementLimit] = {};
        int secondValues[kReservedElementLimit] = {};
        int counts[4] = {};
        for (int list = 0; list < 4; ++list)
        {
            counts[list] = std::max(reader.ReadValue<int32_t>(), 0);
            for (int i = 0; i < counts[list]; ++i)
            {
                const uint64_t address = list == 1 ? 0 : reader.ReadValue<uint64_t>();
                if (list == 3)
                    reader.ReadValue<uint64_t>();
                const int32_t value = reader.ReadValue<int32_t>();
                if (list == 0 && i == 0)
                    firstHandle = uintptr_t(address);
                if (list == 0 && i < kReservedElementLimit)
                    firstValues[i] = value;
                if (list == 1 && i < kReservedElementLimit)
                    secondValues[i] = value;
            }
        }
        device.SetReservedProgramResources(firstHandle, std::min(counts[0], kReservedElementLimit), firstValues,
                                           std::min(counts[1], kReservedElementLimit), secondValues);
        reader.Release();
        return true;
    }
    case kGfxCmdDispatchReservedProgram:
        device.DispatchReservedProgram(
            reinterpret_cast<uintptr_t>(ResourceCellContent<void>(ResourcePointer<void*>(v[0]))),
            ResourceLoad<int32_t>(v[1]), ResourceLoad<int32_t>(v[2]), ResourceLoad<int32_t>(v[3]));
        return true;
    default:
        return false;
    }
}
