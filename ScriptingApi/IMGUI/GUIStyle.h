#pragma once
// KeltoEngine.GUIStyle: the managed handle of a native GUI style - a
// background and text colour for each of eight states, border, margin,
// padding and overflow offsets, font, alignment, wrapping, image placement,
// fixed sizes and stretching. The style owns its native record from its
// constructor to its finalizer; the views of its states and offsets (made
// once per part, on first access) point into that record and hold the style,
// so the record outlives every view. Properties forward to internal calls
// that raise NullReferenceException "GetRef" when the record is missing;
// drawing and measuring are native.
//
// Thread: main thread only (GUI passes and engine code on the main thread).

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Text/TextRecords.h"

#include <cstdint>

namespace KeltoEngine
{
class Font;
class GUIContent;
class GUIStyleState;
class RectOffset;

KELTO_ENUM(ImagePosition, int32_t, ImageLeft = 0, ImageAbove = 1, ImageOnly = 2, TextOnly = 3)

// What the explicit-flag draw hands to native code, in this order.
struct Internal_DrawArguments
{
    KELTO_VALUE_STRUCT(Internal_DrawArguments)
    KELTO_FIELD(public, void*, target);
    KELTO_FIELD(public, Rect, position);
    KELTO_FIELD(public, int32_t, isHover);
    KELTO_FIELD(public, int32_t, isActive);
    KELTO_FIELD(public, int32_t, on);
    KELTO_FIELD(public, int32_t, hasKeyboardFocus);
};

class GUIStyle : public System::Object
{
    KELTO_MANAGED_CLASS(GUIStyle, System::Object)

    KELTO_FIELD(private, void*, m_NativePtr);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyleState>, m_Normal);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyleState>, m_Hover);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyleState>, m_Active);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyleState>, m_Focused);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyleState>, m_OnNormal);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyleState>, m_OnHover);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyleState>, m_OnActive);
    KELTO_FIELD(private, Aotrun::Ref<GUIStyleState>, m_OnFocused);
    KELTO_FIELD(private, Aotrun::Ref<RectOffset>, m_Border);
    KELTO_FIELD(private, Aotrun::Ref<RectOffset>, m_Padding);
    KELTO_FIELD(private, Aotrun::Ref<RectOffset>, m_Margin);
    KELTO_FIELD(private, Aotrun::Ref<Font>, m_FontRef);

