#pragma once
// The ring of shared buffers that hold every draw's uniform blocks. A block
// is laid out per draw (a part per stage), filled in place, bound, and then
// copied forward so the next draw starts from its values; a bound block is
// never written again. A buffer is reused only once the GPU has finished the
// frame that last made it current. Main thread.

#include "Platform/Metal/MetalObject.h"

#include <cstddef>
#include <cstdint>

namespace Mtl
{
class Buffer;
class Device;
}

// One stage's part of the current uniform block: where it starts and how
// many bytes were reserved for it (0 when none, or before the first buffer).
struct UniformBlockMetal
{
    uint8_t* data = nullptr;
    size_t size = 0;
};

class ConstantBufferRingMetal
{
public:
    static const int32_t kBufferSize = 0x80000;
    static const int kBufferCount = 4;
    static const int kStageCount = 6;

    explicit ConstantBufferRingMetal(Mtl::Device* device) : m_Device(device) {}

    // Frame start: the next buffer, an empty block.
    void BeginFrame(int32_t frame);
    void SetCompletedFrame(int32_t frame) { m_CompletedFrame = frame; }

    // Layout of a new block: begin, reserve per stage, finish. A size that
    // is negative or would make the block larger than a buffer reserves
    // nothing for the stage.
    void BeginBlock();
    void Reserve(int stage, int32_t size);
    void FinishLayout();
    // Copies the block just bound to a new start (next draw's block).
    void CopyForward();

    // The stage's part of the current block with its reserved size (empty
    // before the first buffer exists); writers stay inside it.
    UniformBlockMetal StageBlock(int stage) const;
    int32_t StageOffset(int stage) const { return m_BlockStart + m_StageOffset[stage]; }
    Mtl::Buffer* CurrentBuffer() const { return m_Buffers[m_Current].get(); }
    int32_t BlockStart() const { return m_BlockStart; }
    int32_t BlockSize() const { return m_BlockSize; }
    int Current() const { return m_Current; }

private:
    void Advance();

    Mtl::Device* m_Device;
    int32_t m_BlockStart = 0;
    int32_t m_StageOffset[kStageCount] = {};
    int32_t m_StageSize[kStageCount] = {};
    int32_t m_BlockSize = 0;
    Mtl::Strong<Mtl::Buffer> m_Buffers[kBufferCount];
    uint8_t* m_Contents = nullptr;
    int m_Current = kBufferCount - 1;
    int32_t m_Frame = 0;
    int32_t m_CompletedFrame = 0;
    int32_t m_LastUseFrame[kBufferCount] = {};
};
