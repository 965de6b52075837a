/*
 * Sizes and positions the children of a column or row and hands their rectangles back in recorded
 * order. Width and height share one pair of rules, Measure and Place, which reach the matching
 * fields through an Axis value. Measuring runs bottom up: children first, then the group's limits,
 * content sums and perhaps its margins. Place on the same axis then uses these to divide the size
 * top down, so each axis must be measured before it is placed. On later events NextItem walks the
 * same list by cursor, and LastItemRect looks back one step.
 */
#include "ScriptingApi/IMGUI/GUILayoutItemGroup.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUILayoutUtility.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/RectOffset.h"
#include "ScriptingApi/Math/Mathf.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <cmath>

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
// Halves away from zero, as pixel positions along a group's axis round.
float RoundPixel(float value) { return std::round(value); }

// Compares the objects, not their contents: a second style set up just like the space style still
// counts as an ordinary one.
bool IsStyle(const Ref<GUIStyle>& style, const Ref<GUIStyle>& other) { return style.Get() == other.Get(); }

// The one-axis view of a group's pass: the limits, margins and results of
// either the horizontal or the vertical direction, so the shared rules are
// written once.
struct Axis
{
    bool horizontal;

    float& Min(GUILayoutItem& item) const { return horizontal ? item.minWidth : item.minHeight; }
    float& Max(GUILayoutItem& item) const { return horizontal ? item.maxWidth : item.maxHeight; }
    int32_t& Stretch(GUILayoutItem& item) const { return horizontal ? item.stretchWidth : item.stretchHeight; }
    int32_t Lead(const Ref<RectOffset>& m) const { return horizontal ? m->get_left() : m->get_top(); }
    int32_t Trail(const Ref<RectOffset>& m) const { return horizontal ? m->get_right() : m->get_bottom(); }
    void SetLead(const Ref<RectOffset>& m, int32_t v) const { horizontal ? m->set_left(v) : m->set_top(v); }
    void SetTrail(const Ref<RectOffset>& m, int32_t v) const { horizontal ? m->set_right(v) : m->set_bottom(v); }
    float& ContentMin(GUILayoutItemGroup& g) const { return horizontal ? g.contentMinWidth : g.contentMinHeight; }
    float& ContentMax(GUILayoutItemGroup& g) const { return horizontal ? g.contentMaxWidth : g.contentMaxHeight; }
    int32_t& StretchSum(GUILayoutItemGroup& g) const { return horizontal ? g.stretchSumX : g.stretchSumY; }
    // Adoption of the children's margins is stopped by a hint on the other axis.
    bool CrossHinted(const GUILayoutItemGroup& g) const { return horizontal ? g.heightHintGiven : g.widthHintGiven; }
    // The group's children run along this axis.
    bool Along(const GUILayoutItemGroup& g) const { return horizontal != g.isVertical; }
    bool StyleStretches(const Ref<GUIStyle>& s) const { return horizontal ? s->get_stretchWidth() : s->get_stretchHeight(); }
    float Fixed(const Ref<GUIStyle>& s) const { return horizontal ? s->get_fixedWidth() : s->get_fixedHeight(); }
    int32_t Total(const Ref<RectOffset>& m) const { return horizontal ? m->get_horizontal() : m->get_vertical(); }
    void Measure(GUILayoutItem& item) const { horizontal ? item.MeasureWidth() : item.MeasureHeight(); }
    void Place(GUILayoutItem& item, float at, float size) const
    {
        horizontal ? item.PlaceHorizontally(at, size) : item.PlaceVertically(at, size);
    }
};

