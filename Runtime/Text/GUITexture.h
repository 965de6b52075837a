#pragma once
// GUITexture (class 131): a texture drawn as a screen rectangle made from its
// transform (position and scale in viewport units) plus a pixel inset,
// tinted by its colour (0.5 grey leaves the texture as it is), as a
// nine-slice with pixel borders. DrawGUITexture is the same primitive for
// any caller. Both draw pixel-snapped quads through the device's dynamic
// vertex buffer with the built-in "Internal-GUITexture.shader".
//
// Main thread only.

#include "Runtime/Text/GUIElement.h"

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Textures/Texture.h"

#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/ColorRGBA.h"

#include <cstdint>

class Shader;
namespace Kelto
{
class Material;
}
namespace Shadewright
{
class PropertySheet;
}

class GUITexture : public GUIElement
{
    KELTO_DECLARE_OBJECT(GUITexture, GUIElement)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    GUITexture(MemLabel label, ObjectCreationMode mode);
    // Releases the element's property sheet.
    ~GUITexture() override;

    // Frees the shared material.
    static void CleanupClass();
    // The shader GUI textures draw with instead of the built-in
    // "Internal-GUITexture.shader" (tests); null restores the built-in one.
    static void SetSharedShader(Shader* shader);

    // Borders 0, no texture, colour (0.5, 0.5, 0.5, 0.5), inset 0.
    void ResetToDefaults() override;
    void AwakeAfterLoad(AwakeMode mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // Stores the texture with its size and the skipped mip levels, then rebuilds the binding.
    void SetTexture(Texture* texture);
    Texture* GetTexture() const { return m_Texture.Dereference(); }
    // Stores the colour and rebuilds the binding.
    void SetColor(const ColorRGBA& color);
    const ColorRGBA& GetColor() const { return m_Color; }
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    void SetBorders(int32_t left, int32_t right, int32_t top, int32_t bottom);
    int32_t GetLeftBorder() const { return m_LeftBorder; }
    int32_t GetRightBorder() const { return m_RightBorder; }
    int32_t GetTopBorder() const { return m_TopBorder; }
    int32_t GetBottomBorder() const { return m_BottomBorder; }
    // How often the texture binding was rebuilt (tests).
    int32_t GetBuildCount() const { return m_BuildCount; }
    // The element's own sheet of the shared shader with "_MainTex" bound;
    // null until a texture was bound. Valid until the next rebuild.
    const Shadewright::PropertySheet* GetPropertySheet() const { return m_Sheet; }

private:
    void BuildMaterial();

    int32_t m_LeftBorder = 0, m_RightBorder = 0, m_TopBorder = 0, m_BottomBorder = 0;
    PPtr<Texture> m_Texture;
    ColorRGBA m_Color{0.5f, 0.5f, 0.5f, 0.5f};
    Rectf m_PixelInset{0, 0, 0, 0};
    // What the binding was built for.
    int32_t m_TextureWidth = 0, m_TextureHeight = 0, m_SkippedMipLevels = 0;
    int32_t m_BuildCount = 0;
    Shadewright::PropertySheet* m_Sheet = nullptr; // one reference held
    uint32_t m_StateKey = 0;                       // of m_Sheet's values
};

// Draws texture into screenRect (pixels of the current projection, y grows
// down from rect.y) from sourceRect (texture coordinates) with pixel
// borders, tinted by color, with material or the shared GUI-texture one. A
// null texture logs "DrawGUITexture: texture is null". Borders all 0: four
// vertices; else the sixteen of a nine-slice.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int32_t left, int32_t right,
                    int32_t top, int32_t bottom, Color32 color, Kelto::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int32_t left, int32_t right, int32_t top,
                    int32_t bottom, Color32 color, Kelto::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, Color32 color, Kelto::Material* material);

// What the GUI textures put into the dynamic vertex buffer (tests): the
// vertices' positions and the index count of the last chunk written.
struct GUITextureChunkRecord
{
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};
const GUITextureChunkRecord& GetLastGUITextureChunk();
