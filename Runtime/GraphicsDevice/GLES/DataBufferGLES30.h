#pragma once
// DataBufferGLES30: one GL buffer object of the OpenGL ES 3.0 device (vertex
// streams, indices, streamed geometry, transform-feedback outputs, uniform
// buffers). Records are made and ended only by their pool
// (DataBufferPoolGLES30): a user acquires one, writes it, marks every draw
// that reads it, and releases it back; the pool keeps buffers the GPU may
// still read out of circulation for two frames.
//
// Every operation that touches GL binds the buffer to its target first and
// binds 0 afterwards, so no buffer stays bound. GL thread only.

#include <cstdint>

class DataBufferPoolGLES30;

// Fixes the GL target and usage of a buffer.
enum DataBufferKind : uint32_t
{
    kDataBufferStaticVertex = 0,       // GL_ARRAY_BUFFER, GL_STATIC_DRAW
    kDataBufferDynamicVertex = 1,      // GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW
    kDataBufferTransformFeedback = 2,  // GL_TRANSFORM_FEEDBACK_BUFFER, GL_STATIC_COPY
    kDataBufferStaticIndex = 3,        // GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW
    kDataBufferDynamicIndex = 4,       // GL_ELEMENT_ARRAY_BUFFER, GL_DYNAMIC_DRAW
    kDataBufferStaticUniform = 5,      // GL_UNIFORM_BUFFER, GL_STATIC_DRAW
    kDataBufferDynamicUniform = 6,     // GL_UNIFORM_BUFFER, GL_DYNAMIC_DRAW
    kDataBufferKindCount = 7,
};

class DataBufferGLES30
{
public:
    // By the pool only: one glGenBuffers, no storage yet. A kind of 7 or more
    // prints two errors and makes a GL_COPY_WRITE_BUFFER, GL_DYNAMIC_DRAW
    // buffer that still works.
    DataBufferGLES30(DataBufferPoolGLES30& pool, int32_t size, uint32_t kind);
    DataBufferGLES30(const DataBufferGLES30&) = delete;
    DataBufferGLES30& operator=(const DataBufferGLES30&) = delete;

    // glBufferData of size bytes (data may be null): the storage is
    // (re)specified and the memory tracker's record of the name replaced.
    void Upload(int32_t size, const void* data);
    // Upload of size with no data when the buffer has no storage or less.
    void EnsureStorage(int32_t size);
    // Writes length bytes at offset. Without storage, a write of the whole
    // buffer is one Upload; any other write first gives the buffer storage
    // of its size. With useBufferDataForUpdates the range is mapped
    // (invalidating that range only), else glBufferSubData. A negative
    // range, missing data or a range past the storage logs an error and
    // writes nothing.
    void UploadRange(int32_t offset, int32_t length, const void* data);
    // Gives the buffer storage of its size when it has none, then
    // glMapBufferRange; null when GL refuses. The buffer stays bound to its
    // target until Unmap.
    void* Map(int32_t offset, int32_t length, uint32_t access);
    void FlushRange(int32_t offset, int32_t length);
    void Unmap();

    // After every draw that read the buffer.
    void MarkUsed();
    // The same inline, for callers that see the pool (MarkUsedIn(GetPool()->
    // GetFrame())): the prepared draws, once per record.
    const DataBufferPoolGLES30& GetPool() const { return *m_Pool; }
    void MarkUsedIn(uint32_t poolFrame) { m_LastUseFrame = poolFrame; }
    void MarkUpdated();
    // A draw read it in the current or the previous pool frame.
    bool IsInUse() const;
    // Hands the buffer back to its pool (the caller must not touch it again).
    void Release();

    // glDeleteBuffers of the name (not 0); ForgetName drops it without GL.
    void DeleteName();
    void ForgetName() { m_Name = 0; }

    uint32_t GetName() const { return m_Name; }
    int32_t GetSize() const { return m_Size; }
    uint32_t GetKind() const { return m_Kind; }
    uint32_t GetTarget() const { return m_Target; }
    uint32_t GetUsage() const { return m_Usage; }
    bool HasStorage() const { return m_HasStorage; }
    uint32_t GetStorageFrame() const { return m_StorageFrame; }
    uint32_t GetUpdateFrame() const { return m_UpdateFrame; }
    uint32_t GetLastUseFrame() const { return m_LastUseFrame; }

    // The memory tracker's key of a GL buffer name (the top two bits set).
    static const void* MemoryKey(uint32_t name);

private:
    DataBufferPoolGLES30* m_Pool;
    uint32_t m_Name = 0;
    int32_t m_Size;
    uint32_t m_Kind;
    uint32_t m_Target;
    uint32_t m_Usage;
    bool m_HasStorage = false;
    uint32_t m_StorageFrame = 0;
    uint32_t m_UpdateFrame = 0;
    uint32_t m_LastUseFrame = 0;
};
