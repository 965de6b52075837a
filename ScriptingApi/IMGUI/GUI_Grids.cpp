// GUI toolbars and selection grids: one control, the cell grid, divides its
// rectangle into equal cells row by row. A press on a cell makes the grid
// the hot control; the release picks the cell nearest the pointer, wherever
// it is, and that index is returned with changed set. Nothing is kept
// between events but the hot control.
#include "ScriptingApi/IMGUI/GUI.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUIClip.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/RectOffset.h"
#include "ScriptingApi/Math/Mathf.h"

#include <algorithm>

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
// Beyond sqrt of this (about 3162 units) from every cell a release picks none.
constexpr float kPickDistanceSquared = 10000000.0f;

// The single cell is tested first, so it gets the plain style and not the first one. With four
// cells, index 0 is first, 1 and 2 are mid and 3 is last; with two there is no mid. The index
// counts through the whole grid, not within a row.
Ref<GUIStyle> SegmentStyle(int32_t index, int32_t count, Ref<GUIStyle> style, Ref<GUIStyle> firstStyle,
                           Ref<GUIStyle> midStyle, Ref<GUIStyle> lastStyle)
{
    if (count == 1)
        return style;
    if (index == 0)
        return firstStyle;
    return index == count - 1 ? lastStyle : midStyle;
}
} // namespace

int32_t GUI::Toolbar(Rect position, int32_t selected, Ref<ArrayOf<Ref<GUIContent>>> contents, Ref<GUIStyle> style)
{
    Ref<GUIStyle> firstStyle, midStyle, lastStyle;
    FindEdgeStyles(style, firstStyle, midStyle, lastStyle, "left"_s, "mid"_s, "right"_s);
    // As many columns as cells gives a single row. An empty array would give 0 columns, but
    // DoCellGrid returns for it before checking the columns.
    return DoCellGrid(position, selected, contents, contents->get_Length(), style, firstStyle, midStyle, lastStyle);
}

int32_t GUI::SelectionGrid(Rect position, int32_t selected, Ref<ArrayOf<Ref<GUIContent>>> contents, int32_t columns,
                           Ref<GUIStyle> style)
{
    if (!style)
        style = Statics().currentSkin->get_button();
    // One style in all four roles makes every cell look the same, whichever row or column it is
    // in.
    return DoCellGrid(position, selected, contents, columns, style, style, style, style);
}

// Looks for styles named after the base style plus a suffix, such as "buttonleft" for "button".
// The mid style is settled first because the first and last styles fall back to it, and it falls
// back to the base style. A null style is replaced in the caller's variable too.
void GUI::FindEdgeStyles(Ref<GUIStyle>& style, Ref<GUIStyle>& firstStyle, Ref<GUIStyle>& midStyle,
                         Ref<GUIStyle>& lastStyle, Ref<System::String> firstSuffix, Ref<System::String> midSuffix,
                         Ref<System::String> lastSuffix)
{
    if (!style)
        style = get_skin()->get_button();
    Ref<GUISkin> skin = get_skin();
    Ref<System::String> name = style->get_name();
    midStyle = skin->FindStyle(name + midSuffix);
    if (!midStyle)
        midStyle = style;
    firstStyle = skin->FindStyle(name + firstSuffix);
    if (!firstStyle)
        firstStyle = midStyle;
    lastStyle = skin->FindStyle(name + lastSuffix);
    if (!lastStyle)
        lastStyle = midStyle;
}

