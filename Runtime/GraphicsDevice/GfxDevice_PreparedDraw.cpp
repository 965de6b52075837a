// Prepared draws through the ordinary operations: what every device does
// unless it has a faster path of its own.

#include "Runtime/GraphicsDevice/GfxDevice.h"

#include "Runtime/GraphicsDevice/GfxThreadableDevice.h"
#include "Runtime/GraphicsDevice/VBO.h"

#include <cstring>
#include <memory>
#include <vector>

struct GfxDevice::DrawStateBlocks
{
    // Held by pointer so that growing the vector never moves a block: callers keep the addresses
    // CreateDrawStateBlock returned.
    std::vector<std::unique_ptr<GfxDrawStateBlock>> blocks;
};

// Floats are compared by their bytes, so 0.0 and -0.0 count as different and a NaN matches an
// identical NaN; the worst outcome is an extra block, not a wrongly shared one.
bool SameDrawStateDesc(const GfxDrawStateDesc& a, const GfxDrawStateDesc& b)
{
    if (a.stageCount != b.stageCount)
        return false;
    // Entries past the count are ignored: with stageCount 2, stages 2 and 3 may differ. A negative
    // count compares no stages.
    const size_t stages = size_t(a.stageCount > 0 ? a.stageCount : 0);
    return a.blend == b.blend && a.depth == b.depth && a.combiners == b.combiners &&
           std::memcmp(a.stages, b.stages, stages * sizeof(TextureBindingRecord)) == 0 &&
           std::memcmp(a.colors, b.colors, stages * sizeof(Vector4f)) == 0 &&
           std::memcmp(&a.alphaRef, &b.alphaRef, sizeof(float)) == 0 &&
           a.channels.targetMask == b.channels.targetMask && a.channels.sourceMask == b.channels.sourceMask &&
           std::memcmp(a.channels.sourceOf, b.channels.sourceOf, sizeof(a.channels.sourceOf)) == 0;
}

// Returns the existing block for an equal description, otherwise stores a copy. Null means the
// description was refused, and DrawPrepared skips records whose state is null.
const GfxDrawStateBlock* GfxDevice::CreateDrawStateBlock(const GfxDrawStateDesc& desc)
{
    if (!desc.blend || !desc.depth || desc.stageCount < 0 || desc.stageCount > GfxDrawStateDesc::kMaxStages)
        return nullptr;
    // Main-thread devices take stages with a property sheet, which a block
    // does not keep: resolved stages need a threadable device.
    if (desc.stageCount > 0 && !IsThreadable())
        return nullptr;
    if (!m_DrawStateBlocks)
        m_DrawStateBlocks = new DrawStateBlocks();
    // Made once per pass, so a linear search is enough.
    for (const std::unique_ptr<GfxDrawStateBlock>& block : m_DrawStateBlocks->blocks)
    {
        if (SameDrawStateDesc(block->desc, desc))
            return block.get();
    }
    m_DrawStateBlocks->blocks.push_back(std::make_unique<GfxDrawStateBlock>(GfxDrawStateBlock{desc}));
    return m_DrawStateBlocks->blocks.back().get();
}

void GfxDevice::DestroyDrawStateBlocks()
{
    // Every block pointer handed out dies here. The null afterwards lets a later
    // CreateDrawStateBlock start a new list.
    delete m_DrawStateBlocks;
    m_DrawStateBlocks = nullptr;
}

void GfxDevice::ApplyDrawStateBlock(const GfxDrawStateBlock& block)
{
    // All-null programs select fixed function. No property sheet is needed, since
    // CreateDrawStateBlock refuses stages on devices that are not threadable.
    Shadewright::SubProgram* const none[kShaderTypeCount] = {};
    SetShadersMainThread(none, nullptr);
    SetTextureCombiners(block.desc.combiners, nullptr);
    SetBlendState(block.desc.blend, block.desc.alphaRef);
    SetDepthState(block.desc.depth);
}

void GfxDevice::DrawPrepared(const GfxPreparedDraw* draws, size_t count)
{
    // Starts null on each call because other code may have changed the device's state since the
    // last list.
    const GfxDrawStateBlock* applied = nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        const GfxPreparedDraw& draw = draws[i];
        if (!draw.state || !draw.vbo || !draw.world)
            continue;
        // Blocks A, A, B, A are applied three times. A skipped record leaves applied alone, so it
        // does not force the next one to reapply.
        if (draw.state != applied)
            ApplyDrawStateBlock(*(applied = draw.state));
        SetWorldMatrix(*draw.world);
        draw.vbo->Draw(draw.state->desc.channels, draw.firstIndexByte, draw.indexCount, draw.topology, 0,
                       draw.vertexCount);
    }
}

void GfxThreadableDevice::ApplyDrawStateBlock(const GfxDrawStateBlock& block)
{
    // The resolved bindings and colours come from the block itself, so no property lookup happens
    // here.
    SetShadersThreadable(nullptr, nullptr, nullptr, nullptr);
    SetTextureCombinersThreadable(block.desc.combiners, block.desc.stages, block.desc.colors);
    SetBlendState(block.desc.blend, block.desc.alphaRef);
    SetDepthState(block.desc.depth);
}
