#pragma once
// A renderer of kind 4 for tests: no sprite renderer component exists, so the
// sprite batcher is reached through this one. It shows a sprite in a colour;
// a draw that is not batched goes through the batcher as one item at the
// world matrix last given to SetWorldMatrixForDraw.

#include "Runtime/Renderers/SpriteBatching.h"

#include "Runtime/Renderers/BatchInstanceData.h"

#include "Runtime/Rendering/BaseRenderer.h"

class TestSpriteRenderer : public BaseRenderer, public SpriteRenderSource
{
public:
    TestSpriteRenderer(Sprite* sprite, const ColorRGBA& color)
        : BaseRenderer(kRendererSprite), m_Sprite(sprite), m_Color(color)
    {
    }

    PPtr<Sprite> GetSpriteReference() const override { return m_Sprite; }
    ColorRGBA GetSpriteColor() const override { return m_Color; }
    void SetSprite(Sprite* sprite) { m_Sprite = sprite; }

    void SetWorldMatrixForDraw(const Matrix4x4f& matrix) { m_Matrix = matrix; }
    void Render(int subsetIndex, const ChannelBindings& channels) override
    {
        BatchInstanceData item;
        item.worldMatrix = m_Matrix;
        item.renderer = this;
        item.subsetIndex = subsetIndex;
        BatchSpriteRenderers(&item, 1, channels);
    }
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Kelto::Material> GetMaterial(int) const override { return PPtr<Kelto::Material>(); }

private:
    PPtr<Sprite> m_Sprite;
    ColorRGBA m_Color;
    Matrix4x4f m_Matrix = Matrix4x4f::Identity();
};
