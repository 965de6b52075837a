#pragma once
// ThreadedDisplayList: a recorded piece of the command stream (ending with
// the end-of-list command) that is replayed many times, its property values
// refreshed before each replay. Shared by the main and the render thread:
// every call in flight holds a reference, released by the worker when the
// list's end command is executed, so the last Release may run on either
// thread.

#include "Runtime/GraphicsDevice/ThreadSharedObject.h"
#include "Runtime/GraphicsDevice/Threaded/PatchableBuffer.h"

#include <cstdint>

class GfxCommandWriter;
class GfxDeviceWorker;
struct DisplayListContext;
struct GfxFogParams;

// The client's mirrored state that a call of a list updates.
struct DisplayListClientState
{
    GfxFogParams* fog = nullptr;          // the client's fog record
    uint8_t* shadersActive = nullptr;     // 6 bytes of the recording context
};

class ThreadedDisplayList : public ThreadSharedObject
{
public:
    // A list of size recorded bytes and the context's patches and flags.
    ThreadedDisplayList(const void* bytes, uint32_t size, const DisplayListContext& context);

    PatchableBuffer& GetCommands() { return m_Commands; }
    const PatchableBuffer& GetState() const { return m_State; }
    int32_t GetFogState() const { return m_FogState; }
    bool HasSetShaders() const { return m_ShadersSet; }

    // The client does not serialize: patch the bytes and replay them now on
    // worker (on the calling thread), then update the client's state.
    void CallImmediate(GfxDeviceWorker& worker, const DisplayListClientState& client);
    // The client serializes: a reference for the worker, the call command
    // and the patch values into writer's stream (nothing submitted), then
    // update the client's state.
    void CallSerialized(GfxCommandWriter& writer, const DisplayListClientState& client);

protected:
    ~ThreadedDisplayList() override = default;

private:
    void FollowClientState(const DisplayListClientState& client);

    PatchableBuffer m_Commands;
    PatchableBuffer m_State; // the 32-byte fog record and its patches
    bool m_ShadersSet = false;
    uint8_t m_ShadersActive[6] = {};
    int32_t m_FogState = -1;
};
