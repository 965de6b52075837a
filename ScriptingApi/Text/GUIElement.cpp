// GUI elements and the GUI layer: script-side only the defaulting of the
// camera argument; the rest is internal calls.
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/RenderingCalls_Local.h"
#include "ScriptingApi/Rendering/Texture.h"
#include "ScriptingApi/Text/Font.h"

#include "Runtime/Core/Math/Vector3f.h"

#include <bit>

namespace KeltoEngine
{
namespace
{
using GUIObjectSetter = void (*)(System::Object*, System::Object*);
using GUIIntSetter = void (*)(System::Object*, int32_t);
} // namespace

// A null camera means the whole screen, so both overloads share one internal call and the same
// edge rules.
bool GUIElement::HitTest(Vector3 screenPosition) { return HitTest(screenPosition, nullptr); }

bool GUIElement::HitTest(Vector3 screenPosition, Ref<Camera> camera)
{
    // The text names the engine function, and the pointer type in front of it must match that
    // function's real parameters, since the compiler cannot check one against the other. The
    // vector travels by address, and a null camera goes through as a null pointer.
    return KELTO_ICALL(bool (*)(System::Object*, const Vector3f*, System::Object*),
                       "KeltoEngine.GUIElement::INTERNAL_CALL_HitTest(KeltoEngine.GUIElement,KeltoEngine.Vector3&,"
                       "KeltoEngine.Camera)")(this, AsEngine<Vector3f>(&screenPosition), camera.Get());
}

Rect GUIElement::GetScreenRect(Ref<Camera> camera)
{
    const Rectf rect = KELTO_ICALL(Rectf (*)(System::Object*, System::Object*),
                                   "KeltoEngine.GUIElement::GetScreenRect(KeltoEngine.Camera)")(this, camera.Get());
    // bit_cast copies the bytes as they are: it compiles just when both rectangle types have the
    // same size, and gives the right values as long as their fields stay in the same order.
    return std::bit_cast<Rect>(rect);
}

Rect GUIElement::GetScreenRect() { return GetScreenRect(nullptr); }

Color GUITexture::get_color()
{
    // The engine writes the colour through the pointer, so the local holds nothing usable until
    // the call returns.
    ColorRGBA color;
    KELTO_ICALL(void (*)(System::Object*, ColorRGBA*), "KeltoEngine.GUITexture::INTERNAL_get_color(KeltoEngine.Color&)")(
        this, &color);
    return Color(color.r, color.g, color.b, color.a);
}

void GUITexture::set_color(Color value)
{
    // The address of the parameter goes to the engine, so the script struct must keep the layout
    // of ColorRGBA. get_color goes the other way field by field and does not depend on that.
    KELTO_ICALL(void (*)(System::Object*, const ColorRGBA*),
                "KeltoEngine.GUITexture::INTERNAL_set_color(KeltoEngine.Color&)")(this, AsEngine<ColorRGBA>(&value));
}

Ref<Texture> GUITexture::get_texture()
{
    return EngineResult<Texture>(KELTO_ICALL(ObjectGetter, "KeltoEngine.GUITexture::get_texture()")(this));
}

void GUITexture::set_texture(Ref<Texture> value)
{
    KELTO_ICALL(GUIObjectSetter, "KeltoEngine.GUITexture::set_texture(KeltoEngine.Texture)")(this, value.Get());
}

Rect GUITexture::get_pixelInset()
{
    Rectf inset;
    KELTO_ICALL(void (*)(System::Object*, Rectf*), "KeltoEngine.GUITexture::INTERNAL_get_pixelInset(KeltoEngine.Rect&)")(
        this, &inset);
    return std::bit_cast<Rect>(inset);
}

void GUITexture::set_pixelInset(Rect value)
{
    KELTO_ICALL(void (*)(System::Object*, const Rectf*),
                "KeltoEngine.GUITexture::INTERNAL_set_pixelInset(KeltoEngine.Rect&)")(this, AsEngine<Rectf>(&value));
}

Ref<System::String> GUIText::get_text()
{
    return Ref<System::String>(
        KELTO_ICALL(System::String * (*)(System::Object*), "KeltoEngine.GUIText::get_text()")(this));
}

void GUIText::set_text(Ref<System::String> value)
{
    KELTO_ICALL(void (*)(System::Object*, System::String*), "KeltoEngine.GUIText::set_text(System.String)")(
        this, value.Get());
}

Ref<Material> GUIText::get_material()
{
    // The first read can make a copy of the material and attach it to the text, so this getter may
    // change the engine object; later reads return that copy until set_material replaces it.
    return EngineResult<Material>(KELTO_ICALL(ObjectGetter, "KeltoEngine.GUIText::get_material()")(this));
}

void GUIText::set_material(Ref<Material> value)
{
    // Null is passed on and drops the text's own material, after which get_material picks a source
    // afresh.
    KELTO_ICALL(GUIObjectSetter, "KeltoEngine.GUIText::set_material(KeltoEngine.Material)")(this, value.Get());
}

Vector2 GUIText::get_pixelOffset()
{
    Vector2f offset;
    KELTO_ICALL(void (*)(System::Object*, Vector2f*), "KeltoEngine.GUIText::Internal_GetPixelOffset(KeltoEngine.Vector2&)")(
        this, &offset);
    // Copied field by field, so this direction does not rely on the two vector types sharing a
    // layout; set_pixelOffset does.
    return Vector2(offset.x, offset.y);
}

void GUIText::set_pixelOffset(Vector2 value)
{
    KELTO_ICALL(void (*)(System::Object*, const Vector2f*),
                "KeltoEngine.GUIText::INTERNAL_CALL_Internal_SetPixelOffset(KeltoEngine.GUIText,KeltoEngine.Vector2&)")(
        this, AsEngine<Vector2f>(&value));
}

Ref<Font> GUIText::get_font()
{
    return EngineResult<Font>(KELTO_ICALL(ObjectGetter, "KeltoEngine.GUIText::get_font()")(this));
}

void GUIText::set_font(Ref<Font> value)
{
    KELTO_ICALL(GUIObjectSetter, "KeltoEngine.GUIText::set_font(KeltoEngine.Font)")(this, value.Get());
}

int32_t GUIText::get_fontSize() { return KELTO_ICALL(IntGetter, "KeltoEngine.GUIText::get_fontSize()")(this); }

void GUIText::set_fontSize(int32_t value)
{
    // The value goes on without a range check here, so a negative size reaches the engine as it
    // is.
    KELTO_ICALL(GUIIntSetter, "KeltoEngine.GUIText::set_fontSize(System.Int32)")(this, value);
}

Ref<GUIElement> GUILayer::HitTest(Vector3 screenPosition)
{
    // The engine returns an untyped object, which EngineResult turns into a GUIElement reference;
    // a miss comes back as null.
    return EngineResult<GUIElement>(
        KELTO_ICALL(System::Object * (*)(System::Object*, const Vector3f*),
                    "KeltoEngine.GUILayer::INTERNAL_CALL_HitTest(KeltoEngine.GUILayer,KeltoEngine.Vector3&)")(
            this, AsEngine<Vector3f>(&screenPosition)));
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::GUIElement, "KeltoEngine", "KeltoEngine", "GUIElement") {}
KELTO_REGISTER_CLASS(KeltoEngine::GUITexture, "KeltoEngine", "KeltoEngine", "GUITexture") {}
KELTO_REGISTER_CLASS(KeltoEngine::GUIText, "KeltoEngine", "KeltoEngine", "GUIText") {}
KELTO_REGISTER_CLASS(KeltoEngine::GUILayer, "KeltoEngine", "KeltoEngine", "GUILayer") {}
