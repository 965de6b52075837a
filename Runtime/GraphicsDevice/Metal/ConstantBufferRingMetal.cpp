#include "Runtime/GraphicsDevice/Metal/ConstantBufferRingMetal.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <cstring>

void ConstantBufferRingMetal::BeginFrame(int32_t frame)
{
    m_Frame = frame;
    Advance();
    m_BlockSize = 0;
    for (int i = 0; i < kStageCount; ++i)
        m_StageOffset[i] = m_StageSize[i] = 0;
}

void ConstantBufferRingMetal::Advance()
{
    m_Current = (m_Current + 1) % kBufferCount;
    // A buffer the GPU may still read (its frame not completed) is replaced,
    // never rewritten.
    if (!m_Buffers[m_Current] || m_LastUseFrame[m_Current] - m_CompletedFrame > 0)
    {
        m_Buffers[m_Current] = Mtl::Strong<Mtl::Buffer>::Adopt(m_Device->NewBufferWithLength(kBufferSize, 0));
        if (m_Buffers[m_Current])
            m_Buffers[m_Current]->label = FormatString("ConstBuffer_%i", int(m_Frame));
    }
    m_LastUseFrame[m_Current] = m_Frame;
    m_Contents = m_Buffers[m_Current] ? static_cast<uint8_t*>(m_Buffers[m_Current]->Contents()) : nullptr;
    m_BlockStart = 0;
}

void ConstantBufferRingMetal::BeginBlock()
{
    m_BlockStart += m_BlockSize;
    m_BlockSize = 0;
    for (int i = 0; i < kStageCount; ++i)
        m_StageOffset[i] = m_StageSize[i] = 0;
}

void ConstantBufferRingMetal::Reserve(int stage, int32_t size)
{
    if (stage < 0 || stage >= kStageCount)
        return;
    m_StageOffset[stage] = m_BlockSize;
    // Sizes come from shader data: a block must still fit one buffer.
    if (size < 0 || size > kBufferSize - m_BlockSize)
        size = 0;
    m_StageSize[stage] = size;
    m_BlockSize += size;
}

void ConstantBufferRingMetal::FinishLayout()
{
    m_BlockSize = (m_BlockSize + 63) & ~63;
    if (m_BlockStart + m_BlockSize > kBufferSize || !m_Contents)
        Advance();
}

void ConstantBufferRingMetal::CopyForward()
{
    if (m_BlockSize <= 0 || !m_Contents)
        return;
    const uint8_t* bound = m_Contents + m_BlockStart;
    // The source stays readable when the ring moves on: the old buffer is
    // still held by the GPU's binding or by its slot until replaced.
    Mtl::Strong<Mtl::Buffer> keep = m_Buffers[m_Current];
    m_BlockStart += m_BlockSize;
    if (m_BlockStart + m_BlockSize > kBufferSize)
        Advance();
    std::memmove(m_Contents + m_BlockStart, bound, size_t(m_BlockSize));
}

UniformBlockMetal ConstantBufferRingMetal::StageBlock(int stage) const
{
    if (!m_Contents || stage < 0 || stage >= kStageCount)
        return {};
    return {m_Contents + m_BlockStart + m_StageOffset[stage], size_t(m_StageSize[stage])};
}
