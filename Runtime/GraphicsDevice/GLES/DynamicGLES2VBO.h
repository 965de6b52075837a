#pragma once
// DynamicGLES2VBO: the OpenGL ES 2.0 device's streamed geometry buffer
// (GfxDevice::GetDynamicVBO). A chunk is written into CPU memory and drawn as
// client-side arrays on GPUs that prefer them, else streamed through rings of
// GL buffers: a small and a large ring each for vertices and for indices,
// picked by the chunk's size. Quads are drawn through one shared index buffer
// made on the first quad chunk.
//
// GL thread only.

#include "Runtime/GraphicsDevice/DynamicVBO.h"

#include <memory>

class DynamicBufferRingGLES20;
class GfxDeviceGLES20;

class DynamicGLES2VBO : public DynamicVBO
{
public:
    // Quads the shared quad index buffer covers.
    static constexpr uint32_t kMaxQuads = 16380;

    explicit DynamicGLES2VBO(GfxDeviceGLES20& device);
    ~DynamicGLES2VBO() override;

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                  void** outVertices, uint16_t** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelBindings& channels) override;
    // After a lost context: new ring buffers and, on next use, a new quad
    // index buffer; the old names are not deleted.
    void FreeChunkBuffers() override;

    // Scratch writes for draws that bring their own data (immediate
    // geometry, converted or caller-owned indices), between chunks. Acquire
    // returns where to write size bytes for target (GL_ARRAY_BUFFER or
    // GL_ELEMENT_ARRAY_BUFFER): the CPU array of the target on client-array
    // GPUs unless forceGL, else the chosen ring's staging; null when there is
    // no place for it (no ring, a failed mapping). Release (size 0: the size
    // acquired) answers the GL buffer holding the bytes, 0 for CPU memory
    // (then draw from the pointer Acquire gave).
    void* AcquireScratch(uint32_t target, uint32_t size, bool forceGL);
    uint32_t ReleaseScratch(uint32_t size, bool forceGL);

    // The ring a write of size bytes for target goes to (the chosen one of
    // its small and large ring); null when the target has no ring.
    DynamicBufferRingGLES20* ChooseRing(uint32_t target, uint32_t size) const;
    // The GL buffers the released chunk draws from; 0 for CPU memory.
    uint32_t GetChunkVertexBuffer() const;
    uint32_t GetChunkIndexBuffer() const;
    uint32_t GetQuadIndexBuffer() const { return m_QuadIndexBuffer; }

private:
    struct CpuArray
    {
        uint8_t* data = nullptr;
        uint32_t capacity = 0;
    };
    static uint8_t* Grow(CpuArray& array, uint32_t size);
    // size bytes from the CPU array when there is one, else from the chosen
    // ring of target (kept in ring).
    void* BeginWrite(CpuArray& cpu, uint32_t target, uint32_t size, DynamicBufferRingGLES20*& ring);
    void MakeQuadIndexBuffer();

    GfxDeviceGLES20& m_Device;
    std::unique_ptr<DynamicBufferRingGLES20> m_SmallVertexRing, m_LargeVertexRing;
    std::unique_ptr<DynamicBufferRingGLES20> m_SmallIndexRing, m_LargeIndexRing;
    DynamicBufferRingGLES20* m_VertexRing = nullptr; // the chunk's, null on CPU arrays
    DynamicBufferRingGLES20* m_IndexRing = nullptr;
    DynamicBufferRingGLES20* m_ScratchRing = nullptr; // the scratch write in progress
    const uint8_t* m_ChannelPointers[kShaderChannelCount] = {};
    uint16_t* m_QuadIndices = nullptr;
    uint32_t m_QuadIndexBuffer = 0;
    CpuArray m_CpuVertices;
    CpuArray m_CpuIndices;
};