int32_t GUI::DoCellGrid(Rect position, int32_t selected, Ref<ArrayOf<Ref<GUIContent>>> contents, int32_t columns,
                        Ref<GUIStyle> style, Ref<GUIStyle> firstStyle, Ref<GUIStyle> midStyle,
                        Ref<GUIStyle> lastStyle)
{
    GUIUtility::CheckOnGUI();
    const int32_t count = contents->get_Length();
    // Both early returns come before GetControlID, so a grid that returns here takes no control
    // ID.
    if (count == 0)
        return selected;
    if (columns <= 0)
    {
        Debug::LogWarning("A selection grid needs a positive number of columns"_s);
        return selected;
    }
    const int32_t id = GUIUtility::GetControlID(Statics().buttonGridHint, FocusType::Default, position);
    // Rounds up: 7 cells in 3 columns need 3 rows.
    const int32_t rows = count / columns + (count % columns != 0 ? 1 : 0);
    const float gaps = static_cast<float>(SumCellGaps(columns, firstStyle, midStyle, lastStyle));
    const float rowGap = static_cast<float>(std::max(style->get_margin()->get_top(), style->get_margin()->get_bottom()));
    // A width of 308 with gaps of 8 and 3 columns gives cells 100 wide; a height of 100 with row
    // gaps of 5 and 3 rows gives cells 30 high. A fixed size in the style overrides this, and the
    // cells may then not fill the rectangle or may reach beyond it.
    float cellWidth = (position.get_width() - gaps) / static_cast<float>(columns);
    float cellHeight = (position.get_height() - rowGap * static_cast<float>(rows - 1)) / static_cast<float>(rows);
    if (style->get_fixedWidth() != 0.0f)
        cellWidth = style->get_fixedWidth();
    if (style->get_fixedHeight() != 0.0f)
        cellHeight = style->get_fixedHeight();

    Ref<Event> current = Event::get_current();
    // Builds the cells only for the events that need them. Mouse events pass the rectangle in the
    // caller's coordinates, while drawing passes one that starts at (0, 0) inside the clip.
    auto cellsOver = [&](Rect over) {
        return LayoutGridCells(over, count, columns, cellWidth, cellHeight, style, firstStyle, midStyle, lastStyle);
    };
    switch (static_cast<EventType>(current->GetTypeForControl(id)))
    {
    case EventType::MouseDown:
        // A press in a gap between cells counts too, as the nearest cell is accepted. The press
        // only takes the hot control; the selection is decided at release.
        if (position.Contains(current->get_mousePosition()) &&
            PickGridCell(cellsOver(position), current->get_mousePosition(), true) != -1)
        {
            GUIUtility::set_hotControl(id);
            current->Use();
        }
        return selected;
    case EventType::MouseUp:
    {
        // A release that ends another control's press is left alone.
        if (GUIUtility::get_hotControl() != id)
            return selected;
        GUIUtility::set_hotControl(0);
        current->Use();
        const int32_t picked = PickGridCell(cellsOver(position), current->get_mousePosition(), true);
        // Set for every release this grid handles, even when the picked cell was already selected.
        set_changed(true);
        return picked;
    }
    case EventType::MouseDrag:
        if (GUIUtility::get_hotControl() == id)
            current->Use();
        return selected;
    case EventType::Repaint:
        break;
    default:
        return selected;
    }

    // From here to Pop, coordinates are relative to the grid's corner, so the mouse position is
    // read again after the push to match local and the cells.
    GUIClip::Push(position, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), false);
    const Rect local(0.0f, 0.0f, position.get_width(), position.get_height());
    Ref<Array<Rect>> cells = cellsOver(local);
    const int32_t hot = GUIUtility::get_hotControl();
    const Vector2 mouse = current->get_mousePosition();
    // While the grid is hot, the nearest cell is highlighted, the same one a release would pick;
    // otherwise the pointer has to be inside a cell.
    const int32_t pick = PickGridCell(cells, mouse, hot == id);
    GUIUtility::set_mouseUsed(GUIUtility::get_mouseUsed() || local.Contains(mouse));
    const bool enabled = get_enabled();
    // No cell is highlighted while another control is hot. A disabled grid shows no hover either,
    // unless it is itself the hot control.
    auto hoverOf = [&](int32_t i) { return i == pick && (enabled || hot == id) && (hot == id || hot == 0); };
    for (int32_t i = 0; i < count; ++i)
    {
        // The selected cell is left for last, so it is drawn over its neighbours where their
        // images overlap.
        if (i == selected)
            continue;
        SegmentStyle(i, count, style, firstStyle, midStyle, lastStyle)
            ->Draw((*cells)[i], (*contents)[i], hoverOf(i), hot == id && enabled, false, false);
    }
    // An index outside the array, such as -1, is allowed and means that no cell is drawn as
    // selected.
    if (selected >= 0 && selected < count)
        SegmentStyle(selected, count, style, firstStyle, midStyle, lastStyle)
            ->Draw((*cells)[selected], (*contents)[selected], hoverOf(selected), hot == id, true, false);
    if (pick >= 0)
        Internal_SetTooltip((*contents)[pick]->get_tooltip());
    GUIClip::Pop();
    return selected;
}

