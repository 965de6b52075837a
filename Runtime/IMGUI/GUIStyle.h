#pragma once
// GUIStyle: how an immediate-mode GUI control looks - eight state records
// (normal, hover, active, focused and their "on" variants for toggled
// controls), four offsets (border, margin, padding, overflow), font settings,
// image placement and fixed sizes. Styles live in skins (serialized script
// objects) or are made by scripts; every managed style owns one record.
//
// Serialized as "GUIStyle", members in declaration order below (clipOffset is
// not serialized); "m_WordWrap"/"m_RichText" and "m_StretchWidth"/
// "m_StretchHeight" are each followed by an alignment to 4 bytes.
//
// The record itself is plain data usable on any thread; measuring and
// drawing (GUIStyle_Measure.cpp, GUIStyle_Draw.cpp) are main-thread only.

#include "Runtime/IMGUI/GUIStyleState.h"
#include "Runtime/IMGUI/RectOffset.h"

#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Math/Vector2f.h"

#include <cstddef>
#include <cstdint>
#include <string>

class Font;
struct GUIContent;
struct IMGUIState;

enum GUIStyleStateIndex : int32_t
{
    kGUIStateNormal = 0,
    kGUIStateHover,
    kGUIStateActive,
    kGUIStateFocused,
    kGUIStateOnNormal,
    kGUIStateOnHover,
    kGUIStateOnActive,
    kGUIStateOnFocused,
    kGUIStateCount
};

enum GUIStyleOffsetIndex : int32_t
{
    kGUIOffsetBorder = 0,
    kGUIOffsetMargin,
    kGUIOffsetPadding,
    kGUIOffsetOverflow,
    kGUIOffsetCount
};

// Image position values.
enum : int32_t
{
    kGUIImageLeft = 0,
    kGUIImageAbove = 1,
    kGUIImageOnly = 2,
    kGUITextOnly = 3
};

class GUIStyle
{
public:
    static const char* GetTypeString() { return "GUIStyle"; }
    static constexpr bool kMightContainPPtr = true;
    // An empty name (4), eight states (24 each), four offsets (16 each), the
    // font (8) and the scalar members (40).
    static constexpr size_t kMinStreamSize = 4 + 8 * 24 + 4 * 16 + 8 + 40;

    std::string name;
    GUIStyleState states[kGUIStateCount];
    RectOffset offsets[kGUIOffsetCount];
    GUIFontReference font;
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    int32_t alignment = 0; // anchor 0-8, row by row from upper left
    bool wordWrap = false;
    bool richText = true;
    int32_t textClipping = 0; // 0 overflow, else clip
    int32_t imagePosition = kGUIImageLeft;
    Vector2f contentOffset = Vector2f(0.0f, 0.0f);
    float fixedWidth = 0.0f;  // 0: none
    float fixedHeight = 0.0f; // 0: none
    bool stretchWidth = true;
    bool stretchHeight = false;
    Vector2f clipOffset = Vector2f(0.0f, 0.0f); // not serialized

    GUIStyleState& GetState(int32_t index) { return states[index]; }
    const GUIStyleState& GetState(int32_t index) const { return states[index]; }
    const RectOffset& GetBorder() const { return offsets[kGUIOffsetBorder]; }
    const RectOffset& GetMargin() const { return offsets[kGUIOffsetMargin]; }
    const RectOffset& GetPadding() const { return offsets[kGUIOffsetPadding]; }
    const RectOffset& GetOverflow() const { return offsets[kGUIOffsetOverflow]; }

    // The content rectangle of r: r minus the padding.
    Rectf GetContentRect(const Rectf& r) const { return GetPadding().Remove(r); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // --- Fonts and measuring (main thread).
    // The style's font when set and loadable, else the default font, else the
    // built-in one; null (logged) when there is none at all.
    Font* GetFont() const;
    float GetLineHeight() const;
    // Size of the content with padding (fixed sizes win).
    Vector2f CalcSize(const IMGUIState& state, const GUIContent& content) const;
    float CalcHeight(const IMGUIState& state, const GUIContent& content, float width) const;
    void CalcMinMaxWidth(const GUIContent& content, float* minWidth, float* maxWidth) const;
    Vector2f GetCursorPixelPosition(const IMGUIState& state, const Rectf& r, const GUIContent& content,
                                    int32_t index) const;

    // --- Drawing (repaint events only; the callers check).
    void Draw(IMGUIState& state, const Rectf& r, const GUIContent& content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus) const;
    // Derives the four flags from the control ID, draws, records tooltips.
    void DrawWithControlID(IMGUIState& state, const Rectf& r, const GUIContent& content, int32_t controlID,
                           bool on) const;
    // The state Draw uses for the flags (hover already combined with the
    // shared hover-enabled flag).
    const GUIStyleState& ChooseState(const IMGUIState& state, bool isHover, bool isActive, bool on,
                                     bool hasKeyboardFocus) const;

};

// Every serialized member (clipOffset is not compared).
inline bool operator==(const GUIStyle& a, const GUIStyle& b)
{
    for (int i = 0; i < kGUIStateCount; ++i)
    {
        if (!(a.states[i] == b.states[i]))
            return false;
    }
    for (int i = 0; i < kGUIOffsetCount; ++i)
    {
        if (!(a.offsets[i] == b.offsets[i]))
            return false;
    }
    return a.name == b.name && a.font == b.font && a.fontSize == b.fontSize && a.fontStyle == b.fontStyle &&
           a.alignment == b.alignment && a.wordWrap == b.wordWrap && a.richText == b.richText &&
           a.textClipping == b.textClipping && a.imagePosition == b.imagePosition &&
           a.contentOffset.x == b.contentOffset.x && a.contentOffset.y == b.contentOffset.y &&
           a.fixedWidth == b.fixedWidth && a.fixedHeight == b.fixedHeight && a.stretchWidth == b.stretchWidth &&
           a.stretchHeight == b.stretchHeight;
}

template<class TransferFunction>
void GUIStyle::Transfer(TransferFunction& transfer)
{
    static const char* const kStateNames[kGUIStateCount] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                                            "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    static const char* const kOffsetNames[kGUIOffsetCount] = {"m_Border", "m_Margin", "m_Padding", "m_Overflow"};
    transfer.Transfer(name, "m_Name");
    transfer.Align();
    for (int i = 0; i < kGUIStateCount; ++i)
        transfer.Transfer(states[i], kStateNames[i]);
    for (int i = 0; i < kGUIOffsetCount; ++i)
        transfer.Transfer(offsets[i], kOffsetNames[i]);
    transfer.Transfer(font, "m_Font");
    transfer.Transfer(fontSize, "m_FontSize");
    transfer.Transfer(fontStyle, "m_FontStyle");
    transfer.Transfer(alignment, "m_Alignment");
    transfer.Transfer(wordWrap, "m_WordWrap");
    transfer.Transfer(richText, "m_RichText");
    transfer.Align();
    transfer.Transfer(textClipping, "m_TextClipping");
    transfer.Transfer(imagePosition, "m_ImagePosition");
    transfer.Transfer(contentOffset, "m_ContentOffset");
    transfer.Transfer(fixedWidth, "m_FixedWidth");
    transfer.Transfer(fixedHeight, "m_FixedHeight");
    transfer.Transfer(stretchWidth, "m_StretchWidth");
    transfer.Transfer(stretchHeight, "m_StretchHeight");
    transfer.Align();
}
