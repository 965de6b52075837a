#pragma once
// GLES2VBO: a mesh's vertex and index buffer on the OpenGL ES 2.0 device.
// It keeps its own copy of the vertex data (the BufferedVBO copy, whose
// layout the GL buffers share) and of the indices, so quad conversion and
// the re-upload after a lost context never read the owner's memory. Small dynamic data on GPUs that prefer client arrays stays in CPU
// memory; everything else lives in GL buffers (three in rotation for
// dynamic streams).
//
// GL thread only.

#include "Runtime/GraphicsDevice/BufferedVBO.h"
#include "Runtime/GraphicsDevice/GLES/VertexAttributesGLES20.h"

#include <vector>

struct PreparedListGLES;
class GfxDeviceGLES20;
struct GfxDrawStateBlock;
struct GfxPreparedDraw;
struct DeviceStateGLES20;

class GLES2VBO : public BufferedVBO
{
public:
    explicit GLES2VBO(GfxDeviceGLES20& device);
    ~GLES2VBO() override;

    void SetVertexData(const VertexBufferData& data) override;
    void SetIndexData(const IndexBufferData& data) override;
    void Draw(const ChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
              uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawWithIndices(const ChannelBindings& channels, const uint16_t* indices, uint32_t indexCount,
                         GfxPrimitiveType topology, uint32_t rangeBegin, uint32_t rangeEnd,
                         uint32_t vertexCount) override;
    void RecreateGpuBuffers() override;
    bool MapVertexStream(MappedStream& out, int stream) override;
    void UnmapVertexStream(int stream) override;
    bool VertexDataLost() const override;
    bool IndexDataLost() const override;
    bool ReadsMeshVertices() const override { return false; }
    bool ReadsMeshIndices() const override { return false; }
    // The copy goes only when nothing draws from it: the data is in GL
    // buffers and no stream can be mapped.
    void DropVertexCopy() override;
    uint32_t GetGpuMemorySize() const override { return 0; }
    void ForgetLostBuffers() override;
    // Deletes every GL buffer (the kept data stays).
    void ReleaseGpuBuffers();

    bool IsVertexDataInGL() const { return m_VertexDataInGL; }
    int GetVertexBufferCount() const;

    // The prepared draw of record draw, whose block's preparation the
    // previous draw of the list made on device and state (only the world
    // matrix moved since): buffers, the cached attribute points, the
    // per-draw matrices, the draw. False, with nothing done, when the mesh
    // needs the full path (client arrays, missing channels, a layout not
    // yet drawn). The topology is the list's, checked by it (never quads);
    // the draw is counted in list.
    // Inline, in PreparedDrawGLES20.h / PreparedDrawGLES30.h.
    inline bool DrawWorldMoved(PreparedListGLES& list, GfxDeviceGLES20& device, DeviceStateGLES20& state,
                               const GfxPreparedDraw& draw);
    // What the list's fast draws of these meshes read once per list.
    static void BeginPreparedList(PreparedListGLES& list);

private:
    void UploadVertices(bool recreate);
    void UploadIndices();
    void DrawBuffered(const ChannelBindings& channels, uint32_t vertexBuffer, uint32_t indexBuffer,
                      const void* indexPointer, int indexCount, GfxPrimitiveType topology, int vertexCount);
    // Forms m_Arrays and m_PresentChannels from the layout.
    void UpdateChannelArrays();
    void DeleteVertexBuffers(int first);
    const void* AllocationKey(uint32_t name) const;

    GfxDeviceGLES20& m_Device;
    std::vector<uint16_t> m_Indices;
    uint32_t m_VertexBuffers[3] = {0, 0, 0};
    int m_CurrentVertexBuffer = 0;
    uint32_t m_IndexBuffer = 0;
    uint32_t m_QuadIndexBuffer = 0; // converted quad indices (no client arrays)
    // The last quad range converted to triangles, kept until the indices
    // change, so a static quad mesh is converted and uploaded once.
    std::vector<uint16_t> m_QuadTriangles;
    uint32_t m_QuadFirstIndex = 0;
    bool m_QuadTrianglesValid = false;
    bool m_QuadIndexBufferValid = false;
    int m_IndexBytesUploaded = 0;
    bool m_VertexDataInGL = false;
    bool m_IndexDataInGL = false;
    // The channels' GL arrays as offsets into the vertex data, formed once
    // per layout (SetVertexData clears m_ArraysValid) rather than per draw.
    ChannelArraysGLES20 m_Arrays;
    uint32_t m_PresentChannels = 0;
    uint32_t m_ArraysHalfFloatType = 0;
    bool m_ArraysValid = false;
    // The attribute points of m_Arrays under the bindings of m_PointsBlock
    // (null: none made for this layout yet).
    AttributePointsGLES20 m_Points;
    const GfxDrawStateBlock* m_PointsBlock = nullptr;
};
