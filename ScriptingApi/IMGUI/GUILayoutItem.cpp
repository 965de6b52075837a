/*
 * Turns the size wishes of controls into minimum and maximum limits, then holds the rectangle that
 * placement gives back. Style flags set the stretch weights first and hints then override them; a
 * limit of zero counts as not set, and text and grid items fill it in from their content. Text is
 * measured in two steps, because its height needs the width stored by PlaceHorizontally, while a
 * grid settles its limits in its constructor. A grid request appends an item on the layout event
 * and reads a placed item back on later ones, so requests must come in the same order.
 */
#include "ScriptingApi/IMGUI/GUILayoutItem.h"

#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUILayoutItemGroup.h"
#include "ScriptingApi/IMGUI/GUILayoutUtility.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/RectOffset.h"
#include "ScriptingApi/Math/Mathf.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
using namespace Aotrun;

void GUILayoutHint::ctor(int32_t kind, Ref<System::Object> value)
{
    this->kind = kind;
    this->value = value;
}

// Nothing checks kind against the box made here, so the caller has to pick Float or Int to suit
// the kind that ApplyHints will unbox.
Ref<GUILayoutHint> GUILayoutHint::Float(GUILayoutHintKind kind, float value)
{
    return New<GUILayoutHint>(static_cast<int32_t>(kind), BoxValue(value));
}

Ref<GUILayoutHint> GUILayoutHint::Int(GUILayoutHintKind kind, int32_t value)
{
    return New<GUILayoutHint>(static_cast<int32_t>(kind), BoxValue(value));
}

void GUILayoutItem::cctor()
{
    Statics().placeholderRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
    Statics().indent = 0;
}

void GUILayoutItem::ctor(float minWidth, float maxWidth, float minHeight, float maxHeight, Ref<GUIStyle> style)
{
    rect = Rect(0.0f, 0.0f, 0.0f, 0.0f);
    this->minWidth = minWidth;
    this->maxWidth = maxWidth;
    this->minHeight = minHeight;
    this->maxHeight = maxHeight;
    set_style(style ? style : GUIStyle::get_none());
}

void GUILayoutItem::ctor(float minWidth, float maxWidth, float minHeight, float maxHeight, Ref<GUIStyle> style,
                         Ref<GUILayoutHints> hints)
{
    rect = Rect(0.0f, 0.0f, 0.0f, 0.0f);
    this->minWidth = minWidth;
    this->maxWidth = maxWidth;
    this->minHeight = minHeight;
    this->maxHeight = maxHeight;
    // The style goes first because AdoptStyle overwrites both stretch weights; applied after the
    // hints, it would wipe out what they asked for.
    set_style(style);
    ApplyHints(hints);
}

Ref<GUIStyle> GUILayoutItem::get_style() { return m_Style; }

void GUILayoutItem::set_style(Ref<GUIStyle> value)
{
    m_Style = value;
    AdoptStyle(value);
}

Ref<RectOffset> GUILayoutItem::GetMargin() { return m_Style->get_margin(); }

// The base item has nothing to measure: the limits from its constructor and hints stand as they
// are.
void GUILayoutItem::MeasureWidth() {}
void GUILayoutItem::MeasureHeight() {}

// Touches only the horizontal half of rect. GUIWordWrapItem::MeasureHeight reads this width, so it
// must be stored before heights are measured.
void GUILayoutItem::PlaceHorizontally(float x, float width)
{
    rect.set_x(x);
    rect.set_width(width);
}

void GUILayoutItem::PlaceVertically(float y, float height)
{
    rect.set_y(y);
    rect.set_height(height);
}

void GUILayoutItem::AdoptStyle(Ref<GUIStyle> style)
{
    // A fixed width beats the style's stretch flag, so such an item gets weight 0 even when the
    // flag is set.
    stretchWidth = style->get_fixedWidth() == 0.0f && style->get_stretchWidth() ? 1 : 0;
    stretchHeight = style->get_fixedHeight() == 0.0f && style->get_stretchHeight() ? 1 : 0;
    m_Style = style;
}

