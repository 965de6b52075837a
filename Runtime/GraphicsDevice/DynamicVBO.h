#pragma once
// DynamicVBO: the base of every back end's per-frame streamed geometry buffer
// (GfxDevice::GetDynamicVBO). Immediate geometry and dynamic batches take a
// chunk, write interleaved vertices (channels in channel order, each with its
// default size) and indices into it, release it with the counts written and
// draw it. The device owns it; one chunk is taken at a time, on the thread
// that drives the device.
//
// Header-only on purpose: the graphics device's batching draws through it
// without linking this area's library.

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/VertexBufferUtility.h"

#include <cstdint>

class DynamicVBO
{
public:
    // How a chunk is drawn.
    enum RenderMode : uint32_t
    {
        kDrawIndexedTriangles = 0,
        kDrawTriangleStrip = 1,        // not indexed
        kDrawQuads = 2,                // not indexed: four vertices per quad
        kDrawIndexedTriangleStrip = 3,
        kDrawIndexedLines = 4,
        kDrawIndexedPoints = 5,
        kDrawIndexedQuads = 6,         // quads already written as triangle indices
    };

    DynamicVBO() = default;
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;
    virtual ~DynamicVBO() = default;

    // Takes a chunk for at most maxVertices vertices of the channels in
    // channelMask and maxIndices indices; the write pointers come back through
    // outVertices and outIndices (which may be null when no indices are
    // wanted). False when the chunk cannot be had; nothing is locked then.
    virtual bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                          void** outVertices, uint16_t** outIndices) = 0;
    // Ends the writing with the counts actually written.
    virtual void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) = 0;
    // Draws the released chunk with the program inputs given.
    virtual void DrawChunk(const ChannelBindings& channels) = 0;
    // Releases the GPU buffers after a lost context. Base: nothing.
    virtual void FreeChunkBuffers() {}

    bool IsLocked() const { return m_IsLocked; }
    uint32_t GetChunkChannels() const { return m_LastChunkChannels; }
    uint32_t GetChunkStride() const { return m_LastChunkStride; }
    uint32_t GetChunkVertices() const { return m_LastChunkVertices; }
    uint32_t GetChunkIndices() const { return m_LastChunkIndices; }
    RenderMode GetChunkRenderMode() const { return m_LastRenderMode; }

    // The modes that draw from the chunk's indices.
    static bool RenderModeNeedsIndices(RenderMode mode)
    {
        return mode != kDrawTriangleStrip && mode != kDrawQuads;
    }

protected:
    // What a back end's GetChunk records once it has the memory: locked,
    // channels, mode and the interleaved stride.
    void MarkChunkTaken(uint32_t channelMask, RenderMode mode)
    {
        m_IsLocked = true;
        m_LastChunkChannels = channelMask;
        m_LastRenderMode = mode;
        m_LastChunkStride = GetVertexStride(channelMask);
    }
    // What ReleaseChunk records: an empty chunk, or one without the indices
    // its mode needs, has nothing to draw (channel mask 0).
    void MarkChunkReleased(uint32_t actualVertices, uint32_t actualIndices)
    {
        m_IsLocked = false;
        m_LastChunkVertices = actualVertices;
        m_LastChunkIndices = actualIndices;
        if (actualVertices == 0 || (actualIndices == 0 && RenderModeNeedsIndices(m_LastRenderMode)))
            m_LastChunkChannels = 0;
    }

    uint32_t m_LastChunkChannels = 0; // 0: nothing to draw
    uint32_t m_LastChunkStride = 0;
    uint32_t m_LastChunkVertices = 0;
    uint32_t m_LastChunkIndices = 0;
    RenderMode m_LastRenderMode = kDrawIndexedTriangles;
    bool m_IsLocked = false;
};
