// Internal calls of KeltoEngine.Sprite, KeltoEngine.Sprites.DataUtility and
// KeltoEngine.TextMesh. Sprites are unwrapped strictly.
#include "Runtime/Scripting/RenderingBindings/RenderingBindings_Local.h"

#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector4f.h"

namespace
{
// Used for the DataUtility calls too, where the sprite is an ordinary argument: a bad sprite there
// fails just as a bad receiver does.
Sprite& SelfSprite(ScriptingObjectPtr self) { return *ScriptingWrapperToStrict<Sprite>(self); }

void Sprite_Get_Rect(ScriptingObjectPtr self, Rectf* rect) { *rect = SelfSprite(self).GetRect(); }

// Unlike Sprite_Get_Rect this can fail: when the sprite reports no texture rectangle, the script
// gets an exception.
void Sprite_Get_TextureRect(ScriptingObjectPtr self, Rectf* rect)
{
    // Filled aside and copied out only on success, so the script's rectangle isn't written when
    // the call raises.
    Rectf value;
    if (!SelfSprite(self).GetTextureRect(value))
        RaiseKeltoException("%s", kSpriteNotRectanglePacked);
    *rect = value;
}

void Sprite_Get_Border(ScriptingObjectPtr self, Vector4f* border) { *border = SelfSprite(self).GetBorder(); }
// The script's pixelsPerUnit is the native value named PixelsToUnits, passed on unchanged and not
// inverted.
float Sprite_Get_PixelsPerUnit(ScriptingObjectPtr self) { return SelfSprite(self).GetPixelsToUnits(); }

// The render data holds a reference to the texture; if it resolves to nothing, the script gets
// null.
ScriptingObjectPtr Sprite_Get_Texture(ScriptingObjectPtr self)
{
    return WrapperOrNull(SelfSprite(self).GetRenderData().texture.Dereference());
}

// The three Vector4 results are returned by value, while DataUtility_GetMinSize writes through a
// pointer. The managed declarations differ in the same way, so neither form can be changed on this
// side alone.
Vector4f DataUtility_GetInnerUV(ScriptingObjectPtr sprite) { return SelfSprite(sprite).GetInnerUV(); }
Vector4f DataUtility_GetOuterUV(ScriptingObjectPtr sprite) { return SelfSprite(sprite).GetOuterUV(); }
Vector4f DataUtility_GetPadding(ScriptingObjectPtr sprite) { return SelfSprite(sprite).GetPadding(); }
void DataUtility_GetMinSize(ScriptingObjectPtr sprite, Vector2f* size) { *size = SelfSprite(sprite).GetMinSize(); }

// Converts the managed string to a native one first, so the text mesh gets no pointer into script
// memory.
void TextMesh_Set_Text(ScriptingObjectPtr self, ScriptingStringPtr text)
{
    // The text mesh rebuilds only for a text that differs.
    ScriptingWrapperToStrict<TextMesh>(self)->SetText(ScriptingStringToCppString(text));
}
} // namespace

// The INTERNAL_get_ names and Internal_GetMinSize go to functions that write their result through
// a pointer; the other getters here return theirs. DataUtility sits in the nested namespace
// KeltoEngine.Sprites, which its names must include.
void RegisterSpriteTextBindings()
{
    RegisterRenderingCall("KeltoEngine.Sprite::INTERNAL_get_rect", &Sprite_Get_Rect);
    RegisterRenderingCall("KeltoEngine.Sprite::INTERNAL_get_textureRect", &Sprite_Get_TextureRect);
    RegisterRenderingCall("KeltoEngine.Sprite::INTERNAL_get_border", &Sprite_Get_Border);
    RegisterRenderingCall("KeltoEngine.Sprite::get_pixelsPerUnit", &Sprite_Get_PixelsPerUnit);
    RegisterRenderingCall("KeltoEngine.Sprite::get_texture", &Sprite_Get_Texture);
    RegisterRenderingCall("KeltoEngine.Sprites.DataUtility::GetInnerUV", &DataUtility_GetInnerUV);
    RegisterRenderingCall("KeltoEngine.Sprites.DataUtility::GetOuterUV", &DataUtility_GetOuterUV);
    RegisterRenderingCall("KeltoEngine.Sprites.DataUtility::GetPadding", &DataUtility_GetPadding);
    RegisterRenderingCall("KeltoEngine.Sprites.DataUtility::Internal_GetMinSize", &DataUtility_GetMinSize);
    RegisterRenderingCall("KeltoEngine.TextMesh::set_text", &TextMesh_Set_Text);
}
