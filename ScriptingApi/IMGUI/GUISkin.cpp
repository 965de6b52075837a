/*
 * Finds GUI styles by name through a table built from a skin's built-in fields and its custom
 * array. The setters and OnEnable go through Apply into BuildStyleCache, which fills empty
 * built-in fields, names them and enters the styles under upper-cased keys. FindStyle and
 * GetStylesInTableOrder build the table on demand when there is none, and GetStyle falls back to
 * an error style for names that miss. That error style, the current skin and the change handler
 * are statics shared by all skins.
 */
#include "ScriptingApi/IMGUI/GUISkin.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/GUIStyleState.h"
#include "ScriptingApi/Text/Font.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
// Lower case, distinct ignoring case, in the cache's order: box, button,
// toggle, label, window, textField, textArea, then the sliders, scrollbars
// and the scroll view in declaration order.
constexpr const char* kBuiltinNames[] = {
    "box",
    "button",
    "toggle",
    "label",
    "window",
    "textfield",
    "textarea",
    "horizontalslider",
    "horizontalsliderthumb",
    "verticalslider",
    "verticalsliderthumb",
    "horizontalscrollbar",
    "horizontalscrollbarthumb",
    "horizontalscrollbarleftbutton",
    "horizontalscrollbarrightbutton",
    "verticalscrollbar",
    "verticalscrollbarthumb",
    "verticalscrollbarupbutton",
    "verticalscrollbardownbutton",
    "scrollview",
};

// The table compares ordinally ignoring case: keys are stored upper-cased.
Ref<System::String> TableKey(Ref<System::String> name) { return name->ToUpperInvariant(); }
} // namespace

void GUISkinSettings::ctor()
{
    selectWordOnDoubleClick = true;
    selectLineOnTripleClick = true;
    caretColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    caretBlinkRate = -1.0f;
    selectionColor = Color(0.5f, 0.5f, 1.0f, 1.0f);
}

// The array's single element starts null, which BuildStyleCache skips. Having an array at all
// keeps Apply from logging, and m_Styles stays null so that the first lookup builds the table.
void GUISkin::ctor()
{
    m_Settings = New<GUISkinSettings>();
    m_CustomStyles = Array<GUIStyle>::New(1);
}

const char* GUISkin::BuiltinStyleName(int32_t index) { return kBuiltinNames[index]; }

// Returns the field's address so that BuildStyleCache can fill an empty one in place. The order
// must match kBuiltinNames, since the two are paired by index: 4 is window in both, although the
// class declares m_window after m_textArea.
Ref<GUIStyle>* GUISkin::BuiltinStyleField(int32_t index)
{
    Ref<GUIStyle>* const fields[kBuiltinStyleCount] = {
        &m_box,
        &m_button,
        &m_toggle,
        &m_label,
        &m_window,
        &m_textField,
        &m_textArea,
        &m_horizontalSlider,
        &m_horizontalSliderThumb,
        &m_verticalSlider,
        &m_verticalSliderThumb,
        &m_horizontalScrollbar,
        &m_horizontalScrollbarThumb,
        &m_horizontalScrollbarLeftButton,
        &m_horizontalScrollbarRightButton,
        &m_verticalScrollbar,
        &m_verticalScrollbarThumb,
        &m_verticalScrollbarUpButton,
        &m_verticalScrollbarDownButton,
        &m_ScrollView,
    };
    return fields[index];
}

Ref<Font> GUISkin::get_font() { return m_Font; }

void GUISkin::set_font(Ref<Font> value)
{
    m_Font = value;
    // Any other skin just keeps its font until MakeCurrent installs it as the default.
    if (Ref<GUISkin>(Statics().current) == Ref<GUISkin>(this))
        GUIStyle::SetDefaultFont(m_Font);
    Apply();
}

// Assigning null does not leave the field empty: Apply runs BuildStyleCache, which puts a new
// GUIStyle there. Each assignment rebuilds the whole table and renames the assigned style.
#define KELTO_GUISKIN_STYLE_ACCESSORS(name, field)                                                                     \
    Ref<GUIStyle> GUISkin::get_##name() { return field; }                                                              \
    void GUISkin::set_##name(Ref<GUIStyle> value)                                                                      \
    {                                                                                                                  \
        field = value;                                                                                                 \
        Apply();                                                                                                       \
    }
KELTO_GUISKIN_STYLE_ACCESSORS(box, m_box)
KELTO_GUISKIN_STYLE_ACCESSORS(button, m_button)
KELTO_GUISKIN_STYLE_ACCESSORS(toggle, m_toggle)
KELTO_GUISKIN_STYLE_ACCESSORS(label, m_label)
KELTO_GUISKIN_STYLE_ACCESSORS(textField, m_textField)
KELTO_GUISKIN_STYLE_ACCESSORS(textArea, m_textArea)
KELTO_GUISKIN_STYLE_ACCESSORS(window, m_window)
KELTO_GUISKIN_STYLE_ACCESSORS(horizontalSlider, m_horizontalSlider)
KELTO_GUISKIN_STYLE_ACCESSORS(horizontalSliderThumb, m_horizontalSliderThumb)
KELTO_GUISKIN_STYLE_ACCESSORS(verticalSlider, m_verticalSlider)
KELTO_GUISKIN_STYLE_ACCESSORS(verticalSliderThumb, m_verticalSliderThumb)
KELTO_GUISKIN_STYLE_ACCESSORS(horizontalScrollbar, m_horizontalScrollbar)
KELTO_GUISKIN_STYLE_ACCESSORS(horizontalScrollbarThumb, m_horizontalScrollbarThumb)
KELTO_GUISKIN_STYLE_ACCESSORS(horizontalScrollbarLeftButton, m_horizontalScrollbarLeftButton)
KELTO_GUISKIN_STYLE_ACCESSORS(horizontalScrollbarRightButton, m_horizontalScrollbarRightButton)
KELTO_GUISKIN_STYLE_ACCESSORS(verticalScrollbar, m_verticalScrollbar)
KELTO_GUISKIN_STYLE_ACCESSORS(verticalScrollbarThumb, m_verticalScrollbarThumb)
KELTO_GUISKIN_STYLE_ACCESSORS(verticalScrollbarUpButton, m_verticalScrollbarUpButton)
KELTO_GUISKIN_STYLE_ACCESSORS(verticalScrollbarDownButton, m_verticalScrollbarDownButton)
KELTO_GUISKIN_STYLE_ACCESSORS(scrollView, m_ScrollView)
#undef KELTO_GUISKIN_STYLE_ACCESSORS

