#pragma once
// GUIScrollLayoutGroup: the column a laid-out scroll view opens for its
// content. It keeps apart the size it asks of its parent (at most 32 pixels
// in each direction unless hints say otherwise, since the view scrolls) and
// the size its content needs, measured with its own limits cleared. From the
// width it is given it decides whether the horizontal bar is needed, takes
// the bars' room out of the space it is given, and places its content over
// at least the content's minimum size; viewWidth and viewHeight are the
// content size the scroll view builds its inner view from.
//
// A bar's room is its style's fixed size plus its leading margin; a bar
// style left null while its bar is shown raises NullReferenceException.
//
// Thread: main thread only, inside GUI passes.

#include "ScriptingApi/IMGUI/GUILayoutItemGroup.h"

namespace KeltoEngine
{
class GUIScrollLayoutGroup : public GUILayoutItemGroup
{
    KELTO_MANAGED_CLASS(GUIScrollLayoutGroup, GUILayoutItemGroup)

public:
    KELTO_FIELD(internal, float, neededMinWidth);
    KELTO_FIELD(internal, float, neededMaxWidth);
    KELTO_FIELD(internal, float, neededMinHeight);
    KELTO_FIELD(internal, float, neededMaxHeight);
    // The content size of the last placement in each direction.
    KELTO_FIELD(internal, float, viewWidth);
    KELTO_FIELD(internal, float, viewHeight);
    // Room for the horizontal bar is taken from the height (decided anew by
    // every horizontal placement); room for the vertical bar from the width.
    KELTO_FIELD(internal, bool, showsHorizontalBar);
    KELTO_FIELD(internal, bool, showsVerticalBar);
    KELTO_FIELD(internal, Aotrun::Ref<GUIStyle>, horizontalBarStyle);
    KELTO_FIELD(internal, Aotrun::Ref<GUIStyle>, verticalBarStyle);

    KELTO_METHOD(public_override, void, MeasureWidth, ());
    KELTO_METHOD(public_override, void, PlaceHorizontally, (float x, float width));
    KELTO_METHOD(public_override, void, MeasureHeight, ());
    KELTO_METHOD(public_override, void, PlaceVertically, (float y, float height));

private:
    float VerticalBarRoom();
    float HorizontalBarRoom();
};
} // namespace KeltoEngine
