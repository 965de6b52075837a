// The render worker's side of the recording client's objects: texture
// combiners, programs, skinning, threaded vertex buffers and dynamic chunks,
// and the catch-up of a worker that runs without a thread of its own.

#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"

#include "Runtime/GraphicsDevice/GPUSkinningInfo.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxThreadableDevice.h"
#include "Runtime/GraphicsDevice/GpuProgramCreateOutput.h"
#include "Runtime/GraphicsDevice/PropertyBlockEntry.h"
#include "Runtime/GraphicsDevice/SkinMeshInfo.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"
#include "Runtime/GraphicsDevice/VBO.h"
#include "Runtime/GraphicsDevice/Threaded/ClientDeviceObjects.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandLoad_Local.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandReader.h"
#include "Runtime/GraphicsDevice/DynamicVBO.h"

#include "Runtime/Core/Jobs/StreamRingBuffer.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Vector4f.h"

#include <algorithm>
#include <atomic>

namespace
{
// Fixed part of both VBO draws. The values are laid out per command: a plain draw has the
// primitive type in values[2], an indexed draw has the index count in values[0] and the type in
// values[1].
struct ClientCommandDrawRecord
{
    ThreadedVBOCell* cell;
    uint8_t channels[40];
    uint32_t values[5];
    uint32_t pad;
};
static_assert(sizeof(ClientCommandDrawRecord) == 72);

// Three commands read the last two fields differently: value is a byte count for the unmap and a
// mode for SetStreamMode, while SetDynamicIndices takes stream as a flag and ignores value.
struct ClientCommandStreamRecord
{
    ThreadedVBOCell* cell;
    int32_t stream;
    int32_t value;
};

struct ClientCommandChunkRecord
{
    uint32_t channelMask, stride, vertices, indices, renderMode;
};

// Carries addresses only: what they point at belongs to the client and must stay valid until the
// reply is signalled.
struct ClientCommandProgramRecord
{
    const char* source;
    GpuProgramCreateOutput* output;
    GpuProgram** reply;
};

struct ClientCommandShadersRecord
{
    GpuProgram* programs[kShaderTypeCount];
    const GpuProgramParameters* lists[kShaderTypeCount];
    int32_t sizes[kShaderTypeCount];
};
static_assert(sizeof(ClientCommandShadersRecord) == 120);
} // namespace

// Executes queued commands on the calling thread until one more reply is posted than has been
// claimed. With 4 claimed the target is 5, and whatever was recorded ahead of the replying command
// runs on the way. A broken stream ends the loop, which could otherwise spin forever.
void GfxDeviceWorker::RunUntilReply()
{
    const uint64_t target = m_RepliesClaimed + 1;
    while (m_RepliesPosted.load(std::memory_order_acquire) < target && !IsStreamBroken())
        RunCommand();
    WaitForReply();
}

// Same scheme for presents: posted <= claimed means the next one is still to come, so with 2
// claimed the loop runs until 3 are posted.
void GfxDeviceWorker::RunUntilPresent()
{
    while (m_PresentsPosted.load(std::memory_order_acquire) <= m_PresentsClaimed && !IsStreamBroken())
        RunCommand();
    WaitForPresent(0);
}

void GfxDeviceWorker::RunUntilFence(uint32_t fence)
{
    // The unsigned difference is read as signed so that the comparison survives wrap-around: fence
    // 2 against a reached 0xFFFFFFFF gives 3 and keeps running, fence 5 against a reached 7 gives
    // -2 and stops. This holds while the two are less than 2^31 apart.
    while (static_cast<int32_t>(fence - m_ReachedFence.load(std::memory_order_acquire)) > 0 && !IsStreamBroken())
        RunCommand();
}