void GUILayoutItem::ApplyHints(Ref<GUILayoutHints> hints)
{
    if (!hints)
        return;
    const int32_t count = hints->Length();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<GUILayoutHint> hint = (*hints)[i];
        switch (static_cast<GUILayoutHintKind>(hint->kind))
        {
        case GUILayoutHintKind::FixedWidth:
            minWidth = maxWidth = Unbox<float>(hint->value.Get());
            // Clears the style's weight, but a StretchWidth hint later in the array can set it
            // again.
            stretchWidth = 0;
            break;
        case GUILayoutHintKind::FixedHeight:
            minHeight = maxHeight = Unbox<float>(hint->value.Get());
            stretchHeight = 0;
            break;
        case GUILayoutHintKind::MinWidth:
            minWidth = Unbox<float>(hint->value.Get());
            // An unset maximum of 0 is also below the new minimum, so a minimum of 50 on a 0 to 0
            // item gives 50 to 50.
            if (maxWidth < minWidth)
                maxWidth = minWidth;
            break;
        case GUILayoutHintKind::MaxWidth:
            maxWidth = Unbox<float>(hint->value.Get());
            // The latest hint wins: a maximum of 80 on an item of 100 to 120 gives 80 to 80.
            if (maxWidth < minWidth)
                minWidth = maxWidth;
            stretchWidth = 0;
            break;
        case GUILayoutHintKind::MinHeight:
            minHeight = Unbox<float>(hint->value.Get());
            if (maxHeight < minHeight)
                maxHeight = minHeight;
            break;
        case GUILayoutHintKind::MaxHeight:
            maxHeight = Unbox<float>(hint->value.Get());
            if (maxHeight < minHeight)
                minHeight = maxHeight;
            stretchHeight = 0;
            break;
        case GUILayoutHintKind::StretchWidth: stretchWidth = Unbox<int32_t>(hint->value.Get()); break;
        case GUILayoutHintKind::StretchHeight: stretchHeight = Unbox<int32_t>(hint->value.Get()); break;
        // Spacing also lands here and has no effect on a plain item.
        default: break;
        }
    }
    // A zero maximum means "not limited" and is left alone.
    if (maxWidth != 0.0f && maxWidth < minWidth)
        maxWidth = minWidth;
    // The height hints keep their pair in order themselves, so this matters for constructor limits
    // they did not touch: 30 to 10 becomes 30 to 30.
    if (maxHeight != 0.0f && maxHeight < minHeight)
        maxHeight = minHeight;
}

Ref<System::String> GUILayoutItem::ToString()
{
    Ref<System::String> text = ""_s;
    for (int32_t i = 0; i < Statics().indent; ++i)
        text = text + " "_s;
    Ref<System::String::ObjectArray> values = System::String::ObjectArray::New(6);
    (*values)[0] = m_Style ? Ref<System::Object>(m_Style->get_name()) : Ref<System::Object>("(no style)"_s);
    (*values)[1] = System::String::New(GetRtClass()->name);
    (*values)[2] = BoxValue(rect.get_x());
    (*values)[3] = BoxValue(rect.get_xMax());
    (*values)[4] = BoxValue(rect.get_y());
    (*values)[5] = BoxValue(rect.get_yMax());
    // Prints edges, not sizes: x 10 with width 50 shows as 10..60.
    text = text + System::String::Format("{1} [{0}] x {2}..{3} y {4}..{5}"_s, values.Get());
    text = text + " | w "_s + minWidth + " to "_s + maxWidth + (stretchWidth != 0 ? " (stretch)"_s : ""_s);
    text = text + " | h "_s + minHeight + " to "_s + maxHeight + (stretchHeight != 0 ? " (stretch)"_s : ""_s);
    return text;
}

