#pragma once
// The text-and-button panels over a context of the game: the same buttons
// and labels as ButtonPanel, with rows built from an array of value strings
// and two context values. ContextButtonPanel7, 8 and 10 create their labels
// at fixed positions and take 7, 8 or 10 values (10 has nine labels: its
// last row is never shown).
//
// Colour cells compare a value v with a context value X: empty when v is
// empty, else red ("2") when X is below the integer in v, else green ("1").
// A value or context text that is not a decimal integer raises
// FormatException when it is compared; nothing is compared for an empty
// value. Main thread only.

#include "Game/Toolkit/ButtonPanel.h"

namespace Game
{
// The context the rows read: value A is the integer written in element 4 of
// texts, value B the integer valueB.
class PanelContext : public System::Object
{
    KELTO_MANAGED_CLASS(PanelContext, System::Object)

    KELTO_FIELD(public, Ref<Array<System::String>>, texts);
    KELTO_FIELD(public, int32_t, valueB);

    KELTO_CTOR(public, (Ref<Array<System::String>> contextTexts, int32_t contextValueB));
    KELTO_METHOD(public, int32_t, GetValueA, ());
    KELTO_METHOD(public, int32_t, GetValueB, ());
};

class ContextButtonPanel : public System::Object
{
    KELTO_MANAGED_CLASS(ContextButtonPanel, System::Object)

    KELTO_FIELD(public, int32_t, valueCount);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Vector2>>, labelPositions);
    KELTO_FIELD(public, Ref<Array<FontSpec>>, fonts);
    KELTO_FIELD(public, Ref<PanelContext>, context);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUIText>>, labels);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, buttons);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Color>>, labelColors);
    KELTO_FIELD(public, int32_t, tappedIndex);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<Array<System::String>>, buttonTextureNames);
        KELTO_FIELD(public, Ref<Array<KeltoEngine::Rect>>, buttonRects);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

    // The fixed texts of the rows: the note shown when the first value is
    // set, and the prefix of the compared value.
    static constexpr const char* kNoteText = "Ready";
    static constexpr const char* kValuePrefix = "Lv ";

    void ctor();
    // Without label positions (this class itself) raises
    // NullReferenceException.
    KELTO_METHOD(public, void, Init,
                 (Ref<Array<FontSpec>> fontTable, Ref<PanelContext> panelContext, Ref<Array<System::String>> values,
                  Ref<KeltoEngine::Transform> parent));
    KELTO_METHOD(public_virtual, void, CreateLabels, (Ref<KeltoEngine::Transform> parent));
    KELTO_METHOD(public_virtual, Ref<Array<Array<System::String>>>, BuildRows, (Ref<Array<System::String>> values));
    KELTO_METHOD(public, void, SetLabels, (Ref<Array<System::String>> values));
    KELTO_METHOD(public, void, SetButton, (int32_t slot, int32_t textureIndex, Ref<KeltoEngine::Transform> parent));
    KELTO_METHOD(public, void, UpdateButtons, ());
    KELTO_METHOD(public, int32_t, GetTappedIndex, ());
    KELTO_METHOD(public, void, ClearTappedIndex, ());

protected:
    // One label per position under parent, its game object named prefix +
    // index, placed and given the size class's font; the positions become
    // screen pixels in place.
    void CreateLabelsNamed(const Ref<KeltoEngine::Transform>& parent, const char* prefix);
    // count rows of two empty cells.
    static Ref<Array<Array<System::String>>> NewRows(int32_t count);
    static void SetRow(const Ref<Array<Array<System::String>>>& rows, int32_t row, Ref<System::String> text,
                       Ref<System::String> color);
    // The colour cell of value against a context value.
    static Ref<System::String> CompareCell(const Ref<System::String>& value, int32_t contextValue);
    // The note when first is set, else empty.
    static Ref<System::String> NoteFor(const Ref<System::String>& first);
    // The prefixed value, or empty.
    static Ref<System::String> PrefixedValue(const Ref<System::String>& value);
    // The colour cell of value against context value A (read only for a
    // value that is set).
    Ref<System::String> CompareWithA(const Ref<System::String>& value);
};

class ContextButtonPanel7 : public ContextButtonPanel
{
    KELTO_MANAGED_CLASS(ContextButtonPanel7, ContextButtonPanel)

    void ctor();
    KELTO_METHOD(public_override, void, CreateLabels, (Ref<KeltoEngine::Transform> parent));
    KELTO_METHOD(public_override, Ref<Array<Array<System::String>>>, BuildRows, (Ref<Array<System::String>> values));
};

class ContextButtonPanel8 : public ContextButtonPanel
{
    KELTO_MANAGED_CLASS(ContextButtonPanel8, ContextButtonPanel)

    void ctor();
    KELTO_METHOD(public_override, void, CreateLabels, (Ref<KeltoEngine::Transform> parent));
    // Row 1 replaces every "#" of value 3 by value 4 and stores the result
    // back into the caller's values[3].
    KELTO_METHOD(public_override, Ref<Array<Array<System::String>>>, BuildRows, (Ref<Array<System::String>> values));
};

class ContextButtonPanel10 : public ContextButtonPanel
{
    KELTO_MANAGED_CLASS(ContextButtonPanel10, ContextButtonPanel)

    void ctor();
    KELTO_METHOD(public_override, void, CreateLabels, (Ref<KeltoEngine::Transform> parent));
    KELTO_METHOD(public_override, Ref<Array<Array<System::String>>>, BuildRows, (Ref<Array<System::String>> values));
};
} // namespace Game
