#pragma once
// ClothRenderer (class 161): draws the interactive cloth of its game object.
// It interleaves the channels the shader asks for (of position, normal,
// colour, two texture coordinates and tangent; those the cloth lacks are
// left out) from the cloth's arrays into its own dynamic vertex buffer with
// the cloth's triangles, keeps its bounds equal to the cloth's (the vertices
// are in world space, so it draws with the identity), and, with
// "m_PauseWhenNotVisible" (stored after the Renderer part, default true),
// pauses the cloth while it is out of view. New simulation data is taken in
// only when drawn (or when its bounds are needed), so an unseen cloth costs
// no uploads.
//
// Without an InteractiveCloth the renderer logs one error and draws nothing.
//
// Main thread only.

#include "Runtime/Rendering/Renderer.h"

#include "Runtime/Core/Math/AABB.h"

#include <cstdint>

class VBO;
namespace Kelto
{
class InteractiveCloth;
}

// Channel bits of the uploaded mask (bit i: vertex channel i).
enum ClothRendererChannel : uint32_t
{
    kClothChannelPosition = 1,
    kClothChannelNormal = 2,
    kClothChannelColor = 4,
    kClothChannelTexCoord0 = 8,
    kClothChannelTexCoord1 = 16,
    kClothChannelTangent = 32,
};

class ClothRenderer : public Renderer
{
    KELTO_DECLARE_OBJECT(ClothRenderer, Renderer)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    ClothRenderer(MemLabel label, ObjectCreationMode mode);
    ~ClothRenderer() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The Renderer's awake, then a new vertex buffer (a repeated awake
    // deletes the previous one).
    void AwakeAfterLoad(AwakeMode mode) override;
    void ResetToDefaults() override;
    void BecameVisible() override;
    void BecameInvisible() override;
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const ChannelBindings& channels) override;

    // The cloth's new vertices taken in, its reported count cleared, the
    // bounds recomputed.
    void UpdateClothData();
    void RecomputeBounds();
    // Fills the vertex buffer with the requested channels the cloth has.
    void UploadVertices(uint32_t requestedChannels);

    bool GetPauseWhenNotVisible() const { return m_PauseWhenNotVisible; }
    void SetPauseWhenNotVisible(bool value) { m_PauseWhenNotVisible = value; }
    bool IsPausedByInvisibility() const { return m_PausedByInvisibility; }
    uint32_t GetUploadedChannels() const { return m_UploadedChannels; }
    const AABB& GetClothBounds() const { return m_Bounds; }
    VBO* GetVertexBuffer() const { return m_VBO; }

private:
    // The cloth, or null after one error naming this renderer.
    Kelto::InteractiveCloth* GetCloth();

    VBO* m_VBO = nullptr;
    uint32_t m_UploadedChannels = 0;
    AABB m_Bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    bool m_PauseWhenNotVisible = true;
    bool m_PausedByInvisibility = false;
    bool m_ClothBoundsDirty = true;
    bool m_ReportedMissingCloth = false;
};
