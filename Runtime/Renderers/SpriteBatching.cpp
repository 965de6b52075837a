/*
 * Draws runs of sprite renderers as single dynamic batches. BatchSpriteRenderers, installed as the
 * batch routine for sprites, walks the items in order and adds up their indices and vertices until
 * the next sprite would pass a limit. DrawSpriteBatch then submits the run, giving the device each
 * sprite's geometry with its world matrix and packed colour. Both resolve an item's sprite in the
 * same way, so the totals counted for a run cover what is drawn.
 */
#include "Runtime/Renderers/SpriteBatching.h"

#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/TextureServices.h"

#include "Runtime/Renderers/BatchCollector.h"
#include "Runtime/Renderers/BatchInstanceData.h"

#include "Runtime/Rendering/BaseRenderer.h"

#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/CustomPropertyBlock.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Objects/ConversionHelpers.h"

#include "Runtime/Core/Math/Color32.h"

namespace
{
// Position, colour and the first texture coordinates always.
constexpr uint32_t kSpriteBaseChannels = 0xd;
// Normal and tangent, when the pass reads them.
constexpr uint32_t kSpriteOptionalChannels = 0x22;
constexpr int kLinearColorSpace = 1;

// Null when the renderer is not a sprite source; ResolveItemSprite then yields null and the item
// is passed over.
const SpriteRenderSource* SpriteSourceOf(const BatchInstanceData& item)
{
    return dynamic_cast<const SpriteRenderSource*>(item.renderer);
}

Sprite* ResolveItemSprite(const BatchInstanceData& item)
{
    const SpriteRenderSource* source = SpriteSourceOf(item);
    return source ? source->GetSpriteReference().Dereference() : nullptr;
}
} // namespace

// The conversion to linear space works on the float colour, before it is reduced to 8 bits per
// channel.
uint32_t PackSpriteColor(const ColorRGBA& color, bool linear)
{
    Color32 packed;
    ConvertColorToColor32(linear ? GammaToLinearSpace(color) : color, packed);
    return packed.AsUInt32();
}

// The totals must cover all items of the run, as the batch is opened with them before any geometry
// is added. Custom properties are taken from the first item and hold for the whole run.
void DrawSpriteBatch(BatchInstanceData* items, size_t count, uint32_t indexTotal, uint32_t vertexTotal,
                     const ChannelBindings& channels)
{
    if (count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    if (const CustomPropertyBlock* block = items[0].renderer->m_CustomProperties)
        device.SetMaterialProperties(block->GetView());
    const uint32_t channelMask = kSpriteBaseChannels | (channels.sourceMask & kSpriteOptionalChannels);
    const uint32_t fence = device.GetNextCPUFence();
    if (!device.BeginDynamicBatching(channels, channelMask, vertexTotal, indexTotal, kPrimitiveTriangles))
        return;
    const bool linear = QueryActiveColorSpace() == kLinearColorSpace;
    for (size_t i = 0; i < count; ++i)
    {
        Sprite* sprite = ResolveItemSprite(items[i]);
        if (!sprite || sprite->GetRenderData().indices.empty())
            continue;
        SpriteRenderData& data = sprite->GetRenderData();
        // Texture reloads leave the uv pending until a draw needs them.
        data.UpdateUVs();
        sprite->SetPendingFence(fence);
        // The source needs no null test here, because a sprite was resolved through it.
        const uint32_t color = PackSpriteColor(SpriteSourceOf(items[i])->GetSpriteColor(), linear);
        device.DynamicBatchVertices(items[i].worldMatrix, data.vertices.data(), uint32_t(data.vertices.size()),
                                    data.indices.data(), uint32_t(data.indices.size()), int(color));
    }
    // The items had their own matrices, so no single object scale applies to the batch.
    device.SetInverseScale(1.0f);
    device.EndDynamicBatching(0);
    device.InsertCPUFence();
}

void BatchSpriteRenderers(BatchInstanceData* items, size_t count, const ChannelBindings& channels)
{
    // The run is items [runStart, i); items whose sprite does not resolve
    // stay inside it and are passed over when it is drawn.
    size_t runStart = 0;
    uint32_t indices = 0, vertices = 0;
    size_t i = 0;
    while (i < count)
    {
        const Sprite* sprite = ResolveItemSprite(items[i]);
        if (!sprite)
        {
            ++i;
            continue;
        }
        const uint32_t e = uint32_t(sprite->GetRenderData().indices.size());
        const uint32_t v = uint32_t(sprite->GetRenderData().vertices.size());
        if (indices + e <= kSpriteBatchMaxIndices && vertices + v <= kBatchMaxVertices)
        {
            indices += e;
            vertices += v;
            ++i;
            continue;
        }
        // The run is empty, so this sprite alone exceeds a limit. It is drawn by itself; starting
        // a new run for it would loop forever.
        if (indices == 0 && vertices == 0)
        {
            DrawSpriteBatch(items + i, 1, e, v, channels);
            runStart = ++i;
            continue;
        }
        // The item is considered again for the new run.
        DrawSpriteBatch(items + runStart, i - runStart, indices, vertices, channels);
        // i is not advanced. With a limit of 100 vertices, sprites of 60, 30 and 50 give a run of
        // 90, and the third opens the next one.
        runStart = i;
        indices = vertices = 0;
    }
    if (indices > 0)
        DrawSpriteBatch(items + runStart, count - runStart, indices, vertices, channels);
}

void InstallSpriteBatching() { SetBatchRoutine(kBatchSpriteRenderer, &BatchSpriteRenderers, nullptr); }
