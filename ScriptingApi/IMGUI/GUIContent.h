#pragma once
// KeltoEngine.GUIContent: what a control shows - a text, an image and a
// tooltip. The three fields come first and in this order: the native draw
// and measure calls read them directly. `none` stands for "nothing to show";
// the two temporaries are refilled by Temp instead of allocating a content
// per control and are emptied at the end of every GUI pass, so a caller uses
// a temporary within one call and never keeps it.
//
// Thread: main thread only (GUI passes); the statics have no lock.

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class Texture;

class GUIContent : public System::Object
{
    KELTO_MANAGED_CLASS(GUIContent, System::Object)

    KELTO_FIELD(private, Aotrun::Ref<System::String>, m_Text);
    KELTO_FIELD(private, Aotrun::Ref<Texture>, m_Image);
    KELTO_FIELD(private, Aotrun::Ref<System::String>, m_Tooltip);

public:
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Aotrun::Ref<GUIContent>, none);
        KELTO_FIELD(internal, Aotrun::Ref<GUIContent>, s_Text);
        KELTO_FIELD(internal, Aotrun::Ref<GUIContent>, s_Image);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

    // Text and tooltip "", no image.
    void ctor();
    // A null text stays null.
    KELTO_CTOR(public, (Aotrun::Ref<System::String> text));
    KELTO_CTOR(public, (Aotrun::Ref<System::String> text, Aotrun::Ref<Texture> image));
    // Shares src's text, image and tooltip objects; a null src raises
    // NullReferenceException.
    KELTO_CTOR(public, (Aotrun::Ref<GUIContent> src));

    KELTO_METHOD(public, Aotrun::Ref<System::String>, get_text, ());
    KELTO_METHOD(public, void, set_text, (Aotrun::Ref<System::String> value));
    KELTO_METHOD(public, Aotrun::Ref<Texture>, get_image, ());
    KELTO_METHOD(public, void, set_image, (Aotrun::Ref<Texture> value));
    KELTO_METHOD(public, Aotrun::Ref<System::String>, get_tooltip, ());
    KELTO_METHOD(public, void, set_tooltip, (Aotrun::Ref<System::String> value));

    // The text temporary with its text set to text (image and tooltip kept).
    KELTO_METHOD(internal_static, Aotrun::Ref<GUIContent>, Temp, (Aotrun::Ref<System::String> text));
    // The image temporary with its image set to image.
    KELTO_METHOD(internal_static, Aotrun::Ref<GUIContent>, Temp, (Aotrun::Ref<Texture> image));
    // A new content per text (a null array raises NullReferenceException).
    KELTO_METHOD(internal_static, Aotrun::Ref<Aotrun::ArrayOf<Aotrun::Ref<GUIContent>>>, Temp,
                 (Aotrun::Ref<Aotrun::Array<System::String>> texts));
    // Empties the temporaries (text and image null); the end of a GUI pass.
    KELTO_METHOD(internal_static, void, ClearStaticCache, ());
};
} // namespace KeltoEngine