// Fills the group's limits, content sums and stretch on one axis. Limits already on the group are
// input: a second run on the same group would take the first run's nonzero maximum for a given one
// and set the stretch to 0.
void Measure(GUILayoutItemGroup& group, const Axis axis)
{
    Ref<GUIStyle> style = group.get_style();
    Ref<GUILayoutItemGroup::ItemList> items = group.items;
    const int32_t count = items->Count();
    if (count == 0)
    {
        // Hinted limits are replaced; fixed size and stretch stay untouched.
        axis.Min(group) = axis.Max(group) = static_cast<float>(axis.Total(style->get_padding()));
        // Leaves the content sums as they were; Place also returns early for a group without
        // children and does not read them.
        return;
    }
    Ref<GUIStyle> space = GUILayoutUtility::get_spaceStyle();
    float& contentMin = axis.ContentMin(group);
    float& contentMax = axis.ContentMax(group);
    int32_t& stretchSum = axis.StretchSum(group);
    contentMin = contentMax = 0.0f;
    stretchSum = 0;
    int32_t lead = 0;
    int32_t trail = 0;
    bool first = true;
    if (axis.Along(group))
    {
        int32_t previousTrail = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<GUILayoutItem> child = items->get_Item(i);
            // Must come before GetMargin: a child group in the empty style may take over its own
            // children's margins while it is measured.
            axis.Measure(*child);
            // A space adds its bare size and leaves previousTrail alone, so the margins on its two
            // sides still collapse with each other.
            if (IsStyle(child->get_style(), space))
            {
                contentMin += axis.Min(*child);
                contentMax += axis.Max(*child);
            }
            else
            {
                Ref<RectOffset> margin = child->GetMargin();
                int32_t gap = 0;
                // The first child's leading margin stays out of the sum, since it is counted below
                // as the group's margin or within its padding. Two children of 20 with margins 4/4
                // and 6/6 and spacing 5 give 20 + 5, then 20 + 5 + 6, and 51 once the surplus
                // spacing is taken off; lead is 4 and trail 6.
                if (first)
                    first = false;
                else
                    gap = Mathf::Max(previousTrail, axis.Lead(margin));
                contentMin += axis.Min(*child) + group.spacing + static_cast<float>(gap);
                contentMax += axis.Max(*child) + group.spacing + static_cast<float>(gap);
                previousTrail = axis.Trail(margin);
            }
            stretchSum += axis.Stretch(*child);
        }
        contentMin -= group.spacing;
        contentMax -= group.spacing;
        lead = axis.Lead(items->get_Item(0)->GetMargin());
        trail = previousTrail;
    }
    else
    {
        // Across the axis every child has the whole size: the group takes the
        // largest, and the smallest outer margins become its own.
        const bool withMargins = axis.horizontal;
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<GUILayoutItem> child = items->get_Item(i);
            axis.Measure(*child);
            if (!IsStyle(child->get_style(), space))
            {
                Ref<RectOffset> margin = child->GetMargin();
                if (first)
                {
                    lead = axis.Lead(margin);
                    trail = axis.Trail(margin);
                    first = false;
                }
                else
                {
                    lead = Mathf::Min(lead, axis.Lead(margin));
                    trail = Mathf::Min(trail, axis.Trail(margin));
                }
                // In a column the widths compete with margins included. A minimum of 50 with
                // margins 4/4 counts 58, and 40 with margins 2/2 counts 44; the smallest margins,
                // 2 and 2, come off again below and leave 54. Heights in a row compete without
                // margins.
                const float extent = withMargins ? static_cast<float>(axis.Total(margin)) : 0.0f;
                contentMin = Mathf::Max(axis.Min(*child) + extent, contentMin);
                contentMax = Mathf::Max(axis.Max(*child) + extent, contentMax);
            }
            stretchSum += axis.Stretch(*child);
        }
        if (withMargins)
        {
            contentMin -= static_cast<float>(lead + trail);
            contentMax -= static_cast<float>(lead + trail);
        }
    }

    float paddingLead = 0.0f;
    float paddingTrail = 0.0f;
    // A group in the empty style passes its outer margins up to its parent, which reads them
    // through GetMargin, and adds no padding. Otherwise they are merged with the padding inside
    // the group: padding 3 and lead 5 take 5, not 8.
    if (IsStyle(style, GUIStyle::get_none()) && !axis.CrossHinted(group))
    {
        axis.SetLead(group.groupMargin, lead);
        axis.SetTrail(group.groupMargin, trail);
    }
    else
    {
        Ref<RectOffset> padding = style->get_padding();
        paddingLead = static_cast<float>(Mathf::Max(axis.Lead(padding), lead));
        paddingTrail = static_cast<float>(Mathf::Max(axis.Trail(padding), trail));
    }
    float& min = axis.Min(group);
    float& max = axis.Max(group);
    min = Mathf::Max(min, contentMin + paddingLead + paddingTrail);
    // A maximum of 0 means none was given, so the children decide and their stretch is added to
    // the group's own. A given maximum switches stretching off.
    if (max == 0.0f)
    {
        axis.Stretch(group) += stretchSum + (axis.StyleStretches(style) ? 1 : 0);
        max = contentMax + paddingLead + paddingTrail;
    }
    else
    {
        axis.Stretch(group) = 0;
    }
    // Content larger than a given maximum wins: maximum 100 with minimum 120 becomes 120.
    max = Mathf::Max(max, min);
    const float fixed = axis.Fixed(style);
    // Comes last because a fixed size in the style overrides content and hints alike.
    if (fixed != 0.0f)
    {
        min = max = fixed;
        axis.Stretch(group) = 0;
    }
}

