/*
 * Gathers consecutive draws into a run and hands the run over as a whole, so that a batch routine
 * can merge them. A run belongs to one channel assignment and one renderer kind; Add flushes when
 * either changes, and Flush empties the state so that the next Add starts afresh. Draws that
 * cannot be collected are rendered inside Add. The sprite and particle routines sit in file-wide
 * entries shared by all collectors.
 */
#include "Runtime/Renderers/BatchCollector.h"

#include "Runtime/Renderers/BatchMeshRenderers.h"

#include "Runtime/Rendering/BaseRenderer.h"
#include "Runtime/Rendering/DrawUtil.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"

#include <cstring>

namespace
{
const size_t kInitialBatchCapacity = 128;
const uint32_t kPositionChannelBit = 1;

struct KindRoutine
{
    BatchRoutine routine = nullptr;
    BatchCanCollect canCollect = nullptr;
};

KindRoutine s_SpriteRoutine;
KindRoutine s_ParticleRoutine;

const KindRoutine* FindKindRoutine(uint8_t kind)
{
    if (kind == kBatchSpriteRenderer)
        return &s_SpriteRoutine;
    if (kind == kBatchParticleSystemRenderer)
        return &s_ParticleRoutine;
    return nullptr;
}

void DrawAtOnce(BaseRenderer& renderer, int subsetIndex, const ChannelBindings& channels, const Matrix4x4f& matrix,
                int transformType)
{
    SetObjectMatrix(matrix, transformType);
    renderer.Render(subsetIndex, channels);
}
} // namespace

void SetBatchRoutine(uint8_t kind, BatchRoutine routine, BatchCanCollect canCollect)
{
    // Casting const away is sound because the entries themselves are not const; kinds without an
    // entry, mesh renderers included, are ignored.
    KindRoutine* entry = const_cast<KindRoutine*>(FindKindRoutine(kind));
    if (!entry)
        return;
    entry->routine = routine;
    entry->canCollect = canCollect;
}

BatchCollector::BatchCollector() : m_Items(kMemDynamicArray)
{
    m_Items.reserve(kInitialBatchCapacity);
}

BatchCollector::~BatchCollector() = default;

void BatchCollector::Add(BaseRenderer& renderer, int subsetIndex, const ChannelBindings& channels,
                         const Matrix4x4f& matrix, int transformType)
{
    const uint8_t kind = renderer.m_RendererType;
    // Channels are compared by address, not by content. After a flush the stored pointer is null,
    // so the first Add flushes an empty run, which draws nothing.
    if (&channels != m_Channels || kind != m_Kind)
        Flush();
    m_Channels = &channels;
    m_Kind = kind;

    // A pass that does not read positions is not batched.
    bool collect = (channels.sourceMask & kPositionChannelBit) != 0;
    if (collect && kind != kBatchMeshRenderer)
    {
        const KindRoutine* entry = FindKindRoutine(kind);
        // Without a canCollect callback every draw of the kind qualifies.
        collect = entry && entry->routine && (!entry->canCollect || entry->canCollect(renderer));
    }
    if (!collect)
    {
        DrawAtOnce(renderer, subsetIndex, channels, matrix, transformType);
        return;
    }
    BatchInstanceData* item = m_Items.push_back();
    // No slot was given, so the draw is made now instead of being lost.
    if (!item)
    {
        DrawAtOnce(renderer, subsetIndex, channels, matrix, transformType);
        return;
    }
    item->worldMatrix = matrix;
    item->renderer = &renderer;
    item->subsetIndex = subsetIndex;
    item->transformType = transformType;
}

void BatchCollector::Flush()
{
    const size_t count = m_Items.size();
    // A run of one gains nothing from batching and skips the routine.
    if (count == 1)
    {
        BatchInstanceData& item = m_Items[0];
        DrawAtOnce(*item.renderer, item.subsetIndex, *m_Channels, item.worldMatrix, item.transformType);
    }
    else if (count > 1)
    {
        if (m_Kind == kBatchMeshRenderer)
            BatchMeshRenderers(m_Items.data(), count, *m_Channels);
        else if (const KindRoutine* entry = FindKindRoutine(m_Kind); entry && entry->routine)
            entry->routine(m_Items.data(), count, *m_Channels);
    }
    m_Items.clear();
    // The pointer is dropped because the channels need to live only until the flush.
    m_Channels = nullptr;
    m_Kind = 0;
}
