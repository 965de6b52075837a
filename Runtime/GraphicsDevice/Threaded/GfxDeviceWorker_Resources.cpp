// The render worker's CPU skinning, property blocks and the commands of the
// reserved slots that carry payloads, counted lists or handles.

#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/PropertyBlockEntry.h"
#include "Runtime/GraphicsDevice/SkinMeshInfo.h"
#include "Runtime/GraphicsDevice/VBO.h"
#include "Runtime/GraphicsDevice/Threaded/ClientDeviceObjects.h"
#include "Runtime/GraphicsDevice/Threaded/ClientReservedHandles.h"
#include "Runtime/GraphicsDevice/Threaded/GfxBatchCommands.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandLoad_Local.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandReader.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
// The reserved buffer slots take at most this many elements.
constexpr int kReservedElementLimit = kClientReservedElementLimit;

// The VBO a real-VBO cell holds (null for a null cell).
// The real handle a reserved handle cell holds (0 for a null cell).
uintptr_t ResourceCellHandle(const uintptr_t* cell)
{
    // The cell is a plain integer, not an atomic like the VBO cells: kGfxCmdCreateReservedProgram
    // fills it and later commands read it on the same worker, so command order alone makes the
    // handle available.
    return cell ? *cell : 0;
}

// The pad puts the result pointer at offset 32, on its 8-byte alignment. It points at two ints in
// the client's memory.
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