void Place(GUILayoutItemGroup& group, const Axis axis, float at, float size)
{
    Ref<GUILayoutItemGroup::ItemList> items = group.items;
    const int32_t count = items->Count();
    if (count == 0)
        return;
    // Moves only the origin of the children; the group's own placement has already received the
    // real position.
    if (group.localCoords)
        at = 0.0f;
    Ref<GUIStyle> style = group.get_style();
    const bool emptyStyle = IsStyle(style, GUIStyle::get_none());
    if (!axis.Along(group))
    {
        // Every child spans the whole size, less its margins (or the padding).
        Ref<RectOffset> padding = emptyStyle ? Ref<RectOffset>() : style->get_padding();
        // Widens the span by the group's margins so that each child can take off its own in full.
        // With the group at 10, size 54 and margins 2/2, start is 8 and whole 58; a child with
        // margins 4/4 gets 12 and 50.
        const float start = emptyStyle ? at - static_cast<float>(axis.Lead(group.groupMargin)) : at;
        const float whole = emptyStyle ? size + static_cast<float>(axis.Total(group.groupMargin)) : size;
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<GUILayoutItem> child = items->get_Item(i);
            Ref<RectOffset> margin = child->GetMargin();
            float childAt = 0.0f;
            float childSize = 0.0f;
            if (emptyStyle)
            {
                childAt = start + static_cast<float>(axis.Lead(margin));
                childSize = whole - static_cast<float>(axis.Total(margin));
            }
            else
            {
                const int32_t lead = Mathf::Max(axis.Lead(margin), axis.Lead(padding));
                const int32_t trail = Mathf::Max(axis.Trail(margin), axis.Trail(padding));
                childAt = start + static_cast<float>(lead);
                childSize = whole - static_cast<float>(trail) - static_cast<float>(lead);
            }
            // A child without stretch keeps to its own limits, even if that leaves room or runs
            // over; a stretching child takes the whole span.
            if (axis.Stretch(*child) == 0)
                childSize = Mathf::Clamp(childSize, axis.Min(*child), axis.Max(*child));
            axis.Place(*child, childAt, childSize);
        }
        return;
    }

    if (!emptyStyle)
    {
        Ref<RectOffset> padding = style->get_padding();
        const float paddingLead =
            static_cast<float>(Mathf::Max(axis.Lead(padding), axis.Lead(items->get_Item(0)->GetMargin())));
        const float paddingTrail =
            static_cast<float>(Mathf::Max(axis.Trail(padding), axis.Trail(items->get_Item(count - 1)->GetMargin())));
        at += paddingLead;
        size -= paddingLead + paddingTrail;
    }
    const float available = size - group.spacing * static_cast<float>(count - 1);
    const float contentMin = axis.ContentMin(group);
    const float contentMax = axis.ContentMax(group);
    const int32_t stretchSum = axis.StretchSum(group);
    float t = 0.0f;
    // Measures how far the group gets from the sum of minimums to the sum of maximums. Sums of 100
    // and 200 with 150 available give 0.5, so a child with limits 20 and 60 gets 40. Equal sums
    // leave t at 0 and avoid a division by zero; too little room also gives 0, and the children
    // run past the end.
    if (contentMin != contentMax)
        t = Mathf::Clamp((available - contentMin) / (contentMax - contentMin), 0.0f, 1.0f);
    // Room beyond the maximums is shared by stretch: 260 available, a maximum of 200 and a stretch
    // sum of 3 give 20 per unit, so a child with stretch 2 grows by 40. If nothing stretches, the
    // rest stays empty.
    float extra = 0.0f;
    if (available > contentMax && stretchSum > 0)
        extra = (available - contentMax) / static_cast<float>(stretchSum);

    Ref<GUIStyle> space = GUILayoutUtility::get_spaceStyle();
    int32_t previousTrail = 0;
    bool first = true;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<GUILayoutItem> child = items->get_Item(i);
        const float childSize =
            Mathf::Lerp(axis.Min(*child), axis.Max(*child), t) + extra * static_cast<float>(axis.Stretch(*child));
        if (!IsStyle(child->get_style(), space))
        {
            Ref<RectOffset> margin = child->GetMargin();
            int32_t gap = axis.Lead(margin);
            // The first child's leading margin belongs to the group's padding or outer margin, not
            // to a gap between children.
            if (first)
            {
                gap = 0;
                first = false;
            }
            at += static_cast<float>(Mathf::Max(previousTrail, gap));
            previousTrail = axis.Trail(margin);
        }
        // Only the placed values are rounded; at runs on unrounded so that errors do not add up.
        // Three children of 10.4 without gaps start at 0, 10 and 21, from 0, 10.4 and 20.8.
        axis.Place(*child, RoundPixel(at), RoundPixel(childSize));
        at += childSize + group.spacing;
    }
}
} // namespace

