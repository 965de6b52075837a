// Internal calls of KeltoEngine.GUIElement, GUITexture, GUIText, GUILayer and
// Font. Receivers are unwrapped strictly; cameras, textures, materials and
// fonts passed as arguments leniently (null, destroyed or of another class
// pass as null).
#include "Runtime/Scripting/RenderingBindings/RenderingBindings_Local.h"

#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUIElement.h"
#include "Runtime/Text/GUILayer.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Textures/Texture.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Objects/ClassIDs.h"

namespace
{
// These four helpers dereference the strict unwrap's result directly, so the calls below depend on
// it not returning for a receiver that is destroyed or of another class.
GUIElement& SelfElement(ScriptingObjectPtr self) { return *ScriptingWrapperToStrict<GUIElement>(self); }
GUITexture& SelfGUITexture(ScriptingObjectPtr self) { return *ScriptingWrapperToStrict<GUITexture>(self); }
GUIText& SelfGUIText(ScriptingObjectPtr self) { return *ScriptingWrapperToStrict<GUIText>(self); }
Font& SelfFont(ScriptingObjectPtr self) { return *ScriptingWrapperToStrict<Font>(self); }

bool GUIElement_HitTest(ScriptingObjectPtr self, const Vector3f* screenPosition, ScriptingObjectPtr camera)
{
    // The receiver is unwrapped before the camera, so a bad receiver is reported whatever camera
    // was passed. The camera is optional: a null one still goes to GetCameraOrWindowRect, which
    // then has to supply a rectangle without it.
    GUIElement& element = SelfElement(self);
    const Rectf viewport = GetCameraOrWindowRect(ScriptingWrapperTo<Camera>(camera));
    // Only x and y are tested, so (120, 80, 5) gives the same answer as (120, 80, 0).
    return element.HitTest(Vector2f(screenPosition->x, screenPosition->y), viewport);
}

Rectf GUIElement_GetScreenRect(ScriptingObjectPtr self, ScriptingObjectPtr camera)
{
    GUIElement& element = SelfElement(self);
    // Chooses the viewport just as the hit test does. A script must pass the same camera to both
    // calls if the rectangle and the hit result are to agree.
    return element.GetScreenRect(GetCameraOrWindowRect(ScriptingWrapperTo<Camera>(camera)));
}

void GUITexture_Get_Color(ScriptingObjectPtr self, ColorRGBA* color) { *color = SelfGUITexture(self).GetColor(); }
void GUITexture_Set_Color(ScriptingObjectPtr self, const ColorRGBA* color) { SelfGUITexture(self).SetColor(*color); }

ScriptingObjectPtr GUITexture_Get_Texture(ScriptingObjectPtr self)
{
    return WrapperOrNull(SelfGUITexture(self).GetTexture());
}

void GUITexture_Set_Texture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    // The lenient unwrap means that a destroyed texture, or an object that is no texture, reaches
    // SetTexture as null instead of raising an exception.
    SelfGUITexture(self).SetTexture(ScriptingWrapperTo<Texture>(texture));
}

void GUITexture_Get_PixelInset(ScriptingObjectPtr self, Rectf* inset) { *inset = SelfGUITexture(self).GetPixelInset(); }

void GUITexture_Set_PixelInset(ScriptingObjectPtr self, const Rectf* inset)
{
    SelfGUITexture(self).SetPixelInset(*inset);
}

ScriptingStringPtr GUIText_Get_Text(ScriptingObjectPtr self)
{
    const std::string& text = SelfGUIText(self).GetText();
    // The length is passed explicitly, so text with a zero character inside is not cut short
    // there.
    return CreateScriptingStringFromBuffer(text.data(), text.size());
}

void GUIText_Set_Text(ScriptingObjectPtr self, ScriptingStringPtr text)
{
    // The managed string is converted to a C++ string first, so the text component never holds a
    // reference into the managed heap.
    SelfGUIText(self).SetText(ScriptingStringToCppString(text));
}

// The text's own material instance: its material (else its font's, else the
// built-in "Font.mat") copied once for this text, so a script's changes to it
// reach no other text.
ScriptingObjectPtr GUIText_Get_Material(ScriptingObjectPtr self)
{
    GUIText& text = SelfGUIText(self);
    // Only the built-in fallback is chosen in this function; a fallback to the font's material has
    // to come from GetMaterial itself.
    Kelto::Material* material = text.GetMaterial();
    if (!material)
        material = static_cast<Kelto::Material*>(GetBuiltinResourceByName(ClassID::Material, "Font.mat"));
    // Returns the same material when it is already this text's own instance, and a new copy
    // otherwise. The text is passed as the owner so that the two cases can be told apart.
    Kelto::Material* instance = Kelto::Material::GetInstantiatedMaterial(material, &text, false);
    // Reading the property can therefore change the text. The first read of a shared material M
    // makes a copy C and stores it; the second read finds C, gets C back and stores nothing.
    // Without this store each read would make another copy.
    if (instance != material)
        text.SetMaterial(instance);
    return WrapperOrNull(instance);
}

void GUIText_Set_Material(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    // No copy is made here: the text uses the given material itself until a script next reads the
    // property, which then puts an instance in its place. After a null, that read starts again
    // from the fallbacks.
    SelfGUIText(self).SetMaterial(ScriptingWrapperTo<Kelto::Material>(material));
}

