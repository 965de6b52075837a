#pragma once
// The batch routine of sprite renderers (renderer kind 4): consecutive
// sprites drawn with one material pass are merged into dynamic batches of at
// most 2048 indices and 65,536 vertices (the batch's indices are 16-bit);
// the device transforms each sprite's vertices into the
// batch's buffer with the renderer's colour in every vertex. A sprite bigger
// than a batch is drawn alone. Every drawn sprite records the batch's device
// fence, so destroying it waits until the device has read its vertices.
//
// Main thread (rendering).

#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/ColorRGBA.h"

#include <cstddef>
#include <cstdint>

class Sprite;
struct BatchInstanceData;
struct ChannelBindings;

// What the batcher reads of a kind-4 renderer; such a renderer implements it
// beside its BaseRenderer part. Items whose renderer does not, or whose sprite
// does not resolve, are passed over.
class SpriteRenderSource
{
public:
    virtual ~SpriteRenderSource() = default;
    virtual PPtr<Sprite> GetSpriteReference() const = 0;
    // Gamma space; converted when the active colour space is linear.
    virtual ColorRGBA GetSpriteColor() const = 0;
};

constexpr uint32_t kSpriteBatchMaxIndices = 2048;

void BatchSpriteRenderers(BatchInstanceData* items, size_t count, const ChannelBindings& channels);
// One dynamic batch of the items, with the totals of their sprites.
void DrawSpriteBatch(BatchInstanceData* items, size_t count, uint32_t indexTotal, uint32_t vertexTotal,
                     const ChannelBindings& channels);
// The colour written into the sprite's vertices: linear-space red, green and
// blue when the active colour space is linear, then packed into bytes (r in
// the lowest byte).
uint32_t PackSpriteColor(const ColorRGBA& color, bool linear);

// Makes BatchSpriteRenderers the batch collector's kind-4 routine (start-up).
void InstallSpriteBatching();