void GUILayoutItemGroup::ctor()
{
    items = New<ItemList>();
    isVertical = true;
    windowId = -1;
    stretchSumX = stretchSumY = 100;
    contentMinWidth = contentMaxWidth = contentMinHeight = contentMaxHeight = 100.0f;
    // AdoptStyle writes into this object without a null check, so it has to exist before a style
    // is adopted.
    groupMargin = New<RectOffset>();
    // The zero maximums matter: Measure reads 0 as no limit given.
    GUILayoutItem::ctor(0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::get_none());
}

void GUILayoutItemGroup::Add(Ref<GUILayoutItem> item) { items->Add(item.Get()); }

Ref<GUILayoutItem> GUILayoutItemGroup::NextItem()
{
    const int32_t count = items->Count();
    // Checked before the cursor moves, so after a failed request LastItemRect still answers with
    // the last child, if there is one.
    if (cursor >= count)
    {
        const auto raw = static_cast<EventType>(Event::get_current()->get_rawType());
        Raise<System::ArgumentException>(
            ("Layout request "_s + cursor + " asked of a group holding "_s + count + " items on a "_s +
             BoxValue(raw) + " event: this event made more layout requests than the layout event recorded"_s)
                ->ToUtf8()
                .c_str());
    }
    return items->get_Item(cursor++);
}

