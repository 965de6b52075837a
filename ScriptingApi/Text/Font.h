#pragma once
// KeltoEngine.Font: a font asset. A dynamic font renders glyphs on demand into
// a texture the engine rebuilds when it runs out of room; the engine then
// calls InvokeTextureRebuilt_Internal by name, which runs the handlers of the
// static textureRebuilt event (earlier-added first), so texts using the font
// lay themselves out again.
//
// Thread: main thread only.

#include "ScriptingApi/Core/Object.h"

#include "Platform/Aotrun/System/Action.h"

namespace KeltoEngine
{
using Aotrun::Ref;

class Material;

class Font : public Object
{
    KELTO_MANAGED_CLASS(Font, Object)

    // The combined handler is cast back to Action<Font> (InvalidCastException
    // when it is not one).
    KELTO_METHOD(public_static, void, add_textureRebuilt, (Ref<System::Action<Ref<Font>>> handler));
    KELTO_METHOD(public_static, void, remove_textureRebuilt, (Ref<System::Action<Ref<Font>>> handler));
    // Called by the engine; nothing without handlers.
    KELTO_METHOD(private_static, void, InvokeTextureRebuilt_Internal, (Ref<Font> font));
    // The material that draws the glyph texture (null when none).
    KELTO_METHOD(public, Ref<Material>, get_material, ());
    // Whether the font has a glyph for the UTF-16 code unit.
    KELTO_METHOD(public, bool, HasCharacter, (char16_t c));
    KELTO_METHOD(public, bool, get_dynamic, ());
    // The font's own size.
    KELTO_METHOD(public, int32_t, get_fontSize, ());

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, Ref<System::Action<Ref<Font>>>, textureRebuilt);
    };
    KELTO_STATICS(StaticFields)
};
} // namespace KeltoEngine
