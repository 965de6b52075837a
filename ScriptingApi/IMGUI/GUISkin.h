#pragma once
// KeltoEngine.GUISkin: the look of the immediate-mode GUI as one asset - a
// font, twenty built-in control styles, any number of custom styles found by
// name and the text-editing settings. Controls read their default style from
// the properties; names are looked up case-insensitively in a table rebuilt
// by every setter (Apply). Making a skin current makes its font the default
// font of all styles. GUISkinSettings travels with the skin; nothing here
// reads it.
//
// Built-in style names are lower case and distinct ignoring case; a
// scrollbar's name plus kScrollbarThumbSuffix and its two button suffixes
// names the built-in thumb and buttons ("horizontalscrollbar" +
// "leftbutton").
//
// Thread: main thread only; the statics have no lock.

#include "ScriptingApi/Core/ScriptableObject.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/Math/Color.h"

#include "Platform/Aotrun/System/Collections/Generic/Dictionary.h"
#include "Platform/Aotrun/System/Delegate.h"

namespace KeltoEngine
{
class Font;

class GUISkinSettings : public System::Object
{
    KELTO_MANAGED_CLASS(GUISkinSettings, System::Object)

    KELTO_FIELD(public, bool, selectWordOnDoubleClick);
    KELTO_FIELD(public, bool, selectLineOnTripleClick);
    KELTO_FIELD(public, Color, caretColor);
    KELTO_FIELD(public, float, caretBlinkRate);
    KELTO_FIELD(public, Color, selectionColor);

    void ctor();
};

// GUISkin.SkinChangedHandler: called by MakeCurrent when installed.
class SkinChangedHandler final : public Aotrun::DelegateImpl<SkinChangedHandler, void()>
{
    KELTO_MANAGED_CLASS(SkinChangedHandler, System::MulticastDelegate)
};

// Upper-cased names (ordinal, case ignored) to styles.
using GUIStyleTable = System::Collections::Generic::Dictionary<System::String, GUIStyle>;

inline constexpr char kScrollbarThumbSuffix[] = "thumb";
inline constexpr char kScrollbarLeftButtonSuffix[] = "leftbutton";
inline constexpr char kScrollbarRightButtonSuffix[] = "rightbutton";
inline constexpr char kScrollbarUpButtonSuffix[] = "upbutton";
inline constexpr char kScrollbarDownButtonSuffix[] = "downbutton";

class GUISkin : public ScriptableObject
{
    KELTO_MANAGED_CLASS(GUISkin, ScriptableObject)

