// The serialized form every concrete renderer shares.
#include "Runtime/Rendering/Renderer.h"

#include "Runtime/Shaders/Material.h"

#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

namespace
{
const uint32_t kRendererMetaHidden = 0x1;
// Flags for the light map index below; the tiling vector has its own constant, so either field can
// change without the other.
const uint32_t kRendererMetaLightmapData = 0x800001;
// The tiling/offset vector's own node flag on top of the lightmap flags.
const uint32_t kRendererMetaTilingOffset = 0x800001;
} // namespace

// One template serves reading and writing, so the order of these calls is the order of the fields
// in the stream. Moving a call, or an Align between them, shifts what follows for a transfer that
// reads by position.
template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kRendererMetaHidden);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kRendererMetaLightmapData);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kRendererMetaTilingOffset);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", kRendererMetaHidden);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kRendererMetaHidden);
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    transfer.Align();
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kRendererMetaHidden);
    // The index is not transferred here but derived from the unique ID, so this must stay after
    // the ID has been read. Without a tag manager the index becomes 0.
    if constexpr (TransferFunction::IsReading())
    {
        const TagManager* tags = GetTagManagerPtr();
        m_SortingLayerIndex = int16_t(tags ? tags->GetSortingLayerIndexFromUniqueID(m_SortingLayerID) : 0);
    }
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kRendererMetaHidden);
    transfer.Align();
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Renderer)