// Adds up the gaps in one row, where the larger of two facing margins counts. Four columns have
// three gaps: first to mid, mid to last, and columns - 3 = 1 between mid cells. With all margins 4
// that is 4 + 4 + 4 = 12.
int32_t GUI::SumCellGaps(int32_t columns, Ref<GUIStyle> firstStyle, Ref<GUIStyle> midStyle, Ref<GUIStyle> lastStyle)
{
    if (columns < 2)
        return 0;
    Ref<RectOffset> first = firstStyle->get_margin();
    Ref<RectOffset> last = lastStyle->get_margin();
    if (columns == 2)
        return std::max(first->get_right(), last->get_left());
    Ref<RectOffset> mid = midStyle->get_margin();
    return std::max(first->get_right(), mid->get_left()) + std::max(mid->get_right(), last->get_left()) +
           std::max(mid->get_left(), mid->get_right()) * (columns - 3);
}

Ref<Array<Rect>> GUI::LayoutGridCells(Rect position, int32_t count, int32_t columns, float cellWidth,
                                      float cellHeight, Ref<GUIStyle> style, Ref<GUIStyle> firstStyle,
                                      Ref<GUIStyle> midStyle, Ref<GUIStyle> lastStyle)
{
    Ref<Array<Rect>> cells = Array<Rect>::New(count);
    const float rowGap = static_cast<float>(std::max(style->get_margin()->get_top(), style->get_margin()->get_bottom()));
    float x = position.get_xMin();
    float y = position.get_yMin();
    Ref<GUIStyle> current = count == 1 ? style : firstStyle;
    for (int32_t i = 0; i < count; ++i)
    {
        // Rounded edges, so neighbouring cells meet without gaps.
        const float left = Mathf::Round(x);
        (*cells)[i] = Rect(left, y, Mathf::Round(x + cellWidth) - left, cellHeight);
        // The style of the following cell is needed now, because the gap depends on both margins
        // that meet there.
        Ref<GUIStyle> next = i == count - 2 ? lastStyle : midStyle;
        x += cellWidth + static_cast<float>(std::max(current->get_margin()->get_right(), next->get_margin()->get_left()));
        current = next;
        // After the last column x restarts at the left edge, which drops the gap just added.
        if ((i + 1) % columns == 0)
        {
            x = position.get_xMin();
            y += cellHeight + rowGap;
        }
    }
    return cells;
}

// A cell that contains the point wins at once, the lowest index first. The distance search runs
// only when no cell contains it.
int32_t GUI::PickGridCell(Ref<Array<Rect>> cells, Vector2 point, bool nearest)
{
    const int32_t count = cells->get_Length();
    for (int32_t i = 0; i < count; ++i)
        if ((*cells)[i].Contains(point))
            return i;
    if (!nearest)
        return -1;
    float best = kPickDistanceSquared;
    int32_t found = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        const Rect cell = (*cells)[i];
        // Clamping gives the closest point of the cell, so the difference is 0 when the point lies
        // within the cell's span on that axis. For a cell from 0 to 100 and a point at x 130,
        // level with the cell, dx is 30 and the squared distance 900.
        const float dx = point.x - Mathf::Clamp(point.x, cell.get_xMin(), cell.get_xMax());
        const float dy = point.y - Mathf::Clamp(point.y, cell.get_yMin(), cell.get_yMax());
        const float distance = dx * dx + dy * dy;
        // Squared distances are compared with a squared limit, so no root is needed. The strict
        // comparison gives a tie to the lower index.
        if (distance < best)
        {
            best = distance;
            found = i;
        }
    }
    return found;
}
} // namespace KeltoEngine