void GUIText_Get_PixelOffset(ScriptingObjectPtr self, Vector2f* offset) { *offset = SelfGUIText(self).GetPixelOffset(); }

void GUIText_Set_PixelOffset(ScriptingObjectPtr self, const Vector2f* offset)
{
    SelfGUIText(self).SetPixelOffset(*offset);
}

ScriptingObjectPtr GUIText_Get_Font(ScriptingObjectPtr self) { return WrapperOrNull(SelfGUIText(self).GetFont()); }

void GUIText_Set_Font(ScriptingObjectPtr self, ScriptingObjectPtr font)
{
    SelfGUIText(self).SetFont(ScriptingWrapperTo<Font>(font));
}

int32_t GUIText_Get_FontSize(ScriptingObjectPtr self) { return SelfGUIText(self).GetFontSize(); }
void GUIText_Set_FontSize(ScriptingObjectPtr self, int32_t size) { SelfGUIText(self).SetFontSize(size); }

ScriptingObjectPtr GUILayer_HitTest(ScriptingObjectPtr self, const Vector3f* screenPosition)
{
    // Passes the whole vector on, z included, unlike the element's own hit test. The result is the
    // object that was hit, or null when there is none.
    return WrapperOrNull(ScriptingWrapperToStrict<GUILayer>(self)->HitTest(*screenPosition));
}

ScriptingObjectPtr Font_Get_Material(ScriptingObjectPtr self)
{
    // This is the font's own default material, not a copy as in the GUIText getter, so a script's
    // change to it shows in whatever else uses that material. A reference that cannot be resolved
    // gives null.
    return WrapperOrNull(SelfFont(self).GetDefaultMaterial().Dereference());
}

// The argument is one UTF-16 unit, so a character above U+FFFF cannot be asked for whole: U+1F600
// would arrive as the halves 0xD83D and 0xDE00, in separate calls.
bool Font_HasCharacter(ScriptingObjectPtr self, char16_t character) { return SelfFont(self).HasCharacter(character); }
bool Font_Get_Dynamic(ScriptingObjectPtr self) { return SelfFont(self).IsDynamic(); }
int32_t Font_Get_FontSize(ScriptingObjectPtr self) { return SelfFont(self).GetFontSize(); }
} // namespace

void RegisterGUIElementBindings()
{
    RegisterRenderingCall("KeltoEngine.GUIElement::INTERNAL_CALL_HitTest", &GUIElement_HitTest);
    // The rectangle is returned by value here, whereas the pixelInset getter writes it through a
    // pointer, so the two managed declarations differ in form.
    RegisterRenderingCall("KeltoEngine.GUIElement::GetScreenRect", &GUIElement_GetScreenRect);
    RegisterRenderingCall("KeltoEngine.GUITexture::INTERNAL_get_color", &GUITexture_Get_Color);
    RegisterRenderingCall("KeltoEngine.GUITexture::INTERNAL_set_color", &GUITexture_Set_Color);
    RegisterRenderingCall("KeltoEngine.GUITexture::get_texture", &GUITexture_Get_Texture);
    RegisterRenderingCall("KeltoEngine.GUITexture::set_texture", &GUITexture_Set_Texture);
    RegisterRenderingCall("KeltoEngine.GUITexture::INTERNAL_get_pixelInset", &GUITexture_Get_PixelInset);
    RegisterRenderingCall("KeltoEngine.GUITexture::INTERNAL_set_pixelInset", &GUITexture_Set_PixelInset);
    RegisterRenderingCall("KeltoEngine.GUIText::get_text", &GUIText_Get_Text);
    RegisterRenderingCall("KeltoEngine.GUIText::set_text", &GUIText_Set_Text);
    RegisterRenderingCall("KeltoEngine.GUIText::get_material", &GUIText_Get_Material);
    RegisterRenderingCall("KeltoEngine.GUIText::set_material", &GUIText_Set_Material);
    // The getter and setter names follow different patterns, yet both pass the offset by address.
    // Each string has to match its managed method exactly, so they cannot be made uniform on this
    // side alone.
    RegisterRenderingCall("KeltoEngine.GUIText::Internal_GetPixelOffset", &GUIText_Get_PixelOffset);
    RegisterRenderingCall("KeltoEngine.GUIText::INTERNAL_CALL_Internal_SetPixelOffset", &GUIText_Set_PixelOffset);
    RegisterRenderingCall("KeltoEngine.GUIText::get_font", &GUIText_Get_Font);
    RegisterRenderingCall("KeltoEngine.GUIText::set_font", &GUIText_Set_Font);
    RegisterRenderingCall("KeltoEngine.GUIText::get_fontSize", &GUIText_Get_FontSize);
    RegisterRenderingCall("KeltoEngine.GUIText::set_fontSize", &GUIText_Set_FontSize);
    RegisterRenderingCall("KeltoEngine.GUILayer::INTERNAL_CALL_HitTest", &GUILayer_HitTest);
    RegisterRenderingCall("KeltoEngine.Font::get_material", &Font_Get_Material);
    RegisterRenderingCall("KeltoEngine.Font::HasCharacter", &Font_HasCharacter);
    RegisterRenderingCall("KeltoEngine.Font::get_dynamic", &Font_Get_Dynamic);
    RegisterRenderingCall("KeltoEngine.Font::get_fontSize", &Font_Get_FontSize);
}
