#pragma once
// DataBufferPoolGLES30: where the OpenGL ES 3.0 device's GL buffers go when
// their user lets go. Buffers are handed out again by kind and size; one
// read by a draw in the current or previous frame waits in a pending list
// first; free buffers idle too long are deleted every tenth frame. In steady
// state no GL buffer is created or deleted.
//
// The device's EndFrame advances the frame counter; its context-loss slot
// calls ForgetAll. One pool serves the process (GetDataBufferPoolGLES30);
// tests may make their own. GL thread only, no locks.

#include "Runtime/GraphicsDevice/GLES/DataBufferGLES30.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class DataBufferPoolGLES30
{
public:
    DataBufferPoolGLES30() = default;
    // Frees the records without GL calls (the process is ending).
    ~DataBufferPoolGLES30();
    DataBufferPoolGLES30(const DataBufferPoolGLES30&) = delete;
    DataBufferPoolGLES30& operator=(const DataBufferPoolGLES30&) = delete;

    // The free buffer of that kind with the smallest size of at least size
    // (the earliest released among equal sizes), when that size is below
    // twice size; else a new buffer without storage. A reused buffer keeps
    // its storage and frames.
    DataBufferGLES30* Acquire(int32_t size, uint32_t kind);
    // Pending while in use, else free under its size.
    void Release(DataBufferGLES30* buffer);
    // Once per frame: the counter grows, buffers no longer in use leave the
    // pending list, and every tenth frame idle buffers are deleted (a score
    // of idle frames + min(size / 6000, 50) of 59 or more).
    void EndFrame();
    // After a context loss: every pooled record is freed and no GL name
    // deleted. The frame counter stays.
    void ForgetAll();

    uint32_t GetFrame() const { return m_Frame; }
    size_t GetPendingCount() const { return m_Pending.size(); }
    size_t GetFreeCount(uint32_t kind) const;

private:
    uint32_t m_Frame = 0;
    std::vector<DataBufferGLES30*> m_Pending;
    std::multimap<int32_t, DataBufferGLES30*> m_Free[kDataBufferKindCount];

    void InsertFree(DataBufferGLES30* buffer);
};

// The process-wide pool, made on first use and kept for the process.
DataBufferPoolGLES30& GetDataBufferPoolGLES30();
