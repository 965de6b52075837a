#pragma once
// GLES3VBO: a mesh's vertex and index buffer on the OpenGL ES 3.0 device.
// All GPU storage comes from the device's buffer pool and goes back to it.
// Each stream keeps a CPU shadow of its bytes (for the non-mapping write
// path and the rebuild after a lost context) and three buffer slots: a
// stream rewritten through MapVertexStream moves to the next slot while the
// GPU may still read the current one. The indices are kept too, for quad
// conversion and rebuilds.
//
// GL thread only.

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/VBO.h"

#include <vector>

class DataBufferGLES30;
struct PreparedListGLES;
class GfxDeviceGLES30;
struct GfxDrawStateBlock;
struct GfxPreparedDraw;
struct DeviceStateGLES30;

class GLES3VBO : public VBO
{
public:
    explicit GLES3VBO(GfxDeviceGLES30& device);
    ~GLES3VBO() override;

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
    bool VertexDataLost() const override { return false; }
    bool ReadsMeshVertices() const override { return false; }
    bool ReadsMeshIndices() const override { return true; }
    uint32_t GetGpuMemorySize() const override;
    // Hands every buffer back to the pool and frees the shadow copies.
    void ReleaseGpuBuffers();
    // Stream 0's current buffer as a transform-feedback target (moving to
    // the next slot while the current one is in use), stamped updated.
    uint32_t GetSkinningOutputBuffer();

    int GetCurrentSlot(int stream) const { return m_StreamBuffers[stream & 3].slot; }
    const DataBufferGLES30* GetStreamBuffer(int stream, int slot) const
    {
        return m_StreamBuffers[stream & 3].buffers[slot % 3];
    }
    // The vertex array object mesh draws bind (0 before the first draw or
    // where GL made none).
    uint32_t GetVertexArray() const { return m_VertexArray.name; }
    const DataBufferGLES30* GetIndexBuffer() const { return m_IndexBuffer; }
    // The prepared draw of record draw, whose block's preparation the
    // previous draw of the list made on device and state (only the world
    // matrix moved since): the mesh's vertex array object as its last full
    // draw set it up (left bound), the per-draw matrices, the draw. False,
    // with nothing done, when the object is not known to match (invalidated,
    // another binding or context). The topology is the list's, checked by
    // it (never quads); the draw is counted in list.
    // Inline, in PreparedDrawGLES20.h / PreparedDrawGLES30.h.
    inline bool DrawWorldMoved(PreparedListGLES& list, GfxDeviceGLES30& device, DeviceStateGLES30& state,
                               const GfxPreparedDraw& draw);
    // What the list's fast draws of these meshes read once per list.
    static void BeginPreparedList(PreparedListGLES& list);

private:
    struct StreamBuffersGLES30
    {
        uint32_t channelMask = 0;
        uint32_t stride = 0;
        int32_t slot = 0;
        DataBufferGLES30* buffers[3] = {nullptr, nullptr, nullptr};
        std::vector<uint8_t> shadow;
    };

    uint32_t StreamSize(int stream) const;
    uint32_t StreamKind(int stream) const;
    void ReleaseStreamBuffers(StreamBuffersGLES30& stream);
    // What a vertex array's attribute set-up was made from, besides the
    // mesh's current buffers and layout: every change of those (a new
    // layout, a stream moved to another slot or buffer, new index or
    // skinning buffers, released or rebuilt buffers) invalidates the object
    // where it happens (InvalidateVertexArray), so draws never compare
    // buffers. Equal keys on a valid object mean it needs no call but its
    // binding.
    struct VertexArrayKeyGLES30
    {
        ChannelBindings bindings;
        uint32_t texGenPosition = 0, texGenNormal = 0;  // units whose texgen reads the arrays
    };
    struct VertexArrayGLES30
    {
        uint32_t name = 0;
        uint64_t context = 0; // the one context that sees the object
        uint32_t enabledMask = 0;
        bool valid = false;
        VertexArrayKeyGLES30 key;
        // The block whose bindings the key was found to hold on the valid
        // object (null: not compared since the object was last made or
        // invalidated).
        const GfxDrawStateBlock* block = nullptr;
        // With block: the streams holding a buffer (the others gain one
        // only with a new layout, which invalidates the object), and the
        // pool frame the prepared draws last stamped them and the index
        // buffer used in.
        uint32_t streamMask = 0;
        uint32_t usedFrame = 0;
    };

    // Points the attributes and binds the buffers for a draw: into the
    // mesh's vertex array object when useVertexArray (kept bound for the
    // draw; only bound when its key matches), else into the default one.
    // Returns whether the vertex array object is bound.
    bool BindVertexInputs(const ChannelBindings& channels, DataBufferGLES30& indexBuffer, bool useVertexArray);
    void DrawIndexBuffer(const ChannelBindings& channels, DataBufferGLES30& indexBuffer, uint32_t firstIndexByte,
                         uint32_t indexCount, GfxPrimitiveType topology, uint32_t vertexCount,
                         bool useVertexArray = false);
    void ForgetVertexArray();
    // The mesh's buffers or layout changed: the object is pointed again at
    // its next draw, and no prepared draw binds it before.
    void InvalidateVertexArray()
    {
        m_VertexArray.valid = false;
        m_VertexArray.block = nullptr;
    }

    GfxDeviceGLES30& m_Device;
    StreamBuffersGLES30 m_StreamBuffers[kMaxVertexStreams];
    ChannelInfo m_Channels[kShaderChannelCount] = {};
    uint32_t m_VertexCount = 0;
    std::vector<uint16_t> m_Indices;
    uint32_t m_IndexCount = 0; // m_Indices.size(), for the prepared draws' one-load range check
    DataBufferGLES30* m_IndexBuffer = nullptr;
    VertexArrayGLES30 m_VertexArray;
};