    KELTO_FIELD(private, Aotrun::Ref<Font>, m_Font, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_box, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_button, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_toggle, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_label, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_textField, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_textArea, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_window, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_horizontalSlider, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_horizontalSliderThumb, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_verticalSlider, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_verticalSliderThumb, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_horizontalScrollbar, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_horizontalScrollbarThumb, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_horizontalScrollbarLeftButton, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_horizontalScrollbarRightButton, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_verticalScrollbar, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_verticalScrollbarThumb, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_verticalScrollbarUpButton, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_verticalScrollbarDownButton, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_ScrollView, SerializeField);
    KELTO_FIELD(internal, Aotrun::Ref<Aotrun::Array<GUIStyle>>, m_CustomStyles, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUISkinSettings>, m_Settings, SerializeField);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyleTable>, m_Styles, NonSerialized);

public:
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, Aotrun::Ref<GUIStyle>, ms_Error);
        KELTO_FIELD(internal, Aotrun::Ref<SkinChangedHandler>, m_SkinChanged);
        KELTO_FIELD(internal, Aotrun::Ref<GUISkin>, current);
    };
    KELTO_STATICS(StaticFields)

    // Settings defaults, one null custom style, no table yet.
    void ctor();

    KELTO_METHOD(public, Aotrun::Ref<Font>, get_font, ());
    // Also the default font of styles when this skin is current; then Apply.
    KELTO_METHOD(public, void, set_font, (Aotrun::Ref<Font> value));
    // Each style setter stores the style, then Apply.
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_box, ());
    KELTO_METHOD(public, void, set_box, (Aotrun::Ref<GUIStyle> value));
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_button, ());
    KELTO_METHOD(public, void, set_button, (Aotrun::Ref<GUIStyle> value));
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_toggle, ());
    KELTO_METHOD(public, void, set_toggle, (Aotrun::Ref<GUIStyle> value));
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_label, ());
    KELTO_METHOD(public, void, set_label, (Aotrun::Ref<GUIStyle> value));
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_textField, ());
    KELTO_METHOD(public, void, set_textField, (Aotrun::Ref<GUIStyle> value));
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_textArea, ());
    KELTO_METHOD(public, void, set_textArea, (Aotrun::Ref<GUIStyle> value));
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_window, ());
    KELTO_METHOD(public, void, set_window, (Aotrun::Ref<GUIStyle> value));
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_horizontalSlider, ());
    KELTO_METHOD(public, void, set_horizontalSlider, (Aotrun::Ref<GUIStyle> value));
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_horizontalSliderThumb, ());
    KELTO_METHOD(public, void, set_horizontalSliderThumb, (Aotrun::Ref<GUIStyle> value));
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_verticalSlider, ());
    KELTO_METHOD(public, void, set_verticalSlider, (Aotrun::Ref<GUIStyle> value));
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_verticalSliderThumb, ());
    KELTO_METHOD(public, void, set_verticalSliderThumb, (Aotrun::Ref<GUIStyle> value));
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_horizontalScrollbar, ());
    KELTO_METHOD(public, void, set_horizontalScrollbar, (Aotrun::Ref<GUIStyle> value));
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_horizontalScrollbarThumb, ());
    KELTO_METHOD(public, void, set_horizontalScrollbarThumb, (Aotrun::Ref<GUIStyle> value));
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_horizontalScrollbarLeftButton, ());
    KELTO_METHOD(public, void, set_horizontalScrollbarLeftButton, (Aotrun::Ref<GUIStyle> value));
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_horizontalScrollbarRightButton, ());
    KELTO_METHOD(public, void, set_horizontalScrollbarRightButton, (Aotrun::Ref<GUIStyle> value));
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_verticalScrollbar, ());
    KELTO_METHOD(public, void, set_verticalScrollbar, (Aotrun::Ref<GUIStyle> value));
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_verticalScrollbarThumb, ());
    KELTO_METHOD(public, void, set_verticalScrollbarThumb, (Aotrun::Ref<GUIStyle> value));
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_verticalScrollbarUpButton, ());
    KELTO_METHOD(public, void, set_verticalScrollbarUpButton, (Aotrun::Ref<GUIStyle> value));
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_verticalScrollbarDownButton, ());
    KELTO_METHOD(public, void, set_verticalScrollbarDownButton, (Aotrun::Ref<GUIStyle> value));
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_scrollView, ());
    KELTO_METHOD(public, void, set_scrollView, (Aotrun::Ref<GUIStyle> value));
    KELTO_METHOD(public, Aotrun::Ref<Aotrun::Array<GUIStyle>>, get_customStyles, ());
    KELTO_METHOD(public, void, set_customStyles, (Aotrun::Ref<Aotrun::Array<GUIStyle>> value));
    KELTO_METHOD(public, Aotrun::Ref<GUISkinSettings>, get_settings, ());

    // The fallback of missing names: red text, stretching vertically once a
    // skin has built its table; made on first request.
    KELTO_METHOD(internal_static, Aotrun::Ref<GUIStyle>, get_error, ());

    // Logs when customStyles is null, then rebuilds the table.
    KELTO_METHOD(internal, void, Apply, ());
    KELTO_METHOD(internal, void, BuildStyleCache, ());
    // The style of that name (case ignored); the error style, with a
    // warning naming the style, the skin and the current event's type, when
    // none has it. A null name raises ArgumentNullException.
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, GetStyle, (Aotrun::Ref<System::String> styleName));
    // The style of that name, or null; null with an error on a destroyed skin.
    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, FindStyle, (Aotrun::Ref<System::String> styleName));
    KELTO_METHOD(internal, void, MakeCurrent, ());
    // The table's styles in the order they were entered (a copy).
    KELTO_METHOD(public, Aotrun::Ref<Aotrun::Array<GUIStyle>>, GetStylesInTableOrder, ());

    // Apply, then every table style re-reads its font and backgrounds.
    void OnEnable();

private:
    // The twenty built-in style fields in the cache's order, with their names.
    static constexpr int32_t kBuiltinStyleCount = 20;
    Aotrun::Ref<GUIStyle>* BuiltinStyleField(int32_t index);

public:
    static const char* BuiltinStyleName(int32_t index);
    static int32_t BuiltinStyleCount() { return kBuiltinStyleCount; }
};
} // namespace KeltoEngine