Ref<Array<GUIStyle>> GUISkin::get_customStyles() { return m_CustomStyles; }

// Replacing an element inside the array got from get_customStyles does not touch the table;
// lookups see it only after a rebuild.
void GUISkin::set_customStyles(Ref<Array<GUIStyle>> value)
{
    m_CustomStyles = value;
    Apply();
}

Ref<GUISkinSettings> GUISkin::get_settings() { return m_Settings; }

Ref<GUIStyle> GUISkin::get_error()
{
    Ref<GUIStyle>& error = Statics().ms_Error;
    if (!error)
        error = New<GUIStyle>();
    return error;
}

void GUISkin::Apply()
{
    if (!m_CustomStyles)
        Debug::Log("The GUI skin has no custom styles array (customStyles is null); only built-in styles are found"_s);
    BuildStyleCache();
}

void GUISkin::BuildStyleCache()
{
    // Empty fields are filled first, because the second loop dereferences every one.
    for (int32_t i = 0; i < kBuiltinStyleCount; ++i)
    {
        Ref<GUIStyle>& field = *BuiltinStyleField(i);
        if (!field)
            field = New<GUIStyle>();
    }
    // A fresh table drops the keys of styles replaced or renamed since the last build.
    m_Styles = New<GUIStyleTable>();
    for (int32_t i = 0; i < kBuiltinStyleCount; ++i)
    {
        Ref<GUIStyle> style = *BuiltinStyleField(i);
        Ref<System::String> name = System::String::New(kBuiltinNames[i]);
        m_Styles->set_Item(TableKey(name).Get(), style.Get());
        // The style object itself is renamed, so one object assigned to both box and button is
        // found under both keys but ends up named button, the later of the two.
        style->set_name(name);
    }
    if (m_CustomStyles)
    {
        // Custom styles go in after the built-in ones and replace equal keys: one named Button
        // takes over BUTTON, so FindStyle returns it while get_button still returns the built-in
        // field.
        for (int32_t i = 0; i < m_CustomStyles->Length(); ++i)
        {
            Ref<GUIStyle> style = (*m_CustomStyles)[i];
            if (style)
                m_Styles->set_Item(TableKey(style->get_name()).Get(), style.Get());
        }
    }
    // Set again on every build, on the one object that all skins hand out for missing names.
    Ref<GUIStyle> error = get_error();
    error->set_stretchHeight(true);
    error->get_normal()->set_textColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
}

Ref<GUIStyle> GUISkin::FindStyle(Ref<System::String> styleName)
{
    // The truth test of a Ref also reports a destroyed object, which a raw this pointer would not.
    if (!Ref<GUISkin>(this))
    {
        Debug::LogError("FindStyle was called on a GUI skin that has been destroyed"_s);
        return nullptr;
    }
    if (!m_Styles)
        BuildStyleCache();
    Ref<GUIStyle> style;
    m_Styles->TryGetValue(TableKey(styleName).Get(), style);
    return style;
}

Ref<GUIStyle> GUISkin::GetStyle(Ref<System::String> styleName)
{
    if (Ref<GUIStyle> style = FindStyle(styleName))
        return style;
    Ref<Event> current = Event::get_current();
    Ref<System::String> typeName = BoxValue(static_cast<EventType>(current->get_type()))->ToString();
    Debug::LogWarning("Unable to find style '"_s + styleName + "' in skin '"_s + get_name() + "' "_s + typeName);
    return get_error();
}

// The static and the default font are set before the handler runs, so it already sees the new
// skin. Making the same skin current again invokes the handler again.
void GUISkin::MakeCurrent()
{
    Statics().current = this;
    GUIStyle::SetDefaultFont(m_Font);
    if (Ref<SkinChangedHandler> handler = Statics().m_SkinChanged)
        handler->Invoke();
}

Ref<Array<GUIStyle>> GUISkin::GetStylesInTableOrder()
{
    if (!m_Styles)
        BuildStyleCache();
    // One slot per key, so an object entered under two names appears twice.
    Ref<Array<GUIStyle>> styles = Array<GUIStyle>::New(m_Styles->Count());
    int32_t index = 0;
    for (auto entry : *m_Styles)
        (*styles)[index++] = entry.value;
    return styles;
}

void GUISkin::OnEnable()
{
    // Must come first, so that the walk below meets a table holding the present fields and custom
    // styles.
    Apply();
    for (Ref<GUIStyle> style : *GetStylesInTableOrder())
        style->RefreshObjectReferences();
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::GUISkinSettings, "KeltoEngine", "KeltoEngine", "GUISkinSettings") { c.Serializable(); }
KELTO_REGISTER_CLASS(KeltoEngine::SkinChangedHandler, "KeltoEngine", "KeltoEngine", "SkinChangedHandler") {}
KELTO_REGISTER_CLASS(KeltoEngine::GUISkin, "KeltoEngine", "KeltoEngine", "GUISkin") {}