bool GfxDeviceWorker::ExecuteClientCommand(int32_t opcode, const void* const* v, GfxCommandReader& reader)
{
    GfxDevice& device = *m_Device;
    // Null for a device that is not threadable. Commands that need it then skip the device call
    // but still read their payload and send their reply, so client and stream stay in step.
    GfxThreadableDevice* threadable = device.IsThreadable() ? static_cast<GfxThreadableDevice*>(&device) : nullptr;
    switch (opcode)
    {
    case kGfxCmdCreateTextureCombiners:
    {
        auto* object = GfxCommandLoad<ClientDeviceCombiners*>(v[0]);
        const auto* record = static_cast<const uint8_t*>(v[1]);
        const int32_t count = GfxCommandLoad<int32_t>(record);
        // The count opens the record and the two flags are the bytes behind it, at offsets 4 and
        // 5. The stages are read from the client's object itself, and the result is stored there
        // for later commands to find.
        if (object)
            object->realCombiners = device.CreateTextureCombiners(
                count, reinterpret_cast<const Shadewright::TextureStage*>(object->stages), nullptr, record[4] != 0,
                record[5] != 0);
        reader.Release();
        return true;
    }
    case kGfxCmdDeleteTextureCombiners:
    {
        auto* object = GfxCommandLoad<ClientDeviceCombiners*>(v[0]);
        if (object)
        {
            // The object is freed here and not by the client, because commands recorded earlier
            // hold its address; in stream order they have run by now.
            device.DeleteTextureCombiners(object->realCombiners);
            delete object;
        }
        return true;
    }
    case kGfxCmdSetTextureCombiners:
    {
        auto* object = GfxCommandLoad<ClientDeviceCombiners*>(v[0]);
        // The count comes from the object, not from the command, so it has to match what was
        // recorded. Three stages read 264 bytes of bindings, then 48 bytes of colors.
        const int32_t count = object ? object->count : 0;
        const void* bindings = count > 0 ? reader.ReadValue(uint32_t(count) * 88u, 8) : nullptr;
        const void* colors = count > 0 ? reader.ReadValue(uint32_t(count) * 16u, 4) : nullptr;
        if (object && object->realCombiners && threadable)
            threadable->SetTextureCombinersThreadable(object->realCombiners,
                                                      static_cast<const TextureBindingRecord*>(bindings),
                                                      static_cast<const Vector4f*>(colors));
        reader.Release();
        return true;
    }
    case kGfxCmdSetMaterialProperties:
    {
        const auto* counts = static_cast<const int32_t*>(v[0]);
        const uint32_t entryCount = uint32_t(std::max(GfxCommandLoad<int32_t>(counts), 0));
        const uint32_t valueCount = uint32_t(std::max(GfxCommandLoad<int32_t>(counts + 1), 0));
        PropertyBlockView block;
        block.entries = static_cast<const PropertyBlockEntry*>(reader.ReadValue(entryCount * 16u, 4));
        block.entryCount = entryCount;
        block.values = static_cast<const float*>(reader.ReadValue(valueCount * 4u, 4));
        block.valueCount = valueCount;
        device.SetMaterialProperties(block);
        return true;
    }
    case kGfxCmdCreateGpuProgram:
    {
        const auto record = GfxCommandLoad<ClientCommandProgramRecord>(v[0]);
        // Without an output no program is made, but null still goes to the reply slot and the
        // reply is still signalled.
        GpuProgram* program = record.output ? device.CreateGpuProgram(record.source, *record.output) : nullptr;
        if (record.reply)
            *record.reply = program;
        reader.Release();
        // The program pointer and the output are plain memory. The fence keeps those writes ahead
        // of the reply signal, so a client that has seen the reply can read them.
        std::atomic_thread_fence(std::memory_order_release);
        SignalReply();
        return true;
    }
    case kGfxCmdSetShaders:
    {
        const auto record = GfxCommandLoad<ClientCommandShadersRecord>(v[0]);
        // Stages without data keep a null buffer and have no bytes in the stream. The rest follow
        // in stage order: sizes 64, 0, 32 take 64 bytes for stage 0, then 32 for stage 2.
        const uint8_t* buffers[kShaderTypeCount] = {};
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            if (record.sizes[stage] >= 1)
                buffers[stage] = static_cast<const uint8_t*>(reader.ReadRaw(uint32_t(record.sizes[stage])));
        if (threadable)
            threadable->SetShadersThreadable(nullptr, record.programs, record.lists, buffers);
        reader.Release();
        return true;
    }
    case kGfxCmdCreateShaderParameters:
    {
        const auto* record = static_cast<const uint8_t*>(v[0]);
        auto* program = GfxCommandLoad<Shadewright::SubProgram*>(record);
        if (threadable && program)
            threadable->CreateShaderParameters(program, FogMode(GfxCommandLoad<int32_t>(record + 8)));
        reader.Release();
        // Sent even when no parameters were made, or a client waiting for it would hang.
        SignalReply();
        return true;
    }
    case kGfxCmdSkinOnGPU:
    {
        auto* info = GfxCommandLoad<GPUSkinningInfo*>(v[0]);
        if (info)
        {
            // The client knows the target only by its cell. The real VBO is looked up here and put
            // into info before the device is handed info.
            info->SetDestinationVBO(GfxCommandCellVBO(v[1]));
            device.SkinOnGPU(info, GfxCommandLoad<uint8_t>(v[2]) != 0);
        }
        reader.Release();
        return true;
    }
    case kGfxCmdUpdateSkinSourceData:
    {
        auto* info = GfxCommandLoad<GPUSkinningInfo*>(v[0]);
        // Source and influences arrive as bare addresses with no bytes in the stream, so that
        // memory must stay valid until this command has run. Bone poses, below, do travel in the
        // stream, at 64 bytes a matrix.
        if (info)
            device.UpdateSkinSourceData(info, GfxCommandLoad<const void*>(v[1]),
                                        GfxCommandLoad<const BoneInfluence*>(v[2]),
                                        GfxCommandLoad<uint8_t>(v[3]) != 0);
        reader.Release();
        return true;
    }
    case kGfxCmdUpdateSkinBonePoses:
    {
        auto* info = GfxCommandLoad<GPUSkinningInfo*>(v[0]);
        const int32_t count = GfxCommandLoad<int32_t>(v[1]);
        const void* poses = count > 0 ? reader.ReadValue(uint32_t(count) * 64u, 4) : nullptr;
        if (info)
            device.UpdateSkinBonePoses(info, count, static_cast<const Matrix4x4f*>(poses));
        reader.Release();
        return true;
    }
    default:
        return ExecuteBufferCommand(opcode, v, reader);
    }
}

