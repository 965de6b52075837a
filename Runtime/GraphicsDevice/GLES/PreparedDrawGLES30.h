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

[[gnu::always_inline]] inline bool GLES3VBO::DrawWorldMoved(PreparedListGLES& list, const GfxDrawStateBlock& block,
                                                            uint32_t firstIndexByte, uint32_t indexCount,
                                                            GfxPrimitiveType topology, uint32_t vertexCount)
{
    VertexArrayGLES30& vertexArray = m_VertexArray;
    const VertexArrayKeyGLES30& key = vertexArray.key;
    if (!m_IndexBuffer || size_t(firstIndexByte / 2) + indexCount > m_Indices.size() || !vertexArray.valid ||
        key.texGenPosition || key.texGenNormal || list.contextSerial == 0 ||
        vertexArray.context != list.contextSerial)
        return false;
    if (m_IndexBuffer->GetSerial() != key.buffers[kMaxVertexStreams])
        return false;
    if (vertexArray.block != &block)
    {
        uint32_t streams = 0;
        for (int s = 0; s < int(kMaxVertexStreams); ++s)
        {
            const StreamBuffersGLES30& stream = m_StreamBuffers[s];
            const DataBufferGLES30* buffer = stream.buffers[stream.slot];
            if ((buffer ? buffer->GetSerial() : 0) != key.buffers[s])
                return false;
            streams |= buffer ? 1u << s : 0u;
        }
        const ChannelBindings& channels = block.desc.channels;
        if (key.bindings.targetMask != channels.targetMask || key.bindings.sourceMask != channels.sourceMask ||
            std::memcmp(key.bindings.sourceOf, channels.sourceOf, sizeof(channels.sourceOf)) != 0)
            return false;
        vertexArray.block = &block;
        vertexArray.streamMask = streams;
    }
    else
    {
        for (uint32_t streams = vertexArray.streamMask; streams != 0; streams &= streams - 1)
        {
            const int s = __builtin_ctz(streams);
            const StreamBuffersGLES30& stream = m_StreamBuffers[s];
            const DataBufferGLES30* buffer = stream.buffers[stream.slot];
            if (!buffer || buffer->GetSerial() != key.buffers[s])
                return false;
        }
    }
    DeviceStateGLES30& state = m_Device.GetState();
    SendWorldMovedMatricesGLES20(m_Device, state);
    GlesFunctions& gl = Gl();
    gl.glBindVertexArray(vertexArray.name);
    state.preparedVertexArrayBound = true;
    gl.glDrawElements(kDrawModesGLES[topology], GLsizei(indexCount), GL_UNSIGNED_SHORT,
                      reinterpret_cast<const void*>(uintptr_t(firstIndexByte)));
    list.Count(topology, indexCount, vertexCount);
    for (uint32_t streams = vertexArray.streamMask; streams != 0; streams &= streams - 1)
    {
        StreamBuffersGLES30& stream = m_StreamBuffers[__builtin_ctz(streams)];
        DataBufferGLES30& buffer = *stream.buffers[stream.slot];
        buffer.MarkUsedIn(buffer.GetPool().GetFrame());
    }
    m_IndexBuffer->MarkUsedIn(m_IndexBuffer->GetPool().GetFrame());
    return true;
}
