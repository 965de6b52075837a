#pragma once
// The OpenGL ES 3.0 mesh's fast prepared draw, inline so that the device's
// list (PreparedDrawGLES.h, instantiated in GfxDeviceGLES30_Drawing.cpp)
// runs it without a call per record.
//
// GL thread only.

#include "Runtime/GraphicsDevice/GLES/DataBufferGLES30.h"
#include "Runtime/GraphicsDevice/GLES/DataBufferPoolGLES30.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES30.h"
#include "Runtime/GraphicsDevice/GLES/GLES3VBO.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES30.h"
#include "Runtime/GraphicsDevice/GLES/PreparedDrawGLES.h"
#include "Runtime/GraphicsDevice/GLES/VertexAttributesGLES20.h"

#include "Platform/Gles/GlesFunctions.h"

#include <cstring>

[[gnu::always_inline]] inline bool GLES3VBO::DrawWorldMoved(PreparedListGLES& list, GfxDeviceGLES30& device,
                                                            DeviceStateGLES30& state, const GfxPreparedDraw& draw)
{
    VertexArrayGLES30& vertexArray = m_VertexArray;
    const GfxDrawStateBlock& block = *draw.state;
    // Every change of the mesh's buffers or layout clears block (see
    // InvalidateVertexArray): once the object was found to hold this
    // block's bindings, nothing of the mesh needs comparing again.
    if (vertexArray.block != &block)
    {
        const VertexArrayKeyGLES30& key = vertexArray.key;
        const ChannelBindings& channels = block.desc.channels;
        if (!vertexArray.valid || !m_IndexBuffer || key.texGenPosition || key.texGenNormal ||
            key.bindings.targetMask != channels.targetMask || key.bindings.sourceMask != channels.sourceMask ||
            std::memcmp(key.bindings.sourceOf, channels.sourceOf, sizeof(channels.sourceOf)) != 0)
            return false;
        uint32_t streams = 0;
        for (int s = 0; s < int(kMaxVertexStreams); ++s)
            streams |= m_StreamBuffers[s].buffers[m_StreamBuffers[s].slot] ? 1u << s : 0u;
        vertexArray.block = &block;
        vertexArray.streamMask = streams;
        vertexArray.usedFrame = ~list.poolFrame; // not stamped yet
    }
    // A valid object's context is never 0, so this also refuses a list
    // without a current context.
    if (vertexArray.context != list.contextSerial ||
        uint64_t(draw.firstIndexByte / 2) + draw.indexCount > m_IndexCount)
        return false;
    // Everything but the GL calls first: nothing needs keeping across them.
    list.Count(draw.topology, draw.indexCount, draw.vertexCount);
    // The pool frame only grows and the buffers stay while block is set:
    // one stamp a frame holds them all in use.
    const uint32_t frame = list.poolFrame;
    if (vertexArray.usedFrame != frame)
    {
        vertexArray.usedFrame = frame;
        for (uint32_t streams = vertexArray.streamMask; streams != 0; streams &= streams - 1)
        {
            StreamBuffersGLES30& stream = m_StreamBuffers[__builtin_ctz(streams)];
            stream.buffers[stream.slot]->MarkUsedIn(frame);
        }
        m_IndexBuffer->MarkUsedIn(frame);
    }
    // Bound before the matrices are sent (uniform buffer bindings are not
    // the object's), so that nothing of the mesh is kept across a call.
    state.preparedVertexArrayBound = true;
    Gl().glBindVertexArray(vertexArray.name);
    SendWorldMovedMatricesGLES20(device, state);
    Gl().glDrawElements(kDrawModesGLES[draw.topology], GLsizei(draw.indexCount), GL_UNSIGNED_SHORT,
                        reinterpret_cast<const void*>(uintptr_t(draw.firstIndexByte)));
    return true;
}