// Handles property blocks and reserved texture commands and passes other opcodes to
// ExecuteReserved, whose false then means that neither switch knew the opcode.
bool GfxDeviceWorker::ExecuteResources(int32_t opcode, const void* const* v, GfxCommandReader& reader)
{
    GfxDevice& device = *m_Device;
    switch (opcode)
    {
    case kGfxCmdSetMaterialProperties:
    {
        const auto* counts = static_cast<const int32_t*>(v[0]);
        const uint32_t entryCount = uint32_t(std::max(counts[0], 0));
        const uint32_t valueCount = uint32_t(std::max(counts[1], 0));
        PropertyBlockView block;
        // Both arrays are read before anything is checked, so a block that gets dropped leaves
        // none of its bytes in the stream.
        block.entries = static_cast<const PropertyBlockEntry*>(reader.ReadValue(entryCount * 16u, 4));
        block.entryCount = entryCount;
        block.values = static_cast<const float*>(reader.ReadValue(valueCount * 4u, 4));
        block.valueCount = valueCount;
        if ((entryCount && !block.entries) || (valueCount && !block.values))
            return true;
        // An entry pointing past the values would make the device read on.
        for (uint32_t i = 0; i < entryCount; ++i)
        {
            const PropertyBlockEntry& entry = block.entries[i];
            // Computed in 64 bits so that large sizes cannot wrap past the test. Offset 4 with an
            // array of 2 and 4 x 4 elements ends at 36: 36 values pass, 35 drop the whole block. A
            // negative offset is clamped only for this sum and is rejected by its own test below.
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
    case kGfxCmdQueryReservedTexturePair:
    {
        const auto r = GfxCommandLoad<WorkerTexturePairRecord>(v[0]);
        // Both answers start at 1, which is what the client gets if the device leaves them
        // unwritten.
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
        // The two results are written without atomics; the fence orders them before the reply that
        // lets the client read them.
        std::atomic_thread_fence(std::memory_order_release);
        SignalReply();
        return true;
    }
    case kGfxCmdUploadReservedTextureBlock:
    {
        const auto r = GfxCommandLoad<WorkerTextureBlockRecord>(v[0]);
        // A negative size counts as 0, and the device then gets a null pointer with size 0.
        const uint32_t size = uint32_t(std::max(r.dataSize, 0));
        const void* data = size ? GetCommandData(reader, size) : nullptr;
        device.UploadReservedTextureBlock(TextureID(uint32_t(r.texture)), r.a, r.b, r.c, data, int(size), r.seventh);
        reader.Release();
        return true;
    }
    default:
        return ExecuteReserved(opcode, v, reader);
    }
}

// Runs one skinning bracket: begin, a number of meshes, end. The mesh data is copied into
// m_SkinCopies because jobs may read it long after its stream space has been released, and the
// copies live until the bracket is closed.
bool GfxDeviceWorker::ExecuteSkinning(int32_t opcode, const void* const* v, GfxCommandReader& reader)
{
    GfxDevice& device = *m_Device;
    switch (opcode)
    {
    case kGfxCmdBeginSkinning:
        // An unfinished bracket is finished by the device first; its jobs
        // read the copies until then.
        device.BeginSkinning(GfxCommandLoad<int32_t>(v[0]));
        m_SkinCopies.clear();
        return true;
    case kGfxCmdSkinMesh:
    {
        // The job runs after the caller has moved on: it reads the copies
        // that travelled behind the record, kept until EndSkinning.
        auto skin = GfxCommandLoad<SkinMeshInfo>(v[0]);
        VBO* destination = GfxCommandCellVBO(v[1]);
        // Both sizes are derived from the record and must agree with what was recorded behind it:
        // source first, then influences. With 4800 and 3200 bytes the copy is 8000 long and the
        // influences start at 4800.
        const uint32_t sourceBytes = GetSkinMeshSourceBytes(skin);
        const uint32_t influenceBytes = GetSkinMeshInfluenceBytes(skin);
        std::vector<uint8_t> copy(size_t(sourceBytes) + influenceBytes);
        if (const void* source = GetCommandData(reader, sourceBytes); sourceBytes && source)
            std::memcpy(copy.data(), source, sourceBytes);
        if (const void* influences = GetCommandData(reader, influenceBytes); influenceBytes && influences)
            std::memcpy(copy.data() + sourceBytes, influences, influenceBytes);
        reader.Release();
        // Only a part that has bytes is redirected into the copy; for an empty part the recorded
        // pointer is left alone.
        if (sourceBytes)
            skin.source = copy.data();
        if (influenceBytes)
            skin.boneInfluences = copy.data() + sourceBytes;
        // Moving a std::vector hands over its heap block without relocating it, so the pointers
        // just put into skin stay valid. Copying it instead would leave them dangling once the
        // local is gone.
        m_SkinCopies.push_back(std::move(copy));
        device.SkinMesh(skin, destination);
        return true;
    }
    case kGfxCmdEndSkinning:
        // The device has to finish first: until this returns, jobs may still read the copies freed
        // on the next line.
        device.EndSkinning();
        m_SkinCopies.clear();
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
        const auto handle = GfxCommandLoad<uint64_t>(v[0]);
        const auto size = uint32_t(GfxCommandLoad<uint64_t>(v[1]));
        const void* data = reader.ReadStreamingData(size, m_Scratch);
        device.SetReservedBufferData(uintptr_t(handle), data, int(size));
        return true;
    }
    case kGfxCmdGetReservedBufferData:
        // Written as first, third, second argument.
        device.GetReservedBufferData(uintptr_t(GfxCommandLoad<uint64_t>(v[0])), GfxCommandPointer<void>(v[2]),
                                     int(GfxCommandLoad<uint64_t>(v[1])));
        reader.Release();
        std::atomic_thread_fence(std::memory_order_release);
        SignalReply();
        return true;
    case kGfxCmdCreateReservedProgram:
    {
        auto* cell = GfxCommandPointer<uintptr_t>(v[0]);
        const auto size = uint32_t(GfxCommandLoad<uint64_t>(v[1]));
        const void* data = reader.ReadStreamingData(size, m_Scratch);
        const uintptr_t handle = device.CreateReservedProgram(data, int(size));
        // No reply is sent. The client records the cell's address in later commands, and those
        // find the handle because they run after this one.
        if (cell)
            *cell = handle;
        return true;
    }
    case kGfxCmdDestroyReservedProgram:
    {
        auto* cell = GfxCommandPointer<uintptr_t>(v[0]);
        // The handle is taken out before the cell that holds it is destroyed.
        device.DestroyReservedProgram(ResourceCellHandle(cell));
        DestroyClientHandleCell(cell);
        return true;
    }
    case kGfxCmdCreateReservedBuffers:
    case kGfxCmdDestroyReservedBuffers:
    {
        // Every record is read so the stream stays in step; only the first
        // sixteen reach the device.
        const int32_t count = std::max(GfxCommandLoad<int32_t>(v[0]), 0);
        ClientHandleRecord* records[kReservedElementLimit] = {};
        int sizes[kReservedElementLimit] = {};
        uintptr_t handles[kReservedElementLimit] = {};
        for (int32_t i = 0; i < count; ++i)
        {
            auto* record = GfxCommandPointer<ClientHandleRecord>(reader.ReadValue(8, 8));
            // With a count of 18, records 16 and 17 are read but never reach the device; on
            // destroy their records are still freed, so that only the device call is limited.
            if (i >= kReservedElementLimit)
            {
                if (opcode == kGfxCmdDestroyReservedBuffers)
                    DestroyClientHandleRecord(record);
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
            // Clears the old handles collected above, so an element the device does not fill is
            // stored as 0 rather than as a stale handle.
            std::fill(std::begin(handles), std::end(handles), uintptr_t(0));
            device.CreateReservedBuffers(passed, sizes, handles);
            for (int i = 0; i < passed; ++i)
                if (records[i])
                    records[i]->realHandle = handles[i];
        }
        else
        {
            // The records can go first because their handles were already copied into the local
            // array that the device receives.
            for (int i = 0; i < passed; ++i)
                DestroyClientHandleRecord(records[i]);
            device.DestroyReservedBuffers(passed, handles);
        }
        reader.Release();
        return true;
    }
    case kGfxCmdSetReservedProgramParams:
    {
        const int32_t count = std::max(GfxCommandLoad<int32_t>(v[0]), 0);
        const int32_t third = GfxCommandLoad<int32_t>(v[1]);
        uintptr_t handles[kReservedElementLimit] = {};
        int columns[3][kReservedElementLimit] = {};
        for (int32_t i = 0; i < count; ++i)
        {
            // An element is a cell address followed by three int32 values. All of them are read
            // even past the limit, because the payload size and the payload come right behind the
            // last element.
            const auto* cell = GfxCommandPointer<uintptr_t>(reader.ReadValue(8, 8));
            int32_t values[3];
            for (int32_t& value : values)
                value = reader.ReadValue<int32_t>();
            if (i >= kReservedElementLimit)
                continue;
            handles[i] = ResourceCellHandle(cell);
            // Turns values grouped by element into one array per column: elements (1, 2, 3) and
            // (4, 5, 6) become {1, 4}, {2, 5} and {3, 6}, the form the device call takes.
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
                // The reads must follow the recorded order exactly: list 1 has no address and list
                // 3 has a second one, so skipping or adding a read would shift everything behind
                // it.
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
        // The counts are cut to the array size too: a list of 20 hands over 16 values and the
        // count 16.
        device.SetReservedProgramResources(firstHandle, std::min(counts[0], kReservedElementLimit), firstValues,
                                           std::min(counts[1], kReservedElementLimit), secondValues);
        reader.Release();
        return true;
    }
    case kGfxCmdDispatchReservedProgram:
        device.DispatchReservedProgram(ResourceCellHandle(GfxCommandPointer<uintptr_t>(v[0])),
                                       GfxCommandLoad<int32_t>(v[1]), GfxCommandLoad<int32_t>(v[2]),
                                       GfxCommandLoad<int32_t>(v[3]));
        return true;
    default:
        return false;
    }
}
