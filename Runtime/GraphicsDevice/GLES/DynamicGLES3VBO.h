#pragma once
// DynamicGLES3VBO: the OpenGL ES 3.0 device's streamed geometry buffer (GUI,
// text, dynamic batches, immediate geometry). A chunk under 1024 bytes per
// part is drawn from client memory (unless the GPU wants buffer updates);
// a larger one is written straight into a pooled buffer through an
// unsynchronised, invalidating map, or copied into one at unlock when the
// device does not map. Quads draw through one index buffer that only grows.
//
// GL thread only.

#include "Runtime/GraphicsDevice/DynamicVBO.h"

#include <vector>

class DataBufferGLES30;
class GfxDeviceGLES30;

class DynamicGLES3VBO : public DynamicVBO
{
public:
    explicit DynamicGLES3VBO(GfxDeviceGLES30& device);
    ~DynamicGLES3VBO() override;

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                  void** outVertices, uint16_t** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelBindings& channels) override;
    void FreeChunkBuffers() override;
    // After a lost context: every buffer record is dropped without GL calls.
    void ForgetChunkBuffers();

    // Null while the part lives in client memory.
    const DataBufferGLES30* GetChunkVertexBuffer() const { return m_VertexBuffer; }
    const DataBufferGLES30* GetChunkIndexBuffer() const { return m_IndexBuffer; }
    const DataBufferGLES30* GetQuadIndexBuffer() const { return m_QuadIndexBuffer; }

private:
    void ReleaseChunkBuffers();
    void PrepareQuadIndices(uint32_t quads);

    GfxDeviceGLES30& m_Device;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
    DataBufferGLES30* m_VertexBuffer = nullptr;
    DataBufferGLES30* m_IndexBuffer = nullptr;
    bool m_VertexMapped = false;
    bool m_IndexMapped = false;
    DataBufferGLES30* m_QuadIndexBuffer = nullptr;
};
