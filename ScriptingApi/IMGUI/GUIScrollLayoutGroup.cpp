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
    const float hintedMin = minWidth;
    const float hintedMax = maxWidth;
    minWidth = maxWidth = 0.0f;
    GUILayoutItemGroup::MeasureWidth();
    neededMinWidth = minWidth;
    neededMaxWidth = maxWidth;
    if (minWidth > kOfferedMinimum)
        minWidth = kOfferedMinimum;
    if (hintedMin != 0.0f)
        minWidth = hintedMin;
    if (hintedMax != 0.0f)
    {
        maxWidth = hintedMax;
        stretchWidth = 0;
    }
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
    const float hintedMin = minHeight;
    const float hintedMax = maxHeight;
    minHeight = maxHeight = 0.0f;
    GUILayoutItemGroup::MeasureHeight();
    neededMinHeight = minHeight;
    neededMaxHeight = maxHeight;
    if (showsHorizontalBar)
    {
        const float room = HorizontalBarRoom();
        minHeight += room;
        maxHeight += room;
    }
    if (minHeight > kOfferedMinimum)
        minHeight = kOfferedMinimum;
    if (hintedMin != 0.0f)
        minHeight = hintedMin;
    if (hintedMax != 0.0f)
    {
        maxHeight = hintedMax;
        stretchHeight = 0;
    }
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
