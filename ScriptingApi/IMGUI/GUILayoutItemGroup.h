#pragma once
// GUILayoutItemGroup: a layout item holding other items in a column
// (isVertical) or a row. The four passes run on the children inside the
// group's own: measure widths, place horizontally, measure heights, place
// vertically. Margins of neighbours collapse to the larger one; a group in
// the empty style adopts its children's outer margins as its own (unless a
// hint across its axis forbids it) and takes no padding off; any other style
// pads by the larger of its padding and the children's margins. Along the
// axis every child gets the same share t of its range between minimum and
// maximum, plus a stretch share of anything beyond the maximum; positions
// and sizes along the axis are rounded half away from zero. Children whose
// style is the layout's space style are spaces: they take no part in the
// margin bookkeeping.
//
// On the later events of a pass each request takes the next child through
// the cursor (NextItem); a request beyond the recorded children raises
// ArgumentException.
//
// Thread: main thread only, inside GUI passes.

#include "ScriptingApi/IMGUI/GUILayoutItem.h"

#include "Platform/Aotrun/List.h"

namespace KeltoEngine
{
class GUILayoutItemGroup : public GUILayoutItem
{
    KELTO_MANAGED_CLASS(GUILayoutItemGroup, GUILayoutItem)

public:
    using ItemList = System::Collections::Generic::List<GUILayoutItem>;

    KELTO_FIELD(internal, Aotrun::Ref<ItemList>, items);
    // A column (true) or a row.
    KELTO_FIELD(internal, bool, isVertical);
    // Children are placed from the group's origin taken as 0.
    KELTO_FIELD(internal, bool, localCoords);
    // Gap between consecutive children along the axis.
    KELTO_FIELD(internal, float, spacing);
    // The root of a laid-out window: placed over the native window.
    KELTO_FIELD(internal, bool, isWindow);
    KELTO_FIELD(internal, int32_t, windowId);
    // The next child handed out on a non-layout event.
    KELTO_FIELD(internal, int32_t, cursor);
    KELTO_FIELD(internal, int32_t, stretchSumX);
    KELTO_FIELD(internal, int32_t, stretchSumY);
    KELTO_FIELD(internal, bool, heightHintGiven);
    KELTO_FIELD(internal, bool, widthHintGiven);
    // The children's combined sizes without the group's padding; 100 until
    // the first measuring pass.
    KELTO_FIELD(internal, float, contentMinWidth);
    KELTO_FIELD(internal, float, contentMaxWidth);
    KELTO_FIELD(internal, float, contentMinHeight);
    KELTO_FIELD(internal, float, contentMaxHeight);
    // The group's own outer margin object.
    KELTO_FIELD(internal, Aotrun::Ref<RectOffset>, groupMargin);

    // A column, window id -1, the empty style.
    void ctor();

    KELTO_METHOD(public, void, Add, (Aotrun::Ref<GUILayoutItem> item));
    // items[cursor], advancing the cursor; past the end ArgumentException
    // (the cursor stays).
    KELTO_METHOD(public, Aotrun::Ref<GUILayoutItem>, NextItem, ());
    // The rectangle of the child handed out last; before any (or past the
    // end) an error is logged and (0, 0, 1, 1) returned.
    KELTO_METHOD(public, Rect, LastItemRect, ());
    KELTO_METHOD(public, void, ResetCursor, ());

    KELTO_METHOD(public_override, Aotrun::Ref<System::String>, ToString, ());
    KELTO_METHOD(public_override, Aotrun::Ref<RectOffset>, GetMargin, ());
    KELTO_METHOD(public_override, void, MeasureWidth, ());
    KELTO_METHOD(public_override, void, MeasureHeight, ());
    KELTO_METHOD(public_override, void, PlaceHorizontally, (float x, float width));
    KELTO_METHOD(public_override, void, PlaceVertically, (float y, float height));
    // The item's version, then the style's margin copied into groupMargin.
    KELTO_METHOD(public_override, void, AdoptStyle, (Aotrun::Ref<GUIStyle> style));
    // The item's version, then which axes were hinted, and Spacing (a boxed
    // int, else InvalidCastException).
    KELTO_METHOD(public_override, void, ApplyHints, (Aotrun::Ref<GUILayoutHints> hints));
};
} // namespace KeltoEngine
