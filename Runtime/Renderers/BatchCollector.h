#pragma once
// The render loops' batch renderer: every draw of a renderer with an applied
// pass goes through Add, which draws at once or collects consecutive draws
// that share the pass's channel assignment and the renderer kind; Flush hands
// a collected run to the batch routine of that kind (mesh renderers:
// BatchMeshRenderers; sprite and particle system renderers: the routine their
// area registers). Loops flush at the end of each pass over their draws.
//
// Main thread (rendering).

#include "Runtime/Renderers/BatchInstanceData.h"

#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstddef>
#include <cstdint>

class BaseRenderer;
struct ChannelBindings;

// Renderer kinds the collector batches.
enum BatchRendererKind : uint8_t
{
    kBatchMeshRenderer = 1,
    kBatchSpriteRenderer = 4,
    kBatchParticleSystemRenderer = 8,
};

using BatchRoutine = void (*)(BatchInstanceData* items, size_t count, const ChannelBindings& channels);
// Whether a draw of the kind may be collected at all (particle systems in
// render mode 4 may not).
using BatchCanCollect = bool (*)(const BaseRenderer& renderer);
// The routine of the sprite or particle system kind (null removes it);
// without one such draws are drawn at once.
void SetBatchRoutine(uint8_t kind, BatchRoutine routine, BatchCanCollect canCollect);

class BatchCollector
{
public:
    // Capacity for 128 draws.
    BatchCollector();
    ~BatchCollector();
    BatchCollector(const BatchCollector&) = delete;
    BatchCollector& operator=(const BatchCollector&) = delete;

    // channels must outlive the collected run (until the next flush).
    void Add(BaseRenderer& renderer, int subsetIndex, const ChannelBindings& channels, const Matrix4x4f& matrix,
             int transformType);
    void Flush();

    size_t GetCollectedCount() const { return m_Items.size(); }

private:
    DynamicArray<BatchInstanceData> m_Items;
    const ChannelBindings* m_Channels = nullptr;
    uint8_t m_Kind = 0;
};