Rect GUILayoutItemGroup::LastItemRect()
{
    const int32_t count = items->Count();
    if (cursor == 0)
    {
        Debug::LogError("No layout item of this group has been handed out yet: the last rectangle is unknown"_s);
        return GUILayoutItem::Statics().placeholderRect;
    }
    if (cursor > count)
    {
        const auto type = static_cast<EventType>(Event::get_current()->get_type());
        Debug::LogError("Last layout rectangle asked at request "_s + cursor + " of a group holding "_s + count +
                        " items on a "_s + BoxValue(type) + " event"_s);
        return GUILayoutItem::Statics().placeholderRect;
    }
    return items->get_Item(cursor - 1)->rect;
}

void GUILayoutItemGroup::ResetCursor() { cursor = 0; }

// Gives the group's own object rather than the style's margin, so a parent sees the margins
// adopted in Measure.
Ref<RectOffset> GUILayoutItemGroup::GetMargin() { return groupMargin; }

// Copies the four numbers instead of sharing the style's object: Measure may later write into
// groupMargin, and that must not change the style.
void GUILayoutItemGroup::AdoptStyle(Ref<GUIStyle> style)
{
    GUILayoutItem::AdoptStyle(style);
    Ref<RectOffset> margin = style->get_margin();
    groupMargin->set_left(margin->get_left());
    groupMargin->set_right(margin->get_right());
    groupMargin->set_top(margin->get_top());
    groupMargin->set_bottom(margin->get_bottom());
}

void GUILayoutItemGroup::ApplyHints(Ref<GUILayoutHints> hints)
{
    if (!hints)
        return;
    GUILayoutItem::ApplyHints(hints);
    const int32_t count = hints->Length();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<GUILayoutHint> hint = (*hints)[i];
        switch (static_cast<GUILayoutHintKind>(hint->kind))
        {
        // A minimum or maximum counts as much as a fixed size. A width hint keeps Measure from
        // adopting the top and bottom margins, a height hint the left and right ones.
        case GUILayoutHintKind::FixedWidth:
        case GUILayoutHintKind::MinWidth:
        case GUILayoutHintKind::MaxWidth: widthHintGiven = true; break;
        case GUILayoutHintKind::FixedHeight:
        case GUILayoutHintKind::MinHeight:
        case GUILayoutHintKind::MaxHeight: heightHintGiven = true; break;
        case GUILayoutHintKind::Spacing: spacing = static_cast<float>(Unbox<int32_t>(hint->value.Get())); break;
        default: break;
        }
    }
}

void GUILayoutItemGroup::MeasureWidth() { Measure(*this, Axis{true}); }
void GUILayoutItemGroup::MeasureHeight() { Measure(*this, Axis{false}); }

void GUILayoutItemGroup::PlaceHorizontally(float x, float width)
{
    GUILayoutItem::PlaceHorizontally(x, width);
    Place(*this, Axis{true}, x, width);
}

void GUILayoutItemGroup::PlaceVertically(float y, float height)
{
    GUILayoutItem::PlaceVertically(y, height);
    Place(*this, Axis{false}, y, height);
}

Ref<System::String> GUILayoutItemGroup::ToString()
{
    // Taken before the shared indent grows, so the closing brace lines up with the opening line
    // while nested groups print four spaces deeper.
    Ref<System::String> indentation = ""_s;
    for (int32_t i = 0; i < GUILayoutItem::Statics().indent; ++i)
        indentation = indentation + " "_s;
    Ref<System::String> text = indentation + GUILayoutItem::ToString() + " content height "_s + contentMinHeight +
                               " {\n"_s;
    GUILayoutItem::Statics().indent += 4;
    const int32_t count = items->Count();
    for (int32_t i = 0; i < count; ++i)
        text = text + items->get_Item(i)->ToString() + "\n"_s;
    text = text + indentation + "}"_s;
    GUILayoutItem::Statics().indent -= 4;
    return text;
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::GUILayoutItemGroup, "KeltoEngine", "KeltoEngine", "GUILayoutItemGroup") {}
