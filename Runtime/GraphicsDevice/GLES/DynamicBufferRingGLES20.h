#pragma once
// DynamicBufferRingGLES20: a ring of GL buffers that streamed geometry is
// written into round-robin. Each write fills a CPU staging block, then goes
// into the next buffer of the ring, so a buffer the GPU may still read is not
// rewritten until the ring has come round. With one buffer and mapping
// available, the write goes straight into the mapped buffer instead.
//
// GL thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

class DynamicBufferRingGLES20
{
public:
    // target: GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER.
    DynamicBufferRingGLES20(uint32_t target, uint32_t size, int count, bool mapped);
    ~DynamicBufferRingGLES20();
    DynamicBufferRingGLES20(const DynamicBufferRingGLES20&) = delete;
    DynamicBufferRingGLES20& operator=(const DynamicBufferRingGLES20&) = delete;

    // Makes the GL buffers anew (after a lost context the old names are
    // gone and are not deleted).
    void CreateBuffers();
    // Where to write size bytes; null when the mapping failed.
    void* BeginWrite(uint32_t size);
    // Puts the written bytes (0: the size asked for) into the next buffer.
    void EndWrite(uint32_t size);
    // The buffer the last write went into; 0 before any write.
    uint32_t GetLastWrittenBuffer() const;
    // The size the next write's buffer has storage for.
    uint64_t GetNextAllocatedSize() const { return m_Sizes[size_t(m_Next)]; }
    int GetBufferCount() const { return int(m_Names.size()); }
    uint32_t GetBufferName(int i) const { return m_Names[size_t(i)]; }

private:
    void ReleaseBuffers();
    const void* AllocationKey(uint32_t name) const;

    uint32_t m_Target;
    std::vector<uint32_t> m_Names;
    std::vector<uint64_t> m_Sizes;
    bool m_Mapped;
    int m_Next = 0;
    int m_LastWritten = -1;
    uint8_t* m_Staging = nullptr; // 32-byte aligned, zeroed at creation
    uint32_t m_StagingCapacity = 0;
    uint32_t m_Requested = 0;
};
