#pragma once
// KeltoEngine.Sprite: a rectangle of a texture drawn as a 2D image, and
// KeltoEngine.Sprites.DataUtility, which hands the UI system a sprite's
// texture coordinates (x min, y min, x max, y max) and margins (left,
// bottom, right, top).
//
// Thread: main thread only.

#include "ScriptingApi/Core/Object.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Math/Vector4.h"

namespace KeltoEngine
{
class Texture2D;

class Sprite : public Object
{
    KELTO_MANAGED_CLASS(Sprite, Object)

    // Pixels in the source texture.
    KELTO_METHOD(public, Rect, get_rect, ());
    // A tightly packed sprite raises KeltoException "Sprite is not
    // rectangle-packed. TextureRect is invalid.".
    KELTO_METHOD(public, Rect, get_textureRect, ());
    // Left, bottom, right, top in pixels.
    KELTO_METHOD(public, Vector4, get_border, ());
    KELTO_METHOD(public, float, get_pixelsPerUnit, ());
    KELTO_METHOD(public, Ref<Texture2D>, get_texture, ());
};

namespace Sprites
{
class DataUtility : public System::Object
{
    KELTO_MANAGED_CLASS(DataUtility, System::Object)

    // (0, 0, 1, 1) for a sprite without texture.
    KELTO_METHOD(public_static, Vector4, GetInnerUV, (Ref<Sprite> sprite));
    KELTO_METHOD(public_static, Vector4, GetOuterUV, (Ref<Sprite> sprite));
    KELTO_METHOD(public_static, Vector4, GetPadding, (Ref<Sprite> sprite));
    // (left + right, bottom + top) of the border.
    KELTO_METHOD(public_static, Vector2, GetMinSize, (Ref<Sprite> sprite));
};
} // namespace Sprites
} // namespace KeltoEngine