void GUIWordWrapItem::ctor(Ref<GUIStyle> style, Ref<GUIContent> content, Ref<GUILayoutHints> hints)
{
    GUILayoutItem::ctor(0.0f, 0.0f, 0.0f, 0.0f, style);
    // Measuring happens after the request returns, and callers may pass shared temporary content
    // that the next control refills, so the item needs its own copy.
    this->content = New<GUIContent>(content);
    GUILayoutItem::ApplyHints(hints);
    // Saved after the hints and before any measuring, while a nonzero limit can only have come
    // from a hint.
    forcedMinHeight = minHeight;
    forcedMaxHeight = maxHeight;
}

void GUIWordWrapItem::MeasureWidth()
{
    // Fills only the limits still at zero, so a hinted one survives.
    if (minWidth != 0.0f && maxWidth != 0.0f)
        return;
    float measuredMin = 0.0f;
    float measuredMax = 0.0f;
    get_style()->CalcMinMaxWidth(content, measuredMin, measuredMax);
    if (minWidth == 0.0f)
        minWidth = measuredMin;
    if (maxWidth == 0.0f)
        maxWidth = measuredMax;
}

void GUIWordWrapItem::MeasureHeight()
{
    if (forcedMinHeight != 0.0f && forcedMaxHeight != 0.0f)
        return;
    const float height = get_style()->CalcHeight(content, rect.get_width());
    // Tests the saved hint values, not minHeight and maxHeight, which hold the last result;
    // measuring again at another width therefore gives fresh heights. With a hinted maximum of 40
    // and text 18 high, the range is 18 to 40.
    minHeight = forcedMinHeight != 0.0f ? forcedMinHeight : height;
    maxHeight = forcedMaxHeight != 0.0f ? forcedMaxHeight : height;
}

void GUIGridItem::ctor(Ref<ArrayOf<Ref<GUIContent>>> contents, int32_t columns, Ref<GUIStyle> cellStyle,
                       Ref<GUILayoutHints> hints)
{
    minCellWidth = maxCellWidth = minCellHeight = maxCellHeight = -1.0f;
    GUILayoutItem::ctor(0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::get_none());
    count = contents->Length();
    this->columns = columns;
    // Replaces the empty style given to the base constructor, so GetMargin returns the cell
    // style's margin.
    AdoptStyle(cellStyle);
    ApplyHints(hints);
    // Must come before the row and cell sums, which divide by columns and by the row count.
    if (columns == 0 || count == 0)
        return;

    const int32_t rows = RowCount();
    Ref<RectOffset> margin = cellStyle->get_margin();
    // Neighbouring margins overlap, so a gap is the larger of the two: left 4 and right 6 over 3
    // columns give 6 * 2 = 12.
    const int32_t gapX = Mathf::Max(margin->get_left(), margin->get_right()) * (columns - 1);
    const int32_t gapY = Mathf::Max(margin->get_top(), margin->get_bottom()) * (rows - 1);

    if (cellStyle->get_fixedWidth() != 0.0f)
        minCellWidth = maxCellWidth = cellStyle->get_fixedWidth();
    if (cellStyle->get_fixedHeight() != 0.0f)
        minCellHeight = maxCellHeight = cellStyle->get_fixedHeight();
    if (minCellWidth == -1.0f)
    {
        // Hints limit the whole grid, so the gaps come off before sharing: 312 wide with gaps of
        // 12 and 3 columns leaves 100 per cell.
        if (minWidth != 0.0f)
            minCellWidth = (minWidth - static_cast<float>(gapX)) / static_cast<float>(columns);
        if (maxWidth != 0.0f)
            maxCellWidth = (maxWidth - static_cast<float>(gapX)) / static_cast<float>(columns);
    }
    if (minCellHeight == -1.0f)
    {
        if (minHeight != 0.0f)
            minCellHeight = (minHeight - static_cast<float>(gapY)) / static_cast<float>(rows);
        if (maxHeight != 0.0f)
            maxCellHeight = (maxHeight - static_cast<float>(gapY)) / static_cast<float>(rows);
    }
    // Contents are measured only when some cell limit is still unknown.
    if (minCellWidth == -1.0f || maxCellWidth == -1.0f || minCellHeight == -1.0f || maxCellHeight == -1.0f)
    {
        float widest = 0.0f;
        float tallest = 0.0f;
        for (int32_t i = 0; i < count; ++i)
        {
            const Vector2 size = cellStyle->CalcSize((*contents)[i]);
            widest = Mathf::Max(widest, size.x);
            tallest = Mathf::Max(tallest, size.y);
        }
        // A known maximum caps the measured size: with a maximum of 60, a widest content of 90
        // gives 60 to 60, and one of 40 gives 40 to 60.
        if (minCellWidth == -1.0f)
            minCellWidth = maxCellWidth != -1.0f ? Mathf::Min(widest, maxCellWidth) : widest;
        if (maxCellWidth == -1.0f)
            maxCellWidth = minCellWidth != -1.0f ? Mathf::Max(widest, minCellWidth) : widest;
        if (minCellHeight == -1.0f)
            minCellHeight = maxCellHeight != -1.0f ? Mathf::Min(tallest, maxCellHeight) : tallest;
        if (maxCellHeight == -1.0f)
            maxCellHeight = minCellHeight != -1.0f ? Mathf::Max(tallest, minCellHeight) : tallest;
    }
    // Overwrites the hinted totals, so a fixed cell size wins: cells of 50 in 3 columns with gaps
    // of 12 make 162, even under a width hint of 300.
    minWidth = minCellWidth * static_cast<float>(columns) + static_cast<float>(gapX);
    maxWidth = maxCellWidth * static_cast<float>(columns) + static_cast<float>(gapX);
    minHeight = minCellHeight * static_cast<float>(rows) + static_cast<float>(gapY);
    maxHeight = maxCellHeight * static_cast<float>(rows) + static_cast<float>(gapY);
}

