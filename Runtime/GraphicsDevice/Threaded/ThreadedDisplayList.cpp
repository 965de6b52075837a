/*
 * Turns recorded command bytes into a replayable list and keeps the client's mirrored state in
 * step with it. The constructor copies the bytes and patch tables, then cuts the fog record out
 * into a second small buffer with its own patches. A call either patches the commands in place or
 * streams their values, and ends in FollowClientState, which refreshes that second buffer and
 * copies from it.
 */
#include "Runtime/GraphicsDevice/Threaded/ThreadedDisplayList.h"

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/Threaded/DisplayListContext.h"
#include "Runtime/GraphicsDevice/Threaded/GfxCommandWriter.h"
#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"

#include <cstring>

namespace
{
constexpr uint32_t kFogRecordSize = 32;

void CopyPatchesInside(const std::vector<DisplayListPatch>& from, std::vector<DisplayListPatch>& to, int64_t start,
                       int64_t target)
{
    // Positions are rebased from the command bytes to the state buffer: with the record at 100 and
    // target 0, a patch at 116 moves to 16 and one at 132 is left out.
    for (const DisplayListPatch& patch : from)
        if (patch.position >= start && patch.position < start + kFogRecordSize)
            to.push_back({patch.nameID, patch.source, patch.position - start + target});
}
} // namespace

void DisplayListContext::Reset()
{
    fogParamsOffset = -1;
    recordFailed = false;
    hasSetShaders = false;
    std::memset(shadersActive, 0, sizeof(shadersActive));
    if (stream.GetMode() == StreamRingBuffer::kModeGrowable)
        stream.ResetGrowable();
    patches.Clear();
}

ThreadedDisplayList::ThreadedDisplayList(const void* bytes, uint32_t size, const DisplayListContext& context)
{
    m_Commands.AppendBytes(bytes, size);
    m_Commands.GetPatches() = context.patches;
    m_ShadersSet = context.hasSetShaders;
    std::memcpy(m_ShadersActive, context.shadersActive, sizeof(m_ShadersActive));
    const int64_t fog = context.fogParamsOffset;
    // Summed in 64 bits so that it cannot wrap. With size 100, offset 68 just fits and 69 gives
    // -1; negative offsets are kept as they are.
    if (fog < 0 || static_cast<uint64_t>(fog) + kFogRecordSize > size)
    {
        m_FogState = fog < 0 ? fog : -1;
        return;
    }
    const int target = m_State.AppendBytes(static_cast<const uint8_t*>(bytes) + fog, kFogRecordSize);
    const DisplayListPatchLists& from = m_Commands.GetPatches();
    DisplayListPatchLists& to = m_State.GetPatches();
    CopyPatchesInside(from.floats, to.floats, fog, target);
    CopyPatchesInside(from.vectors, to.vectors, fog, target);
    CopyPatchesInside(from.matrices, to.matrices, fog, target);
    CopyPatchesInside(from.buffers, to.buffers, fog, target);
    m_FogState = target;
}

void ThreadedDisplayList::CallImmediate(GfxDeviceWorker& worker, const DisplayListClientState& client)
{
    m_Commands.ApplyPatches();
    worker.CallDisplayList(this);
    FollowClientState(client);
}

void ThreadedDisplayList::CallSerialized(GfxCommandWriter& writer, const DisplayListClientState& client)
{
    AddRef();
    const uint64_t address = reinterpret_cast<uintptr_t>(this);
    writer.WriteCommand(kGfxCmdCallDisplayList);
    writer.WriteValue(&address, 8, 8);
    m_Commands.WritePatchValues(writer);
    FollowClientState(client);
}

void ThreadedDisplayList::FollowClientState(const DisplayListClientState& client)
{
    // CallSerialized leaves the bytes in m_Commands unpatched, so the fog values are resolved here
    // through the record's own patches.
    if (!m_State.GetBytes().empty())
        m_State.ApplyPatches();
    if (client.fog)
    {
        // -2 changes only the mode, an offset replaces all 32 bytes, and -1 leaves the client's
        // fog alone.
        if (m_FogState == -2)
            client.fog->mode = kFogDisabled;
        else if (m_FogState >= 0)
            std::memcpy(client.fog, m_State.GetBytes().data() + m_FogState, kFogRecordSize);
    }
    if (m_ShadersSet && client.shadersActive)
        std::memcpy(client.shadersActive, m_ShadersActive, sizeof(m_ShadersActive));
}
