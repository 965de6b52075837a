// The GUI styles' text through the cached text meshes: measured by the
// cached block's extents, drawn with the GUI text material (the font's glyph
// texture as coverage, the style's colour) at the block's anchor offset.

#include "Runtime/IMGUI/GUITextServices.h"

#include "Runtime/IMGUI/IMGUIDrawing_Local.h"

#include "Runtime/Text/CachedTextMesh.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"

// Passes every field of the request on, so measuring and drawing with an equal request ask for the
// same block. Changing just the colour or the wrap width asks for a different one.
CachedTextMesh* LookUpGUIText(const GUITextRequest& request)
{
    // Used in place of a null text; being static, it outlives the call it is passed to.
    static const UTF16String s_EmptyText;
    return GetCachedTextMesh(request.text ? *request.text : s_EmptyText, request.font, request.anchor,
                             request.alignment, request.richText, request.pixelCorrect,
                             Color32::FromUInt32(request.color), request.fontSize, request.wrapWidth,
                             request.tabSize, request.lineSpacing, request.fontStyle);
}

namespace
{

bool MeasureGUIText(const GUITextRequest& request, Vector2f* extents)
{
    const CachedTextMesh* entry = LookUpGUIText(request);
    *extents = Vector2f(entry->extents.width, entry->extents.height);
    return true;
}

void DrawGUIText(const GUITextRequest& request, const Rectf& textRect)
{
    // Without a device no material is asked for, and without a material the text is not even
    // looked up.
    GfxDevice* device = GetGfxDeviceNoCheck();
    Material* material = device ? GetGUITextMaterial() : nullptr;
    if (!material)
        return;
    CachedTextMesh* entry = LookUpGUIText(request);
    // The cached block names its font by ID, which is resolved again here; a font that is gone
    // means nothing is drawn.
    Font* font = PPtr<Font>(entry->fontID).Dereference();
    if (!font)
        return;
    static FastPropertyName s_MainTexName("_MainTex");
    static FastPropertyName s_ColorName("_Color");
    // Texture and colour are set for each text and before SetPass, since the material still holds
    // the values of the text drawn before.
    material->SetTexture(s_MainTexName.index, font->GetTexture().Dereference());
    const Color32 c = Color32::FromUInt32(request.color);
    material->SetColor(s_ColorName.index, ColorRGBA(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f));
    const Vector2f offset = entry->GetAnchorOffset(textRect);
    // The block is moved into place by the world matrix, so its geometry does not depend on where
    // it is drawn. The translation replaces the current matrix instead of being combined with it,
    // and the saved one is put back after the last pass.
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    Matrix4x4f world;
    world.SetTranslate(Vector3f(offset.x, offset.y, 0));
    device->SetWorldMatrix(world);
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        if (const ChannelBindings* channels = material->SetPass(pass))
            entry->Draw(*channels);
    }
    device->SetWorldMatrix(savedWorld);
}

bool GUITextCursorPosition(const GUITextRequest& request, const Rectf& rect, int32_t index, Vector2f* position)
{
    *position = LookUpGUIText(request)->GetCursorPosition(rect, index);
    return true;
}
} // namespace

void InstallGUITextDrawing()
{
    // The table is filled completely before it is handed over, so the styles never see it half
    // set.
    GUITextServices services;
    services.measure = &MeasureGUIText;
    services.draw = &DrawGUIText;
    services.cursorPosition = &GUITextCursorPosition;
    SetGUITextServices(services);
}
