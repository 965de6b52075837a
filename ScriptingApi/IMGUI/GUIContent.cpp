/*
 * Holds a control's text, image and tooltip, and lends out two shared contents so that a string or
 * texture can be shown without an allocation. The class constructor creates both, the single-value
 * Temp overloads refill and return them, and ClearStaticCache empties them. Callers share these
 * objects, so a refill also changes what an earlier caller still holds.
 */
#include "ScriptingApi/IMGUI/GUIContent.h"

#include "ScriptingApi/Rendering/Texture.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
using namespace Aotrun;

void GUIContent::cctor()
{
    StaticFields& statics = Statics();
    statics.none = New<GUIContent>(""_s);
    statics.s_Text = New<GUIContent>();
    statics.s_Image = New<GUIContent>();
}

void GUIContent::ctor()
{
    m_Text = ""_s;
    m_Tooltip = ""_s;
}

void GUIContent::ctor(Ref<System::String> text) { m_Text = text; }

void GUIContent::ctor(Ref<System::String> text, Ref<Texture> image)
{
    m_Text = text;
    m_Image = image;
}

void GUIContent::ctor(Ref<GUIContent> src)
{
    // Only references are copied, so setting src's text later leaves this content as it was.
    m_Text = src->m_Text;
    m_Image = src->m_Image;
    m_Tooltip = src->m_Tooltip;
}

Ref<System::String> GUIContent::get_text() { return m_Text; }
void GUIContent::set_text(Ref<System::String> value) { m_Text = value; }
Ref<Texture> GUIContent::get_image() { return m_Image; }
void GUIContent::set_image(Ref<Texture> value) { m_Image = value; }
Ref<System::String> GUIContent::get_tooltip() { return m_Tooltip; }
void GUIContent::set_tooltip(Ref<System::String> value) { m_Tooltip = value; }

Ref<GUIContent> GUIContent::Temp(Ref<System::String> text)
{
    // After Temp("A") and then Temp("B"), both results are one object reading "B".
    Ref<GUIContent> content = Statics().s_Text;
    content->m_Text = text;
    return content;
}

Ref<GUIContent> GUIContent::Temp(Ref<Texture> image)
{
    Ref<GUIContent> content = Statics().s_Image;
    content->m_Image = image;
    return content;
}

Ref<ArrayOf<Ref<GUIContent>>> GUIContent::Temp(Ref<Array<System::String>> texts)
{
    // The contents are needed side by side, so the shared one cannot serve. An empty array gives
    // an empty result.
    const int32_t count = texts->Length();
    Ref<Array<GUIContent>> contents = Array<GUIContent>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*contents)[i] = New<GUIContent>(Ref<System::String>((*texts)[i]));
    return contents;
}

void GUIContent::ClearStaticCache()
{
    StaticFields& statics = Statics();
    // Clearing also stops the cache from keeping the last string and texture alive.
    statics.s_Text->m_Text = nullptr;
    statics.s_Image->m_Image = nullptr;
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::GUIContent, "KeltoEngine", "KeltoEngine", "GUIContent") { c.Serializable(); }
