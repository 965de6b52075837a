/*
 * Streams bytes into GL buffers: BeginWrite hands out memory to fill, EndWrite moves it into GL
 * and records which buffer got it. Unmapped, the bytes wait in one staging block and go to the
 * buffer at m_Next, which then steps round the ring. Mapped, only buffer 0 is used. Each
 * BeginWrite needs its EndWrite before the next, since m_Requested and the staging block are
 * shared.
 */
#include "DynamicBufferRingGLES20.h"

#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Platform/Gles/GlesFunctions.h"

#include <cstring>

namespace
{
constexpr GLenum kWriteOnly = 0x88B9; // GL_WRITE_ONLY_OES

uint32_t RoundUp8(uint32_t size)
{
    // Adds 7 and clears the low three bits: 8093 becomes 8096, and 8096 stays.
    return (size + 7u) & ~7u;
}
} // namespace

DynamicBufferRingGLES20::DynamicBufferRingGLES20(uint32_t target, uint32_t size, int count, bool mapped)
    : m_Target(target), m_Names(size_t(count), 0u), m_Sizes(size_t(count), RoundUp8(size)), m_Mapped(mapped)
{
    // Only a ring that can really map does without staging. CreateBuffers fills unmapped buffers
    // from the block, so it has to exist before that call.
    if (!(mapped && g_GraphicsCaps.hasMapBuffer))
    {
        m_StagingCapacity = RoundUp8(size);
        m_Staging = static_cast<uint8_t*>(KELTO_MALLOC_ALIGNED(kMemGfxDevice, m_StagingCapacity, 32));
        std::memset(m_Staging, 0, m_StagingCapacity);
    }
    CreateBuffers();
}

DynamicBufferRingGLES20::~DynamicBufferRingGLES20()
{
    ReleaseBuffers();
    if (m_Staging)
        KELTO_FREE(kMemGfxDevice, m_Staging);
}

const void* DynamicBufferRingGLES20::AllocationKey(uint32_t name) const
{
    // Name 5 becomes 0xC0000005, so the key is never null. Registering and unregistering must
    // build it the same way.
    return reinterpret_cast<const void*>(uintptr_t(name) | uintptr_t(0xC0000000u));
}

void DynamicBufferRingGLES20::CreateBuffers()
{
    GlesFunctions& gl = Gl();
    // Names still held went with a lost context: forget them undeleted.
    for (uint32_t name : m_Names)
    {
        // The old keys have to go before glGenBuffers overwrites the names they are built from.
        if (name != 0 && !m_Mapped)
            UnregisterExternalAllocation(AllocationKey(name), __FILE__, __LINE__);
    }
    gl.glGenBuffers(GLsizei(m_Names.size()), m_Names.data());
    if (!m_Mapped)
    {
        for (size_t i = 0; i < m_Names.size(); ++i)
        {
            gl.glBindBuffer(m_Target, m_Names[i]);
            // Reads m_Sizes[i] bytes from staging, which is large enough as long as EndWrite gets
            // no more than BeginWrite was asked for.
            gl.glBufferData(m_Target, GLsizeiptr(m_Sizes[i]), m_Staging, GL_STREAM_DRAW);
            RegisterExternalAllocation(AllocationKey(m_Names[i]), size_t(m_Sizes[i]), this, __FILE__, __LINE__);
        }
    }
    gl.glBindBuffer(m_Target, 0);
}

void DynamicBufferRingGLES20::ReleaseBuffers()
{
    for (uint32_t& name : m_Names)
    {
        if (name == 0)
            continue;
        if (!m_Mapped)
            UnregisterExternalAllocation(AllocationKey(name), __FILE__, __LINE__);
        Gl().glDeleteBuffers(1, &name);
        name = 0;
    }
}

void* DynamicBufferRingGLES20::BeginWrite(uint32_t size)
{
    m_Requested = size;
    // Growing drops the old contents, and the new block is not zeroed.
    if (m_Staging && m_StagingCapacity < size)
    {
        KELTO_FREE(kMemGfxDevice, m_Staging);
        m_StagingCapacity = RoundUp8(size);
        m_Staging = static_cast<uint8_t*>(KELTO_MALLOC_ALIGNED(kMemGfxDevice, m_StagingCapacity, 32));
    }
    if (!m_Mapped)
        return m_Staging;
    GlesFunctions& gl = Gl();
    gl.glBindBuffer(m_Target, m_Names[0]);
    if (!g_GraphicsCaps.hasMapBuffer)
    {
        gl.glBufferData(m_Target, 0, nullptr, GL_STREAM_DRAW);
        return m_Staging;
    }
    // Null data gives the buffer new storage, so mapping need not wait for draws still reading the
    // old one.
    gl.glBufferData(m_Target, GLsizeiptr(size), nullptr, GL_STREAM_DRAW);
    return gl.glMapBufferOES(m_Target, kWriteOnly);
}

void DynamicBufferRingGLES20::EndWrite(uint32_t size)
{
    if (size == 0)
        size = m_Requested;
    GlesFunctions& gl = Gl();
    if (m_Mapped)
    {
        gl.glBindBuffer(m_Target, m_Names[0]);
        if (g_GraphicsCaps.hasMapBuffer)
            gl.glUnmapBufferOES(m_Target);
        else
            gl.glBufferData(m_Target, GLsizeiptr(size), m_Staging, GL_STREAM_DRAW);
        gl.glBindBuffer(m_Target, 0);
        m_Next = 0;
        m_LastWritten = 0;
        m_Requested = 0;
        return;
    }
    const size_t i = size_t(m_Next);
    m_LastWritten = m_Next;
    m_Next = m_Next + 1 == int(m_Names.size()) ? 0 : m_Next + 1;
    gl.glBindBuffer(m_Target, m_Names[i]);
    // A write that fits keeps the storage: after 9000 bytes went into an 8096-byte buffer, 5000 go
    // through glBufferSubData and m_Sizes stays 9000. With useBufferDataForUpdates the size
    // follows each write and can shrink.
    if (m_Sizes[i] < size || g_GraphicsCaps.useBufferDataForUpdates)
    {
        gl.glBufferData(m_Target, GLsizeiptr(size), m_Staging, GL_STREAM_DRAW);
        if (m_Sizes[i] != size)
        {
            UnregisterExternalAllocation(AllocationKey(m_Names[i]), __FILE__, __LINE__);
            RegisterExternalAllocation(AllocationKey(m_Names[i]), size, this, __FILE__, __LINE__);
        }
        m_Sizes[i] = size;
    }
    else
        gl.glBufferSubData(m_Target, 0, GLsizeiptr(size), m_Staging);
    gl.glBindBuffer(m_Target, 0);
    m_Requested = 0;
}

uint32_t DynamicBufferRingGLES20::GetLastWrittenBuffer() const
{
    return m_LastWritten >= 0 && m_LastWritten < int(m_Names.size()) ? m_Names[size_t(m_LastWritten)] : 0;
}