public:
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, Aotrun::Ref<GUIStyle>, s_None);
    };
    KELTO_STATICS(StaticFields)

    KELTO_PARAMETERLESS_CONSTRUCTOR();
    // A new record with the native defaults (stretches in width only).
    void ctor();
    // A new record copied from other's, name included; the views start
    // empty. A null other (or one without record) raises "GetRef".
    KELTO_CTOR(public, (Aotrun::Ref<GUIStyle> other));

    // The shared empty style, made on first use and never released.
    KELTO_METHOD(public_static, Aotrun::Ref<GUIStyle>, get_none, ());

    KELTO_METHOD(public, Aotrun::Ref<System::String>, get_name, ());
    KELTO_METHOD(public, void, set_name, (Aotrun::Ref<System::String> value));
    KELTO_METHOD(public, Aotrun::Ref<GUIStyleState>, get_normal, ());
    KELTO_METHOD(public, Aotrun::Ref<GUIStyleState>, get_hover, ());
    KELTO_METHOD(public, Aotrun::Ref<GUIStyleState>, get_active, ());
    KELTO_METHOD(public, Aotrun::Ref<GUIStyleState>, get_focused, ());
    KELTO_METHOD(public, Aotrun::Ref<GUIStyleState>, get_onNormal, ());
    KELTO_METHOD(public, Aotrun::Ref<GUIStyleState>, get_onHover, ());
    KELTO_METHOD(public, Aotrun::Ref<GUIStyleState>, get_onActive, ());
    KELTO_METHOD(public, Aotrun::Ref<GUIStyleState>, get_onFocused, ());
    KELTO_METHOD(public, Aotrun::Ref<RectOffset>, get_border, ());
    KELTO_METHOD(public, Aotrun::Ref<RectOffset>, get_margin, ());
    // Copies value's four numbers into the style's margin (value is not
    // kept); a null value raises NullReferenceException.
    KELTO_METHOD(public, void, set_margin, (Aotrun::Ref<RectOffset> value));
    KELTO_METHOD(public, Aotrun::Ref<RectOffset>, get_padding, ());
    KELTO_METHOD(public, ImagePosition, get_imagePosition, ());
    KELTO_METHOD(public, void, set_imagePosition, (ImagePosition value));
    KELTO_METHOD(public, void, set_alignment, (TextAnchor value));
    KELTO_METHOD(public, bool, get_wordWrap, ());
    KELTO_METHOD(public, void, set_wordWrap, (bool value));
    KELTO_METHOD(public, void, set_contentOffset, (Vector2 value));
    KELTO_METHOD(public, float, get_fixedWidth, ());
    KELTO_METHOD(public, float, get_fixedHeight, ());
    KELTO_METHOD(public, void, set_fixedHeight, (float value));
    KELTO_METHOD(public, bool, get_stretchWidth, ());
    KELTO_METHOD(public, void, set_stretchWidth, (bool value));
    KELTO_METHOD(public, bool, get_stretchHeight, ());
    KELTO_METHOD(public, void, set_stretchHeight, (bool value));
    KELTO_METHOD(public, void, set_fontSize, (int32_t value));
    KELTO_METHOD(public, void, set_fontStyle, (FontStyle value));
    // The native line height of the style's font, rounded half away from 0.
    KELTO_METHOD(public, float, get_lineHeight, ());

    // The font of styles without their own (null: the built-in one).
    KELTO_METHOD(internal_static, void, SetDefaultFont, (Aotrun::Ref<Font> font));
    // Re-reads the style's font and its eight states' backgrounds.
    KELTO_METHOD(internal, void, RefreshObjectReferences, ());

    // Draws with explicit flags: `none` content, or content.
    KELTO_METHOD(public, void, Draw, (Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus));
    KELTO_METHOD(public, void, Draw,
                 (Rect position, Aotrun::Ref<GUIContent> content, bool isHover, bool isActive, bool on,
                  bool hasKeyboardFocus));
    // Draws for a control: native code derives the flags from the GUI state.
    // A null content logs an error and draws nothing.
    KELTO_METHOD(public, void, Draw, (Rect position, Aotrun::Ref<GUIContent> content, int32_t controlID));
    KELTO_METHOD(public, void, Draw, (Rect position, Aotrun::Ref<GUIContent> content, int32_t controlID, bool on));

    KELTO_METHOD(public, Vector2, CalcSize, (Aotrun::Ref<GUIContent> content));
    KELTO_METHOD(public, float, CalcHeight, (Aotrun::Ref<GUIContent> content, float width));
    // C#'s out parameters.
    void CalcMinMaxWidth(Aotrun::Ref<GUIContent> content, float& minWidth, float& maxWidth);
    KELTO_METHOD(public, Vector2, GetCursorPixelPosition,
                 (Rect position, Aotrun::Ref<GUIContent> content, int32_t cursorStringIndex));
    // fixedHeight 0, word wrap on and an image position other than ImageOnly.
    KELTO_METHOD(public, bool, HeightDependsOnWidth, ());

    // The current skin's style of that name; without a current skin an
    // error is logged and the skin's error style answers. Never null.
    KELTO_METHOD(public_static, Aotrun::Ref<GUIStyle>, FromName, (Aotrun::Ref<System::String> name));
    KELTO_METHOD(public_override, Aotrun::Ref<System::String>, ToString, ());

    // The native record, for tests and engine code reading the style.
    void* NativePointer() const { return m_NativePtr; }
    Aotrun::Ref<Font> CachedFont() const { return m_FontRef; }

protected:
    void Finalize() override;

private:
    void Init();
    void InitCopy(Aotrun::Ref<GUIStyle> other);
    void Cleanup();
    void* GetStyleStatePtr(int32_t index);
    void* GetRectOffsetPtr(int32_t index);
    void AssignRectOffset(int32_t index, void* source);
    Aotrun::Ref<Font> GetFontInternal();
    Aotrun::Ref<GUIStyleState> StateView(Aotrun::Ref<GUIStyleState>& cache, int32_t index);
    Aotrun::Ref<RectOffset> OffsetView(Aotrun::Ref<RectOffset>& cache, int32_t index);
};
} // namespace KeltoEngine

KELTO_VALUE_TYPE(KeltoEngine::ImagePosition)
