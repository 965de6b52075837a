#pragma once
// The OpenGL ES 2.0 mesh's fast prepared draw, inline so that the device's
// list (PreparedDrawGLES.h, instantiated in GfxDeviceGLES20_Basic.cpp) runs
// it without a call per record.
//
// GL thread only.

#include "Runtime/GraphicsDevice/GLES/GLES2VBO.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevice/GLES/PreparedDrawGLES.h"
#include "Runtime/GraphicsDevice/GLES/VertexAttributesGLES20.h"

#include "Platform/Gles/GlesFunctions.h"

[[gnu::always_inline]] inline bool GLES2VBO::DrawWorldMoved(PreparedListGLES& list, GfxDeviceGLES20& device,
                                                            DeviceStateGLES20& state, const GfxPreparedDraw& draw)
{
    const GfxDrawStateBlock& block = *draw.state;
    const ChannelBindings& channels = block.desc.channels;
    if (draw.firstIndexByte / 2 + draw.indexCount > m_Indices.size() || !m_VertexDataInGL || !m_IndexBuffer ||
        !m_ArraysValid || m_ArraysHalfFloatType != list.halfFloatType)
        return false;
    const uint32_t vertexBuffer = m_VertexBuffers[m_CurrentVertexBuffer];
    if (!vertexBuffer)
        return false;
    if (m_PointsBlock != &block)
    {
        // Made again with the arrays (which clears m_PointsBlock), so the
        // channels are checked against them only here.
        if (channels.sourceMask & ~m_PresentChannels)
            return false;
        MakeAttributePointsGLES20(channels, m_Arrays, m_Points);
        m_PointsBlock = &block;
    }
    list.Count(draw.topology, draw.indexCount, draw.vertexCount);
    GlesFunctions& gl = Gl();
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    if (!PointAttributesGLES20(m_Points))
        SetVertexAttributesGLES20(channels, m_Arrays, 0, nullptr, 0, 0);
    SendWorldMovedMatricesGLES20(device, state);
    Gl().glDrawElements(kDrawModesGLES[draw.topology], GLsizei(draw.indexCount), GL_UNSIGNED_SHORT,
                        reinterpret_cast<const void*>(uintptr_t(draw.firstIndexByte)));
    return true;
}