// Seven contents in 3 columns give 2 full rows plus 1. The constructor calls this only once
// columns is known to be nonzero.
int32_t GUIGridItem::RowCount() { return Div(count, columns) + (Rem(count, columns) != 0 ? 1 : 0); }

Rect GUIGridItem::GetRect(Ref<ArrayOf<Ref<GUIContent>>> contents, int32_t columns, Ref<GUIStyle> style,
                          Ref<GUILayoutHints> hints)
{
    Ref<GUILayoutItemGroup> group = GUILayoutUtility::Statics().current->currentGroup;
    const int32_t type = Event::get_current()->get_type();
    if (type == static_cast<int32_t>(EventType::Layout))
    {
        group->Add(New<GUIGridItem>(contents, columns, style, hints));
        return Rect(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // Answers before NextItem, so a used event takes no item from the group.
    if (type == static_cast<int32_t>(EventType::Used))
        return GUILayoutItem::Statics().placeholderRect;
    return group->NextItem()->rect;
}
} // namespace KeltoEngine

KELTO_REGISTER_VALUE_TYPE(KeltoEngine::GUILayoutHintKind, "KeltoEngine", "KeltoEngine", "GUILayoutHintKind") {}
KELTO_REGISTER_CLASS(KeltoEngine::GUILayoutHint, "KeltoEngine", "KeltoEngine", "GUILayoutHint") {}
KELTO_REGISTER_CLASS(KeltoEngine::GUILayoutItem, "KeltoEngine", "KeltoEngine", "GUILayoutItem") {}
KELTO_REGISTER_CLASS(KeltoEngine::GUIWordWrapItem, "KeltoEngine", "KeltoEngine", "GUIWordWrapItem") {}
KELTO_REGISTER_CLASS(KeltoEngine::GUIGridItem, "KeltoEngine", "KeltoEngine", "GUIGridItem") {}
