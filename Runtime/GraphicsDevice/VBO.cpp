/*
 * Supplies the defaults a back end inherits: per-stream modes and mapped flags behind an index
 * check, and hooks that do nothing or answer false until overridden.
 */
#include "Runtime/GraphicsDevice/VBO.h"

VBO::VBO() = default;

VBO::~VBO()
{
    m_ListNode.Unlink();
}

void VBO::RecreateGpuBuffers()
{
}

bool VBO::IsStreamMapped(int stream) const
{
    return IsValidStream(stream) && m_StreamMapped[stream];
}

bool VBO::IndexDataLost() const
{
    return false;
}

bool VBO::ReadsMeshVertices() const
{
    return false;
}

bool VBO::ReadsMeshIndices() const
{
    return false;
}

void VBO::DropVertexCopy()
{
}

void VBO::SetNoVertexCopy(bool)
{
}

void VBO::SetStreamMode(int stream, StreamMode mode)
{
    if (IsValidStream(stream) && mode < kStreamModeCount)
        m_StreamModes[stream] = mode;
}

void VBO::SetDynamicIndices(bool dynamic)
{
    m_DynamicIndices = dynamic;
}

void VBO::ForgetLostBuffers()
{
}

void VBO::MarkSkinningTarget()
{
}

bool VBO::IsUsingStreamMode(StreamMode mode) const
{
    for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        // Modes start at 0, so without the mask test an unused stream would count as
        // kStreamModeNoAccess.
        if (m_StreamModes[s] == mode && m_Streams[s].channelMask != 0)
            return true;
    }
    return false;
}

StreamMode VBO::GetStreamMode(int stream) const
{
    // An invalid index gets the same answer as a static stream.
    return IsValidStream(stream) ? m_StreamModes[stream] : kStreamModeNoAccess;
}
