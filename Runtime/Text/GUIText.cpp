/*
 * Draws and measures a string placed by its transform's x and y, taken as fractions of the
 * viewport. Both paths choose a font, look up the text's cached mesh with the same settings and
 * start from that entry's extents and anchor offset. Drawing also needs a material, and replaces
 * the device matrices for the duration of the passes. The pixel-correct flag selects between
 * snapped whole-pixel placement and placement scaled by the transform, and the two paths have to
 * agree on each formula.
 */
#include "Runtime/Text/GUIText.h"

#include "Runtime/Text/CachedTextMesh.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/UTF16String.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Log/Log.h"

#include <cmath>

KELTO_IMPLEMENT_OBJECT(GUIText)

namespace
{
// Rounds to the nearest whole number with halves going up: 2.5 becomes 3 and -2.5 becomes -2.
float SnapGUIText(float v) { return std::floor(v + 0.5f); }

Font* GetGUITextDefaultFont() { return TextMeshCache::GetDefaultFont(); }

// The stored colour: "ColorRGBA" version 2, its one "rgba" flagged 1.
struct GUITextColorView
{
    static constexpr const char* kTypeName = "ColorRGBA";
    static constexpr bool kMightContainPPtr = false;
    Color32& color;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t rgba = color.AsUInt32();
        transfer.Transfer(rgba, "rgba", 1);
        if constexpr (TransferFunction::IsReading())
            color = Color32::FromUInt32(rgba);
    }
};

const Transform* ElementTransform(const GUIElement& element)
{
    Kelto::GameObject* gameObject = element.GetGameObjectPtr();
    return gameObject ? gameObject->GetTransform() : nullptr;
}

Vector3f LossyScale(const GUIElement& element)
{
    const Transform* transform = ElementTransform(element);
    return transform ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
}
} // namespace

GUIText::GUIText(MemLabel label, ObjectCreationMode mode) : GUIElement(label, mode) {}

GUIText::~GUIText() = default;

void GUIText::ResetToDefaults()
{
    // The base class resets first, so the values set below are the ones that stand.
    GUIElement::ResetToDefaults();
    m_PixelCorrect = true;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1;
    m_TabSize = 4;
    m_PixelOffset = Vector2f(0, 0);
}

