#pragma once
// GUIText (class 132): screen-space text at its transform's position in
// viewport units (0..1) plus a pixel offset, laid out through the cached text
// meshes and drawn with its material (else the font's default material),
// snapped to whole pixels (pixel-correct, the default) or scaled with the
// transform. Without a font it uses the built-in "Arial.ttf".
//
// Main thread only.

#include "Runtime/Text/GUIElement.h"

#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/Vector2f.h"

#include <cstdint>
#include <string>

class Font;
namespace Kelto
{
class Material;
}
struct CachedTextMesh;

class GUIText : public GUIElement
{
    KELTO_DECLARE_OBJECT(GUIText, GUIElement)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    GUIText(MemLabel label, ObjectCreationMode mode);
    ~GUIText() override;

    // Pixel correct, anchor 0, alignment 0, line spacing 1, tab size 4, pixel offset 0.
    void ResetToDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // The referenced font, else the built-in one (null when that is missing too).
    Font* GetFont() const;
    // Font and material with the defaults applied; false (both null) when the
    // built-in font or its material cannot be had (logged).
    bool GetFontAndMaterial(Font*& font, Kelto::Material*& material) const;
    Kelto::Material* GetMaterial() const;
    void SetFont(Font* font);
    void SetMaterial(Kelto::Material* material);

    // Fields, read and written directly (the next draw lays the text out again).
    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    int16_t GetAnchor() const { return m_Anchor; }
    void SetAnchor(int16_t anchor) { m_Anchor = anchor; }
    int16_t GetAlignment() const { return m_Alignment; }
    void SetAlignment(int16_t alignment) { m_Alignment = alignment; }
    Vector2f GetPixelOffset() const { return m_PixelOffset; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size) { m_TabSize = size; }
    int32_t GetFontSize() const { return m_FontSize; }
    void SetFontSize(int32_t size) { m_FontSize = size; }
    int32_t GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(int32_t style) { m_FontStyle = style; }
    Color32 GetColor() const { return m_Color; }
    void SetColor(Color32 color) { m_Color = color; }
    bool GetPixelCorrect() const { return m_PixelCorrect; }
    void SetPixelCorrect(bool pixelCorrect) { m_PixelCorrect = pixelCorrect; }
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool richText) { m_RichText = richText; }
    PPtr<Font> GetFontReference() const { return m_Font; }
    PPtr<Kelto::Material> GetMaterialReference() const { return m_Material; }

private:
    CachedTextMesh* LookUpText(Font* font) const;
    Vector2f GetPosition() const;

    std::string m_Text;
    int16_t m_Anchor = 0;
    int16_t m_Alignment = 0;
    Vector2f m_PixelOffset{0, 0};
    float m_LineSpacing = 1;
    float m_TabSize = 4;
    PPtr<Font> m_Font;
    PPtr<Kelto::Material> m_Material;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    Color32 m_Color{255, 255, 255, 255};
    bool m_PixelCorrect = true;
    bool m_RichText = true;
};
