/*
 * Wraps one GL buffer name whose target and usage are fixed by a kind table at construction, while
 * storage comes later, from the first Upload, range write or Map. Writes to a buffer without
 * storage go through Upload, so size, storage frame and the memory tracker's record change
 * together in one place. A mapped write runs Map, FlushRange, Unmap, with the mapping held open in
 * between. Frame stamps come from the pool's counter, and the last-use stamp decides whether a
 * released buffer must wait before reuse.
 */
#include "DataBufferGLES30.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "Runtime/GraphicsDevice/GLES/DataBufferPoolGLES30.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Platform/Gles/GlesFunctions.h"

#include <cstring>

namespace
{
struct BufferBindingGLES30
{
    GLenum target;
    GLenum usage;
};

// Indexed by DataBufferKind, so the rows must stay in the enum's order: kind 4 picks the fifth
// row, the dynamic index buffer.
constexpr BufferBindingGLES30 kBufferBindings[kDataBufferKindCount] = {
    {GL_ARRAY_BUFFER, GL_STATIC_DRAW},
    {GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
    {GL_TRANSFORM_FEEDBACK_BUFFER, GL_STATIC_COPY},
    {GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW},
    {GL_ELEMENT_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
    {GL_UNIFORM_BUFFER, GL_STATIC_DRAW},
    {GL_UNIFORM_BUFFER, GL_DYNAMIC_DRAW},
};

// Only the written range is invalidated: the rest of the buffer keeps its
// contents (invalidating the whole buffer would throw them away).
constexpr GLbitfield kRangeWriteAccess = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
} // namespace

DataBufferGLES30::DataBufferGLES30(DataBufferPoolGLES30& pool, int32_t size, uint32_t kind)
    : m_Pool(&pool), m_Size(size), m_Kind(kind)
{
    if (kind < kDataBufferKindCount)
    {
        m_Target = kBufferBindings[kind].target;
        m_Usage = kBufferBindings[kind].usage;
    }
    else
    {
        ConsolePrintf("ERROR: Invalid DataBufferGLES30 binding: %d\n", int(kind));
        m_Target = GL_COPY_WRITE_BUFFER;
        ConsolePrintf("ERROR: Invalid DataBufferGLES30 usage: %d\n", int(kind));
        m_Usage = GL_DYNAMIC_DRAW;
    }
    Gl().glGenBuffers(1, &m_Name);
}

const void* DataBufferGLES30::MemoryKey(uint32_t name)
{
    return reinterpret_cast<const void*>(uintptr_t(name | 0xC0000000u));
}

void DataBufferGLES30::Upload(int32_t size, const void* data)
{
    GlesFunctions& gl = Gl();
    gl.glBindBuffer(m_Target, m_Name);
    gl.glBufferData(m_Target, GLsizeiptr(size), data, m_Usage);
    gl.glBindBuffer(m_Target, 0);
    m_Size = size;
    m_StorageFrame = m_Pool->GetFrame();
    m_HasStorage = true;
    // The key depends on the name alone, so the old record has to go before the new size is
    // registered under it.
    UnregisterExternalAllocation(MemoryKey(m_Name), __FILE__, __LINE__);
    RegisterExternalAllocation(MemoryKey(m_Name), size_t(size < 0 ? 0 : size), this, __FILE__, __LINE__);
}

// Storage only grows: asking for 100 bytes of a 160-byte buffer changes nothing, while asking for
// 200 re-specifies it and loses the old contents.
void DataBufferGLES30::EnsureStorage(int32_t size)
{
    if (!m_HasStorage || m_Size < size)
        Upload(size, nullptr);
}

void DataBufferGLES30::UploadRange(int32_t offset, int32_t length, const void* data)
{
    if (offset < 0 || length < 0 || (length > 0 && !data))
    {
        ErrorString("OpenGLES: a buffer write with a negative range or no data is ignored");
        return;
    }
    if (!m_HasStorage)
    {
        if (offset == 0 && length == m_Size)
        {
            Upload(length, data);
            return;
        }
        Upload(m_Size, nullptr);
    }
    // The sum is taken in 64 bits because offset 2147483600 plus length 100 would overflow an
    // int32_t and could pass the test.
    if (int64_t(offset) + length > m_Size)
    {
        ErrorString("OpenGLES: a buffer write past the end of its storage is ignored");
        return;
    }
    GlesFunctions& gl = Gl();
    gl.glBindBuffer(m_Target, m_Name);
    if (g_GraphicsCaps.useBufferDataForUpdates)
    {
        // The mapping is unsynchronized, so GL does not wait for draws still reading this range;
        // the caller must not overwrite bytes in flight.
        if (void* mapped = gl.glMapBufferRange(m_Target, offset, length, kRangeWriteAccess))
        {
            std::memcpy(mapped, data, size_t(length));
            gl.glUnmapBuffer(m_Target);
        }
        else
            ErrorString("OpenGLES: a buffer range could not be mapped; the write is lost");
    }
    else
        gl.glBufferSubData(m_Target, offset, length, data);
    gl.glBindBuffer(m_Target, 0);
    m_UpdateFrame = m_Pool->GetFrame();
}

void* DataBufferGLES30::Map(int32_t offset, int32_t length, uint32_t access)
{
    if (!m_HasStorage)
        Upload(m_Size, nullptr);
    GlesFunctions& gl = Gl();
    gl.glBindBuffer(m_Target, m_Name);
    return gl.glMapBufferRange(m_Target, offset, length, access);
}

void DataBufferGLES30::FlushRange(int32_t offset, int32_t length)
{
    GlesFunctions& gl = Gl();
    gl.glBindBuffer(m_Target, m_Name);
    // GL counts this offset from the start of the mapped range, not of the buffer: after Map at
    // 256, the first mapped byte is offset 0.
    gl.glFlushMappedBufferRange(m_Target, offset, length);
}

void DataBufferGLES30::Unmap()
{
    GlesFunctions& gl = Gl();
    gl.glBindBuffer(m_Target, m_Name);
    gl.glUnmapBuffer(m_Target);
    gl.glBindBuffer(m_Target, 0);
    m_UpdateFrame = m_Pool->GetFrame();
}

void DataBufferGLES30::MarkUsed()
{
    m_LastUseFrame = m_Pool->GetFrame();
}

void DataBufferGLES30::MarkUpdated()
{
    m_UpdateFrame = m_Pool->GetFrame();
}

bool DataBufferGLES30::IsInUse() const
{
    // A buffer last drawn in frame 10 is in use in frames 10 and 11 and free from 12. The unsigned
    // difference stays right when the counter wraps.
    return uint32_t(m_Pool->GetFrame() - m_LastUseFrame) < 2u;
}

void DataBufferGLES30::Release()
{
    m_Pool->Release(this);
}

void DataBufferGLES30::DeleteName()
{
    if (m_Name != 0)
        Gl().glDeleteBuffers(1, &m_Name);
}
