#pragma once
// The leaves of the immediate-mode GUI's automatic layout. On the layout
// event every laid-out request appends an item describing its size wishes to
// the open group; the layout driver measures and places the tree (widths
// first, then heights, so a height may follow the placed width); later
// events read each item's placed `rect` back.
//
// GUILayoutHint: one option a script passes (a fixed width, a stretch
// weight...). Its value is a boxed float for the size kinds (0-5) and a
// boxed int for the stretch kinds and Spacing; a value of the other kind
// raises InvalidCastException where it is applied.
//
// GUILayoutItem: size limits, stretch weights, the style it takes margins
// and stretch flags from (never null: the constructor without hints puts the
// empty style in place of null) and the placed rectangle. The passes are
// virtual: groups (GUILayoutItemGroup.h) override them.
// GUIWordWrapItem: width range from its text, height measured at the placed
// width unless hints fix both. GUIGridItem: a grid of equal cells, sized
// once in its constructor.
//
// Items live for one pass of one owner and are rebuilt on every layout
// event. Thread: main thread only, inside GUI passes.

#include "ScriptingApi/Math/Rect.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace KeltoEngine
{
class GUIContent;
class GUIStyle;
class RectOffset;

KELTO_ENUM(GUILayoutHintKind, int32_t, FixedWidth = 0, FixedHeight = 1, MinWidth = 2, MaxWidth = 3, MinHeight = 4,
           MaxHeight = 5, StretchWidth = 6, StretchHeight = 7, Spacing = 13)

class GUILayoutHint : public System::Object
{
    KELTO_MANAGED_CLASS(GUILayoutHint, System::Object)

public:
    // A GUILayoutHintKind value; kinds 8-12 are skipped by items and groups.
    KELTO_FIELD(internal, int32_t, kind);
    // Boxed float (kinds 0-5) or boxed int (6, 7, 13).
    KELTO_FIELD(internal, Aotrun::Ref<System::Object>, value);

    KELTO_CTOR(public, (int32_t kind, Aotrun::Ref<System::Object> value));

    // A hint of kind carrying a boxed float / a boxed int.
    static Aotrun::Ref<GUILayoutHint> Float(GUILayoutHintKind kind, float value);
    static Aotrun::Ref<GUILayoutHint> Int(GUILayoutHintKind kind, int32_t value);
};

using GUILayoutHints = Aotrun::Array<GUILayoutHint>;

class GUILayoutItem : public System::Object
{
    KELTO_MANAGED_CLASS(GUILayoutItem, System::Object)

public:
    KELTO_FIELD(internal, float, minWidth);
    KELTO_FIELD(internal, float, maxWidth);
    KELTO_FIELD(internal, float, minHeight);
    KELTO_FIELD(internal, float, maxHeight);
    // The placed rectangle, in the coordinates of the enclosing group's
    // placement; (0, 0, 0, 0) until placed.
    KELTO_FIELD(internal, Rect, rect);
    // Shares of the space beyond the siblings' maximum sizes; 0 = none.
    KELTO_FIELD(internal, int32_t, stretchWidth);
    KELTO_FIELD(internal, int32_t, stretchHeight);

private:
    KELTO_FIELD(private, Aotrun::Ref<GUIStyle>, m_Style);

public:
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        // (0, 0, 1, 1): what a request gets when no placed rectangle exists.
        KELTO_FIELD(internal, Rect, placeholderRect);
        // Indentation of the debug text form while it nests.
        KELTO_FIELD(internal, int32_t, indent);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

    // A null style becomes the empty style.
    KELTO_CTOR(public, (float minWidth, float maxWidth, float minHeight, float maxHeight,
                        Aotrun::Ref<GUIStyle> style));
    // style is taken as given (null raises NullReferenceException), then the
    // hints apply (virtual ApplyHints; null hints change nothing).
    KELTO_CTOR(public, (float minWidth, float maxWidth, float minHeight, float maxHeight, Aotrun::Ref<GUIStyle> style,
                        Aotrun::Ref<GUILayoutHints> hints));

    KELTO_METHOD(public, Aotrun::Ref<GUIStyle>, get_style, ());
    // Stores style, then AdoptStyle(style) (virtual).
    KELTO_METHOD(public, void, set_style, (Aotrun::Ref<GUIStyle> value));

    // The debug text form: limits, stretch markers and placed edges.
    KELTO_METHOD(public_override, Aotrun::Ref<System::String>, ToString, ());
    // The outer margin: the style's margin (a group: its own).
    KELTO_METHOD(public_virtual, Aotrun::Ref<RectOffset>, GetMargin, ());
    KELTO_METHOD(public_virtual, void, MeasureWidth, ());
    KELTO_METHOD(public_virtual, void, MeasureHeight, ());
    KELTO_METHOD(public_virtual, void, PlaceHorizontally, (float x, float width));
    KELTO_METHOD(public_virtual, void, PlaceVertically, (float y, float height));
    // Stretch weights from the style's flags (0 when it has a fixed size),
    // then the style is stored.
    KELTO_METHOD(public_virtual, void, AdoptStyle, (Aotrun::Ref<GUIStyle> style));
    // In array order, a later hint overriding an earlier one; a null element
    // raises NullReferenceException, a value of the wrong boxed type
    // InvalidCastException (earlier hints stay applied).
    KELTO_METHOD(public_virtual, void, ApplyHints, (Aotrun::Ref<GUILayoutHints> hints));
};

class GUIWordWrapItem : public GUILayoutItem
{
    KELTO_MANAGED_CLASS(GUIWordWrapItem, GUILayoutItem)

public:
    // The item's own copy of the caller's content.
    KELTO_FIELD(internal, Aotrun::Ref<GUIContent>, content);
    // The height limits the hints gave; 0 = measured.
    KELTO_FIELD(internal, float, forcedMinHeight);
    KELTO_FIELD(internal, float, forcedMaxHeight);

    // A null content raises NullReferenceException.
    KELTO_CTOR(public, (Aotrun::Ref<GUIStyle> style, Aotrun::Ref<GUIContent> content, Aotrun::Ref<GUILayoutHints> hints));

    KELTO_METHOD(public_override, void, MeasureWidth, ());
    KELTO_METHOD(public_override, void, MeasureHeight, ());
};

class GUIGridItem : public GUILayoutItem
{
    KELTO_MANAGED_CLASS(GUIGridItem, GUILayoutItem)

public:
    KELTO_FIELD(internal, int32_t, count);
    KELTO_FIELD(internal, int32_t, columns);
    // -1 until known.
    KELTO_FIELD(internal, float, minCellWidth);
    KELTO_FIELD(internal, float, maxCellWidth);
    KELTO_FIELD(internal, float, minCellHeight);
    KELTO_FIELD(internal, float, maxCellHeight);

    // Sizes the whole grid: the cell style's fixed sizes, else the hinted
    // limits shared out, else the largest content. No columns or no contents
    // leave the limits as the hints made them. A null contents array or cell
    // style raises NullReferenceException.
    KELTO_CTOR(public, (Aotrun::Ref<Aotrun::ArrayOf<Aotrun::Ref<GUIContent>>> contents, int32_t columns,
                        Aotrun::Ref<GUIStyle> cellStyle, Aotrun::Ref<GUILayoutHints> hints));
    // count / columns, rounded up.
    KELTO_METHOD(public, int32_t, RowCount, ());

    // The grid's rectangle request (selection grids): on the layout event a
    // new grid item in the current group and (0, 0, 0, 0); on a used event
    // the item placeholder; otherwise the next item's placed rectangle.
    KELTO_METHOD(public_static, Rect, GetRect,
                 (Aotrun::Ref<Aotrun::ArrayOf<Aotrun::Ref<GUIContent>>> contents, int32_t columns, Aotrun::Ref<GUIStyle> style,
                  Aotrun::Ref<GUILayoutHints> hints));
};
} // namespace KeltoEngine

KELTO_VALUE_TYPE(KeltoEngine::GUILayoutHintKind)