template<class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text", 0x800);
    transfer.Transfer(m_Anchor, "m_Anchor", 0x800);
    transfer.Transfer(m_Alignment, "m_Alignment", 0x800);
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    GUITextColorView color{m_Color};
    transfer.Transfer(color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(GUIText)

Font* GUIText::GetFont() const
{
    if (Font* font = m_Font.Dereference())
        return font;
    return GetGUITextDefaultFont();
}

// Resolves the pair in steps: the element's own font and material, then the font's default
// material, then the default font and its material for whatever is still null. A font that has no
// material anywhere is therefore kept and paired with the default font's material. On failure both
// outputs are null, even if one had been found.
bool GUIText::GetFontAndMaterial(Font*& font, Kelto::Material*& material) const
{
    font = m_Font.Dereference();
    material = m_Material.Dereference();
    if (font && !material)
        material = font->GetDefaultMaterial().Dereference();
    if (font && material)
        return true;
    Font* fallback = GetGUITextDefaultFont();
    if (!fallback)
    {
        LogString("Couldn't load default font!");
        font = nullptr;
        material = nullptr;
        return false;
    }
    Kelto::Material* fallbackMaterial = fallback->GetDefaultMaterial().Dereference();
    if (!fallbackMaterial)
    {
        LogString("Couldn't load default font material!");
        font = nullptr;
        material = nullptr;
        return false;
    }
    if (!font)
        font = fallback;
    if (!material)
        material = fallbackMaterial;
    return true;
}

void GUIText::SetFont(Font* font) { m_Font = PPtr<Font>(font); }

void GUIText::SetMaterial(Kelto::Material* material) { m_Material = PPtr<Kelto::Material>(material); }

Kelto::Material* GUIText::GetMaterial() const
{
    Font* font = nullptr;
    Kelto::Material* material = nullptr;
    // The result can be ignored because a failure leaves the material null.
    GetFontAndMaterial(font, material);
    return material;
}

// Drawing and measuring both come through here, so for the same font they ask for the same layout.
// A new setting that affects layout must be passed on here.
CachedTextMesh* GUIText::LookUpText(Font* font) const
{
    return GetCachedTextMesh(UTF16String(m_Text), font, m_Anchor, m_Alignment, m_RichText, m_PixelCorrect, m_Color,
                             m_FontSize, 0, m_TabSize, m_LineSpacing, m_FontStyle);
}

Vector2f GUIText::GetPosition() const
{
    const Transform* transform = ElementTransform(*this);
    if (!transform)
        return Vector2f(0, 0);
    const Vector3f p = transform->GetPosition();
    return Vector2f(p.x, p.y);
}

void GUIText::RenderGUIElement(const Rectf& cameraRect)
{
    if (m_Text.empty())
        return;
    Font* font = nullptr;
    Kelto::Material* material = nullptr;
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (!device || !GetFontAndMaterial(font, material))
        return;
    // The early returns all come before the matrices are changed, so none of them has to restore
    // anything.
    CachedTextMesh* entry = LookUpText(font);
    const Mesh* mesh = entry->GetMesh();
    if (!mesh || mesh->GetVertexCount() == 0)
        return;
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedProjection = device->GetProjectionMatrix();

    const float w = entry->extents.width, h = entry->extents.height;
    // GetScreenRect passes this same rectangle. Change both together, or the drawn text and its
    // hit area drift apart.
    const Vector2f anchorOffset = entry->GetAnchorOffset(Rectf(0, 0, -w, 2 * h));
    float xOffset = anchorOffset.x;
    // Moves the mesh right by half its width for alignment 1 and by its full width for alignment
    // 2. With a width of 101, alignment 1 gives 50.5, snapped to 51 when pixel-correct, and
    // alignment 2 gives 101.
    if (m_Alignment == 1)
        xOffset += m_PixelCorrect ? SnapGUIText(w / 2) : w / 2;
    else if (m_Alignment == 2)
        xOffset += w;
    const float yOffset = anchorOffset.y;
    const Vector2f p = GetPosition();
    Matrix4x4f projection, placement, a, b, c, tmp;
    if (m_PixelCorrect)
    {
        // One unit is one camera pixel here. A position of 0.5 across 801 pixels with no pixel
        // offset is 400.5, which snaps to 401, so the origin lands on a whole pixel.
        projection.SetOrtho(0, cameraRect.width, 0, cameraRect.height, -1, 100);
        a.SetTranslate(Vector3f(SnapGUIText(p.x * cameraRect.width + m_PixelOffset.x),
                                SnapGUIText(p.y * cameraRect.height + m_PixelOffset.y), 0));
        // The scale flips y, which is why the offset below is negated: a vertex at height v ends
        // at the snapped origin + yOffset - v.
        b.SetScale(Vector3f(1, -1, 1));
        c.SetTranslate(Vector3f(xOffset, -yOffset, 0));
    }
    else
    {
        // Here the viewport spans 0 to 1, so sizes follow the camera rectangle. With a transform
        // scale and pixel scale of 1, one mesh unit covers 0.05 of the viewport. The pixel offset
        // plays no part in this mode.
        projection.SetOrtho(0, 1, 0, 1, -1, 100);
        const Vector3f s = LossyScale(*this);
        const float kx = s.x * font->GetPixelScale() * 0.05f;
        const float ky = s.y * font->GetPixelScale() * -0.05f;
        // ky is negative for positive scales, so subtracting raises the text: yOffset 10 with ky
        // -0.05 adds 0.5. The offsets are already scaled here, which lets c stay the identity.
        a.SetTranslate(Vector3f(p.x + xOffset * kx, p.y - yOffset * ky, 0));
        b.SetScale(Vector3f(kx, ky, 1));
        c = Matrix4x4f::Identity();
    }
    // The product is a * b * c, so a vertex is offset first, then scaled, then moved to its
    // position.
    MultiplyMatrices4x4(a, b, tmp);
    MultiplyMatrices4x4(tmp, c, placement);
    device->SetProjectionMatrix(projection);
    device->SetWorldMatrix(Matrix4x4f::Identity());
    device->SetViewMatrix(placement);
    // The pass count is the active subshader's: apply that subshader's passes.
    const Shader* shader = material->GetShader();
    const int subShader = shader ? shader->GetActiveSubShaderIndex() : 0;
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        // A pass that yields no channel bindings is skipped and the remaining passes still draw.
        if (const ChannelBindings* channels = material->SetPass(pass, subShader))
            entry->Draw(*channels);
    }
    // The device is shared, so later drawing would inherit this text's placement if the saved
    // matrices were not put back.
    device->SetWorldMatrix(savedWorld);
    device->SetViewMatrix(savedView);
    device->SetProjectionMatrix(savedProjection);
}

Rectf GUIText::GetScreenRect(const Rectf&)
{
    // Measuring needs no material, so only the font is resolved. It is the same font that drawing
    // picks: the element's own, or else the default.
    Font* font = GetFont();
    if (m_Text.empty() || !font)
        return Rectf(0, 0, 0, 0);
    CachedTextMesh* entry = LookUpText(font);
    const float w = entry->extents.width, h = entry->extents.height;
    const Vector2f a = entry->GetAnchorOffset(Rectf(0, 0, -w, 2 * h));
    const Rectf window = GetRenderManager().GetWindowRect();
    const Vector2f p = GetPosition();
    Rectf r;
    if (m_PixelCorrect)
    {
        const float ox = SnapGUIText(window.width * p.x + m_PixelOffset.x);
        const float oy = SnapGUIText(window.height * p.y + m_PixelOffset.y);
        // The height is negative because the text extends down from its anchor; the end of the
        // method turns the rectangle upright.
        r = Rectf(ox + a.x, oy + a.y, w, -h);
    }
    else
    {
        const Vector3f s = LossyScale(*this);
        const float kx = s.x * font->GetPixelScale() * 0.05f;
        const float ky = s.y * font->GetPixelScale() * -0.05f;
        r = Rectf((p.x + a.x * kx) * window.width, (p.y - a.y * ky) * window.height, w * kx * window.width,
                  h * ky * window.height);
    }
    // Makes y the bottom edge without moving the area: y 100 with height -20 becomes y 80 with
    // height 20.
    if (r.height < 0)
    {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}
