#pragma once
// The legacy screen-space GUI: KeltoEngine.GUIElement with its two kinds,
// GUITexture (a tinted, textured screen rectangle) and GUIText (screen-space
// text), and GUILayer, the camera component that finds the element under a
// screen point. Their state lives in the engine objects; every operation is
// an internal call. Screen positions are pixels, origin lower left.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Behaviour.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoEngine
{
using Aotrun::Ref;

class Camera;
class Font;
class Material;
class Texture;

class GUIElement : public Behaviour
{
    KELTO_MANAGED_CLASS(GUIElement, Behaviour)

    // Inside the element's screen rectangle for the whole screen (left and
    // bottom edges inside, right and top outside; z ignored).
    KELTO_METHOD(public, bool, HitTest, (Vector3 screenPosition));
    // The same within camera's pixel rectangle (a null camera: the screen).
    KELTO_METHOD(public, bool, HitTest, (Vector3 screenPosition, Ref<Camera> camera));
    KELTO_METHOD(public, Rect, GetScreenRect, (Ref<Camera> camera));
    KELTO_METHOD(public, Rect, GetScreenRect, ());
};

class GUITexture : public GUIElement
{
    KELTO_MANAGED_CLASS(GUITexture, GUIElement)

    // (0.5, 0.5, 0.5, 0.5) leaves the texture as it is.
    KELTO_METHOD(public, Color, get_color, ());
    KELTO_METHOD(public, void, set_color, (Color value));
    KELTO_METHOD(public, Ref<Texture>, get_texture, ());
    // Null clears the texture.
    KELTO_METHOD(public, void, set_texture, (Ref<Texture> value));
    // Pixels added to the rectangle the transform gives.
    KELTO_METHOD(public, Rect, get_pixelInset, ());
    KELTO_METHOD(public, void, set_pixelInset, (Rect value));
};

class GUIText : public GUIElement
{
    KELTO_MANAGED_CLASS(GUIText, GUIElement)

    KELTO_METHOD(public, Ref<System::String>, get_text, ());
    KELTO_METHOD(public, void, set_text, (Ref<System::String> value));
    // The text's own copy of its material (else of its font's, else of the
    // built-in "Font.mat"): changing it changes only this text.
    KELTO_METHOD(public, Ref<Material>, get_material, ());
    KELTO_METHOD(public, void, set_material, (Ref<Material> value));
    KELTO_METHOD(public, Vector2, get_pixelOffset, ());
    KELTO_METHOD(public, void, set_pixelOffset, (Vector2 value));
    // The built-in "Arial.ttf" font when none is set.
    KELTO_METHOD(public, Ref<Font>, get_font, ());
    KELTO_METHOD(public, void, set_font, (Ref<Font> value));
    // 0: the font's own size.
    KELTO_METHOD(public, int32_t, get_fontSize, ());
    KELTO_METHOD(public, void, set_fontSize, (int32_t value));
};

class GUILayer : public Behaviour
{
    KELTO_MANAGED_CLASS(GUILayer, Behaviour)

    // The topmost element this layer's camera draws under the point, or null.
    KELTO_METHOD(public, Ref<GUIElement>, HitTest, (Vector3 screenPosition));
};
} // namespace KeltoEngine
