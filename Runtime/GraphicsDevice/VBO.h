#pragma once
// VBO: the one abstract vertex and index buffer. Every back end derives its
// buffer from it (directly, or through the materials' BufferedVBO, which keeps
// a CPU copy). Owners create buffers through GfxDevice::CreateVBO, fill them
// with SetVertexData / SetIndexData and draw them; static batching draws
// through DrawWithIndices. The device keeps every live buffer in a list
// (GfxDevice::LinkVBO) so that context loss can reach them all.
//
// The virtual operations keep this order in every back end (each may add its
// own after MarkSkinningTarget). Callers follow this order of calls, which the
// back ends rely on:
//   1. CreateVBO; SetOwnerFlag; SetStreamMode / SetDynamicIndices as wanted;
//   2. SetVertexData; then, with indices, SetIndexData;
//   3. ReadsMeshVertices / ReadsMeshIndices false: the owner may free its CPU
//      data (calling DropVertexCopy for the vertices);
//   4. before reuse: VertexDataLost true means SetVertexData again.
// Used on the thread that drives the device; nothing here locks.

#include "Runtime/Core/Utilities/IntrusiveList.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"

#include <cstdint>

struct ChannelBindings;

// How a stream is used: 0 static, 1 writable (mapped and rewritten), 2 dynamic
// (rewritten often; back ends put it in memory meant for frequent updates).
enum StreamMode : uint8_t
{
    kStreamModeNoAccess = 0,
    kStreamModeWritePersist = 1,
    kStreamModeDynamic = 2,
    kStreamModeCount = 3,
};

// What MapVertexStream hands out: the whole stream is rewritten through
// pointer (channelMask's channels, stride bytes per vertex).
struct MappedStream
{
    void* pointer = nullptr;
    uint32_t channelMask = 0;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
};

class VBO
{
public:
    // Unlinked; all streams static and unmapped, indices static, no layout.
    VBO();
    VBO(const VBO&) = delete;
    VBO& operator=(const VBO&) = delete;
    // Leaves the device's list.
    virtual ~VBO();

    // Replaces the layout and contents of every stream; the stream modes set
    // before decide where each stream lives.
    virtual void SetVertexData(const VertexBufferData& data) = 0;
    virtual void SetIndexData(const IndexBufferData& data) = 0;
    // indexCount indices of the buffer's own index data from the byte offset;
    // vertexCount only feeds the statistics.
    virtual void Draw(const ChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
                      GfxPrimitiveType topology, uint32_t firstVertex, uint32_t vertexCount) = 0;
    // The given indices against the buffer's vertices (static batching);
    // every index lies in [rangeBegin, rangeEnd).
    virtual void DrawWithIndices(const ChannelBindings& channels, const uint16_t* indices, uint32_t indexCount,
                                 GfxPrimitiveType topology, uint32_t rangeBegin, uint32_t rangeEnd,
                                 uint32_t vertexCount) = 0;
    // After a lost context: rebuild every GPU buffer from kept data. Base: nothing.
    virtual void RecreateGpuBuffers();
    // A pointer through which the whole stream is rewritten; sets the stream's
    // mapped flag on success. False for a stream index outside 0..3.
    virtual bool MapVertexStream(MappedStream& out, int stream) = 0;
    // Makes the written bytes current; clears the mapped flag.
    virtual void UnmapVertexStream(int stream) = 0;
    // True only between a successful MapVertexStream and its unmapping.
    virtual bool IsStreamMapped(int stream) const;
    // The vertex data is gone: the owner must SetVertexData again.
    virtual bool VertexDataLost() const = 0;
    // Base: false.
    virtual bool IndexDataLost() const;
    // The buffer still reads the owner's CPU vertices (indices), which must
    // then stay. Base: false.
    virtual bool ReadsMeshVertices() const;
    virtual bool ReadsMeshIndices() const;
    // The owner gave up its CPU vertices: a copy kept only for reading back
    // may go. Base: nothing.
    virtual void DropVertexCopy();
    // Hint that no CPU copy of the vertex data is wanted. Base: ignored.
    virtual void SetNoVertexCopy(bool noCopy);
    // Takes effect with the next SetVertexData. Ignored for a stream outside 0..3.
    virtual void SetStreamMode(int stream, StreamMode mode);
    // Takes effect with the next SetIndexData.
    virtual void SetDynamicIndices(bool dynamic);
    // Bytes of GPU buffer memory held.
    virtual uint32_t GetGpuMemorySize() const = 0;
    // The GL context was lost: forget buffer names without deleting them.
    // Base: nothing.
    virtual void ForgetLostBuffers();
    // The buffer will receive vertices skinned on the GPU. Base: nothing.
    virtual void MarkSkinningTarget();

    // True when some stream with a non-empty channel mask has mode.
    bool IsUsingStreamMode(StreamMode mode) const;
    StreamMode GetStreamMode(int stream) const;
    bool GetDynamicIndices() const { return m_DynamicIndices; }
    // The layout recorded in the stream table (empty for back ends that keep
    // their own copies).
    const StreamInfo& GetStreamInfo(int stream) const { return m_Streams[stream & 3]; }
    // A flag byte of the owning mesh, written right after creation; no back
    // end reads it.
    uint8_t GetOwnerFlag() const { return m_OwnerFlag; }
    void SetOwnerFlag(uint8_t flag) { m_OwnerFlag = flag; }

    // Membership of the device's buffer list (GfxDevice::LinkVBO).
    bool IsLinked() const { return m_ListNode.IsLinked(); }
    ListNode<VBO>& GetListNode() { return m_ListNode; }

protected:
    static bool IsValidStream(int stream) { return stream >= 0 && stream < int(kMaxVertexStreams); }

    ListNode<VBO> m_ListNode{this};
    StreamInfo m_Streams[kMaxVertexStreams];
    StreamMode m_StreamModes[kMaxVertexStreams] = {};
    bool m_StreamMapped[kMaxVertexStreams] = {};
    uint8_t m_OwnerFlag = 0;
    bool m_DynamicIndices = false;
};
