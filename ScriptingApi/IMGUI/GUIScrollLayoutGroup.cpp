#include "ScriptingApi/IMGUI/GUIScrollLayoutGroup.h"

#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/RectOffset.h"
#include "ScriptingApi/Math/Mathf.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
// What a scroll group offers its parent at most, unless hinted: the view
// scrolls, so it need not ask for its content's size.
constexpr float kOfferedMinimum = 32.0f;

// One direction's measuring: the content with the group's own limits
// cleared gives the needed sizes; the group asks for them grown by a bar's
// room, its minimum capped; limits the hints gave win.
template<class GroupPass>
void MeasureAxis(float& min, float& max, int32_t& stretch, float& neededMin, float& neededMax, GroupPass groupPass,
                 float barRoom)
{
    const float hintedMin = min;
    const float hintedMax = max;
    min = max = 0.0f;
    groupPass();
    neededMin = min;
    neededMax = max;
    min += barRoom;
    max += barRoom;
    if (min > kOfferedMinimum)
        min = kOfferedMinimum;
    if (hintedMin != 0.0f)
        min = hintedMin;
    if (hintedMax != 0.0f)
    {
        max = hintedMax;
        stretch = 0;
    }
}
} // namespace

float GUIScrollLayoutGroup::VerticalBarRoom()
{
    return verticalBarStyle->get_fixedWidth() + static_cast<float>(verticalBarStyle->get_margin()->get_left());
}

float GUIScrollLayoutGroup::HorizontalBarRoom()
{
    return horizontalBarStyle->get_fixedHeight() + static_cast<float>(horizontalBarStyle->get_margin()->get_top());
}

void GUIScrollLayoutGroup::MeasureWidth()
{
    MeasureAxis(minWidth, maxWidth, stretchWidth, neededMinWidth, neededMaxWidth,
                [this] { GUILayoutItemGroup::MeasureWidth(); }, 0.0f);
}

void GUIScrollLayoutGroup::PlaceHorizontally(float x, float width)
{
    float room = width;
    if (showsVerticalBar)
        room = width - VerticalBarRoom();
    const bool fits = room >= neededMinWidth;
    showsHorizontalBar = !fits;
    minWidth = neededMinWidth;
    maxWidth = neededMaxWidth;
    const float placed = fits ? room : neededMinWidth;
    GUILayoutItemGroup::PlaceHorizontally(x, placed);
    rect.set_width(width);
    viewWidth = placed;
}

void GUIScrollLayoutGroup::MeasureHeight()
{
    // The horizontal bar's room counts in the height asked for; the vertical
    // bar's never counts in the width.
    MeasureAxis(minHeight, maxHeight, stretchHeight, neededMinHeight, neededMaxHeight,
                [this] { GUILayoutItemGroup::MeasureHeight(); }, showsHorizontalBar ? HorizontalBarRoom() : 0.0f);
}

void GUIScrollLayoutGroup::PlaceVertically(float y, float height)
{
    float room = height;
    if (showsHorizontalBar)
        room = height - HorizontalBarRoom();
    if (room < neededMinHeight)
    {
        if (!showsHorizontalBar && !showsVerticalBar)
        {
            // The vertical bar now takes its room from the width: content whose
            // height follows its width is placed and measured again, narrower.
            viewWidth = Mathf::Max(rect.get_width() - VerticalBarRoom(), neededMinWidth);
            const float keptWidth = rect.get_width();
            GUIScrollLayoutGroup::PlaceHorizontally(rect.get_x(), viewWidth);
            GUIScrollLayoutGroup::MeasureHeight();
            rect.set_width(keptWidth);
        }
        const float keptMin = minHeight;
        const float keptMax = maxHeight;
        minHeight = neededMinHeight;
        maxHeight = neededMaxHeight;
        GUILayoutItemGroup::PlaceVertically(y, neededMinHeight);
        minHeight = keptMin;
        maxHeight = keptMax;
        rect.set_height(height);
        viewHeight = neededMinHeight;
        return;
    }
    minHeight = neededMinHeight;
    maxHeight = neededMaxHeight;
    GUILayoutItemGroup::PlaceVertically(y, room);
    rect.set_height(height);
    viewHeight = room;
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::GUIScrollLayoutGroup, "KeltoEngine", "KeltoEngine", "GUIScrollLayoutGroup") {}