// Runs the commands on threaded VBOs and dynamic chunks. A ThreadedVBOCell is an atomic slot
// filled when the worker creates the VBO; commands carry the cell's address, which is turned into
// the real VBO only here. An empty cell makes a command skip its device call, after any payload
// has been read. False means the opcode is unknown here.
bool GfxDeviceWorker::ExecuteBufferCommand(int32_t opcode, const void* const* v, GfxCommandReader& reader)
{
    GfxDevice& device = *m_Device;
    switch (opcode)
    {
    case kGfxCmdCreateVBO:
        if (auto* cell = GfxCommandLoad<ThreadedVBOCell*>(v[0]))
            cell->store(device.CreateVBO(), std::memory_order_release);
        reader.Release();
        return true;
    case kGfxCmdDeleteVBO:
        if (auto* cell = GfxCommandLoad<ThreadedVBOCell*>(v[0]))
        {
            // The cell is freed even if it is empty, so no later command may carry its address.
            if (VBO* real = cell->load(std::memory_order_acquire))
                device.DeleteVBO(real);
            delete cell;
        }
        return true;
    case kGfxCmdVBOSetVertexData:
    {
        VBO* real = GfxCommandCellVBO(v[0]);
        auto data = GfxCommandLoad<VertexBufferData>(v[1]);
        // The recorded pointer only tells whether data follows; it is replaced by the bytes that
        // travelled. A null one reads nothing and reaches SetVertexData as null.
        if (data.buffer)
            data.buffer = static_cast<const uint8_t*>(GetCommandData(reader, data.bufferSize));
        if (real)
            real->SetVertexData(data);
        reader.Release();
        return true;
    }
    case kGfxCmdVBOSetIndexData:
    {
        VBO* real = GfxCommandCellVBO(v[0]);
        IndexBufferData data;
        data.count = GfxCommandLoad<uint32_t>(v[1]);
        data.topologyMask = GfxCommandLoad<uint32_t>(v[2]);
        data.indices = static_cast<const uint16_t*>(GetCommandData(reader, data.count * 2u));
        if (real)
            real->SetIndexData(data);
        reader.Release();
        return true;
    }
    case kGfxCmdVBODraw:
    {
        const auto* record = static_cast<const ClientCommandDrawRecord*>(v[0]);
        // The values come from this copy but the channels from the record in place, so the release
        // has to wait until the draw is done.
        const auto r = GfxCommandLoad<ClientCommandDrawRecord>(v[0]);
        if (VBO* real = r.cell ? r.cell->load(std::memory_order_acquire) : nullptr)
            real->Draw(*reinterpret_cast<const ChannelBindings*>(record->channels), r.values[0], r.values[1],
                       GfxPrimitiveType(r.values[2]), r.values[3], r.values[4]);
        reader.Release();
        return true;
    }
    case kGfxCmdVBODrawWithIndices:
    {
        const auto r = GfxCommandLoad<ClientCommandDrawRecord>(v[0]);
        // The indices follow the record, two bytes each. The channels come from the copy r here,
        // so the draw does not depend on the record once the reader has moved on.
        const auto* indices = static_cast<const uint16_t*>(reader.ReadStreamingData(r.values[0] * 2u, m_Scratch));
        if (VBO* real = r.cell ? r.cell->load(std::memory_order_acquire) : nullptr)
            real->DrawWithIndices(*reinterpret_cast<const ChannelBindings*>(r.channels), indices, r.values[0],
                                  GfxPrimitiveType(r.values[1]), r.values[2], r.values[3], r.values[4]);
        return true;
    }
    case kGfxCmdVBORecreateGpuBuffers:
        if (VBO* real = GfxCommandCellVBO(v[0]))
            real->RecreateGpuBuffers();
        return true;
    case kGfxCmdVBOUnmapVertexStream:
    {
        reader.Release();
        const auto r = GfxCommandLoad<ClientCommandStreamRecord>(v[0]);
        VBO* real = r.cell ? r.cell->load(std::memory_order_acquire) : nullptr;
        const uint32_t size = uint32_t(r.value);
        StreamRingBuffer& stream = reader.GetStream();
        MappedStream mapped;
        bool ok = real && device.IsValidState();
        if (ok && !real->MapVertexStream(mapped, r.stream))
        {
            ErrorString("Failed to map vertex stream!");
            ok = false;
        }
        // A short mapping takes what fits; the rest of the data is dropped.
        const bool fits = ok && mapped.pointer && uint64_t(mapped.stride) * mapped.vertexCount >= size;
        // All or nothing: a mapping of stride 32 and 100 vertices takes up to 3200 bytes, while a
        // size of 3201 passes a null target and leaves the mapping unwritten. The full size is
        // passed either way, because the bytes are in the stream regardless.
        stream.ReadBlock(fits ? mapped.pointer : nullptr, size, 4, kGfxStreamChunkSize);
        // A mapping that was too small still has to be unmapped.
        if (ok && mapped.pointer)
            real->UnmapVertexStream(r.stream);
        return true;
    }
    case kGfxCmdVBOSetStreamMode:
    {
        const auto r = GfxCommandLoad<ClientCommandStreamRecord>(v[0]);
        if (VBO* real = r.cell ? r.cell->load(std::memory_order_acquire) : nullptr)
            real->SetStreamMode(r.stream, StreamMode(r.value));
        return true;
    }
    case kGfxCmdVBOSetDynamicIndices:
    {
        const auto r = GfxCommandLoad<ClientCommandStreamRecord>(v[0]);
        if (VBO* real = r.cell ? r.cell->load(std::memory_order_acquire) : nullptr)
            real->SetDynamicIndices(r.stream != 0);
        return true;
    }
    case kGfxCmdVBOMarkSkinningTarget:
        if (VBO* real = GfxCommandCellVBO(v[0]))
            real->MarkSkinningTarget();
        return true;
    case kGfxCmdDynamicVBOChunkRelease:
    {
        const auto r = GfxCommandLoad<ClientCommandChunkRecord>(v[0]);
        DynamicVBO* dynamic = device.GetDynamicVBO();
        void* vertices = nullptr;
        uint16_t* indices = nullptr;
        const bool ok = dynamic && dynamic->GetChunk(r.channelMask, r.vertices, r.indices,
                                                     DynamicVBO::RenderMode(r.renderMode), &vertices,
                                                     r.indices ? &indices : nullptr);
        // The vertices were laid out with the client's stride. If the device's chunk uses another,
        // a block copy would scramble them, so they are not copied.
        const bool vertexFits = ok && vertices && dynamic->GetChunkStride() == r.stride;
        StreamRingBuffer& stream = reader.GetStream();
        stream.ReadBlock(vertexFits ? vertices : nullptr, r.stride * r.vertices, 4, kGfxStreamChunkSize);
        if (r.indices)
            stream.ReadBlock(ok ? indices : nullptr, r.indices * 2u, 4, kGfxStreamChunkSize);
        // A chunk once obtained is given back even if its vertices were refused, then with a
        // vertex count of 0.
        if (ok)
            dynamic->ReleaseChunk(vertexFits ? r.vertices : 0, r.indices);
        reader.Release();
        return true;
    }
    case kGfxCmdDynamicVBOChunkDraw:
        if (DynamicVBO* dynamic = device.GetDynamicVBO())
            dynamic->DrawChunk(*static_cast<const ChannelBindings*>(v[0]));
        reader.Release();
        return true;
    default:
        return false;
    }
}
