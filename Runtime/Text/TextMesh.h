#pragma once
// TextMesh (class 102): a string shown as geometry in the 3D scene. It owns a
// hidden Mesh filled from the cached text mesh of its settings, placed by its
// anchor and alignment, scaled by the font's pixel scale and the character
// size, flipped to y up and moved to its z offset, and hands that mesh to the
// MeshRenderer of its game object, which draws it with its own materials.
// The mesh is rebuilt after load (active objects), when the text changes and
// after a dynamic font rebuilt its glyph texture (UpdateAllTextMeshes).
//
// Main thread only.

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/Color32.h"

#include <cstdint>
#include <string>

class Font;
class Mesh;

class TextMesh : public Kelto::Component
{
    KELTO_DECLARE_OBJECT(TextMesh, Component)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    TextMesh(MemLabel label, ObjectCreationMode mode);
    // Destroys the owned mesh.
    ~TextMesh() override;

    // Registers the "OnDidAddComponent" handler (a renderer added later gets the mesh).
    static void InitializeClass();

    // Offset 0, character size 1, anchor 0, alignment 0, line spacing 1, tab size 4.
    void ResetToDefaults() override;
    // Active game object: the renderer gets the mesh, then the mesh is rebuilt.
    void AwakeAfterLoad(AwakeMode mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The owned mesh, made on first call (runtime ID, hide flags 13).
    Mesh* GetMesh();
    int32_t GetMeshID() const { return m_MeshID; }
    // The referenced font, else the built-in "Arial.ttf" (null when neither exists).
    Font* GetFont() const;
    // A different text is stored and the mesh rebuilt; an equal one changes nothing.
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_Text; }
    // Lays the text out again into the owned mesh.
    void UpdateMesh();
    // The game object's MeshRenderer (exact class) gets the owned mesh when
    // the object is active in the hierarchy.
    void ApplyToMeshRenderer();
    // How many times UpdateMesh ran (tests).
    int32_t GetRebuildCount() const { return m_RebuildCount; }

    // Fields (no rebuild by themselves).
    void SetFont(PPtr<Font> font) { m_Font = font; }
    PPtr<Font> GetFontReference() const { return m_Font; }
    float GetOffsetZ() const { return m_OffsetZ; }
    void SetOffsetZ(float z) { m_OffsetZ = z; }
    int16_t GetAlignment() const { return m_Alignment; }
    void SetAlignment(int16_t alignment) { m_Alignment = alignment; }
    int16_t GetAnchor() const { return m_Anchor; }
    void SetAnchor(int16_t anchor) { m_Anchor = anchor; }
    float GetCharacterSize() const { return m_CharacterSize; }
    void SetCharacterSize(float size) { m_CharacterSize = size; }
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
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool richText) { m_RichText = richText; }

private:
    std::string m_Text;
    PPtr<Font> m_Font;
    float m_OffsetZ = 0;
    int16_t m_Alignment = 0;
    int16_t m_Anchor = 0;
    float m_CharacterSize = 1;
    float m_LineSpacing = 1;
    float m_TabSize = 4;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    Color32 m_Color{255, 255, 255, 255};
    bool m_RichText = true;
    int32_t m_MeshID = 0;
    int32_t m_RebuildCount = 0;
};

// UpdateMesh of every loaded TextMesh (after a font's glyph texture was rebuilt).
void UpdateAllTextMeshes();
