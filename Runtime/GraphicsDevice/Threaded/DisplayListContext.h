#pragma once
// What the recording client gathers while it records a display list: the
// recording stream, the patch table and the state the list leaves behind.

#include "Runtime/GraphicsDevice/Threaded/PatchableBuffer.h"

#include "Runtime/Core/Jobs/StreamRingBuffer.h"

#include <cstdint>

struct DisplayListContext
{
    StreamRingBuffer stream; // growable while recording
    DisplayListPatchLists patches;
    bool recordFailed = false;
    bool hasSetShaders = false;
    uint8_t shadersActive[6] = {};
    // -1 no fog change, -2 fog disabled, else the stream position of the
    // last recorded EnableFog record (32 bytes).
    int32_t fogParamsOffset = -1;

    // Back to empty: the stream rewinds, the patch lists keep their storage.
    void Reset();
};
