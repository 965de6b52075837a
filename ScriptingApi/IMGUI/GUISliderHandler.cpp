/*
 * Handles one GUI event for a slider or scrollbar along either axis: a value goes in and the value
 * after the event comes out. Process picks a handler by event type, and these share one geometry,
 * in which PixelsPerUnit converts between values and pixels. What must last between events lives
 * outside the handler: the hot control, the drag state kept by control ID, and the paging side and
 * repeat time in GUI. A press starts either a drag, continued by OnDrag, or paging, continued by
 * OnPaint, and a release ends both.
 */
#include "ScriptingApi/IMGUI/GUISliderHandler.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/GUIUtility.h"
#include "ScriptingApi/IMGUI/RectOffset.h"
#include "ScriptingApi/Math/Mathf.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
// Paging repeats: the first after 250 ms held, then every 30 ms.
constexpr float kFirstRepeatDelay = 0.25f;
constexpr float kRepeatInterval = 0.03f;
// Widens the area that takes a press; the thumb is painted at its own size.
constexpr float kMinimumThumbHitSize = 12.0f;

Vector2 MousePosition() { return Event::get_current()->get_mousePosition(); }
} // namespace

GUISliderHandler::GUISliderHandler(Rect position, float value, float size, float start, float end,
                                   Ref<GUIStyle> trackStyle, Ref<GUIStyle> thumbStyle, bool horizontal,
                                   int32_t controlId)
    : position(position), value(value), size(size), start(start), end(end), trackStyle(trackStyle),
      thumbStyle(thumbStyle), horizontal(horizontal), controlId(controlId)
{
}

float GUISliderHandler::Process()
{
    // The handlers below use both styles unchecked, so without them the value passes through.
    if (!trackStyle || !thumbStyle)
        return value;
    switch (static_cast<EventType>(Event::get_current()->GetTypeForControl(controlId)))
    {
    case EventType::MouseDown: return OnPress();
    case EventType::MouseUp: return OnRelease();
    case EventType::MouseDrag: return OnDrag();
    case EventType::Repaint: return OnPaint();
    default: return value;
    }
}

float GUISliderHandler::OnPress()
{
    if (!position.Contains(MousePosition()) || HasNoRange())
        return value;
    // Side 0 means no paging. OnPaint then keeps the control hot while the pointer is on the
    // thumb, so a grab survives repaints.
    GUI::set_scrollTrackSide(0);
    GUIUtility::set_hotControl(controlId);
    Event::get_current()->Use();
    if (ThumbHitRect().Contains(MousePosition()))
    {
        BeginDrag(ClampedValue());
        return value;
    }
    GUI::set_changed(true);
    if (PagesOnTrackPress())
    {
        // The kept state may still say dragging from an earlier press, since OnRelease does not
        // clear it.
        DragState()->dragging = false;
        GUI::set_nextScrollRepeatTime(Time::get_realtimeSinceStartup() + kFirstRepeatDelay);
        GUI::set_scrollTrackSide(PressSide());
        return PagedValue();
    }
    const float v = ValueAtPointer();
    // The drag keeps the unclamped value while the caller gets the clamped one, so after a press
    // beyond the range the pointer must first come back into it before the value moves.
    BeginDrag(v);
    return ClampValue(v);
}

float GUISliderHandler::OnDrag()
{
    if (GUIUtility::get_hotControl() != controlId || HasNoRange())
        return value;
    Ref<GUISliderDragState> drag = DragState();
    if (!drag->dragging)
        return value;
    GUI::set_changed(true);
    Event::get_current()->Use();
    // Measured from the grab, not from the previous event, so clamping does not build up an error.
    // Grabbed at 30 with 2 pixels per unit, a pointer 10 pixels further gives 30 + 10 / 2 = 35.
    return ClampValue(drag->grabValue + (PointerOffset() - drag->grabOffset) / PixelsPerUnit());
}

float GUISliderHandler::OnRelease()
{
    if (GUIUtility::get_hotControl() == controlId)
    {
        Event::get_current()->Use();
        GUIUtility::set_hotControl(0);
    }
    return value;
}

// Paging repeats from here because a button held still sends no drag events. The value passed in
// is drawn first; a paged value is returned for later events.
float GUISliderHandler::OnPaint()
{
    trackStyle->Draw(position, GUIContent::Statics().none, controlId);
    thumbStyle->Draw(ThumbRect(), GUIContent::Statics().none, controlId);
    if (GUIUtility::get_hotControl() != controlId || !position.Contains(MousePosition()) || HasNoRange())
        return value;
    if (ThumbRect().Contains(MousePosition()))
    {
        // Paging ends once the thumb has reached the pointer.
        if (GUI::get_scrollTrackSide() != 0)
            GUIUtility::set_hotControl(0);
        return value;
    }
    GUI::InternalRepaintEditorWindow();
    const float now = Time::get_realtimeSinceStartup();
    // PressSide never yields 0, so a drag, whose side is 0, returns here. Paging also pauses once
    // the pointer is on the other side, which keeps the thumb from swinging back and forth.
    if (now < GUI::get_nextScrollRepeatTime() || PressSide() != GUI::get_scrollTrackSide())
        return value;
    GUI::set_nextScrollRepeatTime(now + kRepeatInterval);
    if (PagesOnTrackPress())
    {
        DragState()->dragging = false;
        GUI::set_changed(true);
        return PagedValue();
    }
    return ClampedValue();
}

float GUISliderHandler::ThumbLength() const
{
    const float fixed = horizontal ? thumbStyle->get_fixedWidth() : thumbStyle->get_fixedHeight();
    if (fixed != 0.0f)
        return fixed;
    Ref<RectOffset> padding = thumbStyle->get_padding();
    return static_cast<float>(horizontal ? padding->get_horizontal() : padding->get_vertical());
}

float GUISliderHandler::TrackPaddingAlong() const
{
    Ref<RectOffset> padding = trackStyle->get_padding();
    return static_cast<float>(horizontal ? padding->get_horizontal() : padding->get_vertical());
}

// A 220 pixel extent with 10 of padding, a 10 pixel thumb and a range of 0 to 100 gives 2. The
// result is negative when end is below start, and start must differ from end.
float GUISliderHandler::PixelsPerUnit() const
{
    const float extent = horizontal ? position.get_width() : position.get_height();
    return (extent - TrackPaddingAlong() - ThumbLength()) / (end - start);
}

// The value is the low edge of a span of size: from 0 to 100 with size 20 it stays within 0 to 80,
// in either direction.
float GUISliderHandler::ClampValue(float v) const
{
    return Mathf::Clamp(v, Mathf::Min(start, end), Mathf::Max(start, end) - size);
}

Rect GUISliderHandler::ThumbRect() const
{
    Ref<RectOffset> padding = trackStyle->get_padding();
    const float left = static_cast<float>(padding->get_left());
    const float top = static_cast<float>(padding->get_top());
    // Along the axis: the thumb's start and length.
    float at = 0.0f;
    float length = ThumbLength();
    if (!HasNoRange())
    {
        const float ppu = PixelsPerUnit();
        if (start < end)
        {
            at = (ClampedValue() - start) * ppu;
            length += size * ppu;
        }
        else
        {
            // On a reversed range the span's high edge lies nearest the track's start. From 100 to
            // 0 at -2 pixels per unit, value 30 with size 20 starts at (30 + 20 - 100) * -2 = 100
            // and adds 40 to the length.
            at = (ClampedValue() + size - start) * ppu;
            length += size * -ppu;
        }
    }
    if (horizontal)
        return Rect(at + position.get_x() + left, position.get_y() + top, length,
                    position.get_height() - static_cast<float>(padding->get_vertical()));
    return Rect(position.get_x() + left, at + position.get_y() + top,
                position.get_width() - static_cast<float>(padding->get_horizontal()), length);
}

// Grows a thin thumb about its centre: 8 pixels wide at x 50 becomes 12 wide at x 48.
Rect GUISliderHandler::ThumbHitRect() const
{
    Rect r = ThumbRect();
    if (r.get_width() < kMinimumThumbHitSize)
        r = Rect(r.get_x() - (kMinimumThumbHitSize - r.get_width()) * 0.5f, r.get_y(), kMinimumThumbHitSize,
                 r.get_height());
    if (r.get_height() < kMinimumThumbHitSize)
        r = Rect(r.get_x(), r.get_y() - (kMinimumThumbHitSize - r.get_height()) * 0.5f, r.get_width(),
                 kMinimumThumbHitSize);
    return r;
}

float GUISliderHandler::MouseAlong() const
{
    const Vector2 mouse = MousePosition();
    return horizontal ? mouse.x : mouse.y;
}

// Counted from the rectangle's edge with the track padding included, the same origin as
// ThumbFarEdge, so PagedValue can compare the two.
float GUISliderHandler::PointerOffset() const
{
    return MouseAlong() - (horizontal ? position.get_x() : position.get_y());
}

float GUISliderHandler::ThumbFarEdge() const
{
    const Rect thumb = ThumbRect();
    return horizontal ? thumb.get_xMax() - position.get_x() : thumb.get_yMax() - position.get_y();
}

// Compares with the thumb's near edge only, so a pointer on the thumb mostly counts as 1; callers
// test for the thumb first.
int32_t GUISliderHandler::PressSide() const
{
    const Rect thumb = ThumbRect();
    return MouseAlong() > (horizontal ? thumb.get_x() : thumb.get_y()) ? 1 : -1;
}

// The result is not clamped. With size 0, start 0, a 10 pixel thumb and 2 pixels per unit, offset
// 65 gives (65 - 5) / 2 = 30.
float GUISliderHandler::ValueAtPointer() const
{
    const Rect thumb = ThumbRect();
    const float extent = horizontal ? thumb.get_width() : thumb.get_height();
    return (PointerOffset() - extent * 0.5f) / PixelsPerUnit() + start - size * 0.5f;
}

// A page is nine tenths of size, so size 20 moves by 18 and keeps some of the old span in view.
// The sign makes a press past the thumb's far edge move it that way on a reversed range too: 50
// becomes 32 from 100 to 0.
float GUISliderHandler::PagedValue() const
{
    const float sign = start > end ? -1.0f : 1.0f;
    const float step = size * sign * 0.9f;
    return ClampValue(PointerOffset() > ThumbFarEdge() ? value + step : value - step);
}

// With size 0 a page would be a step of 0, so such a slider jumps to the pointer instead.
bool GUISliderHandler::PagesOnTrackPress() const { return size != 0.0f && GUI::get_usePageScrollbars(); }

Ref<GUISliderDragState> GUISliderHandler::DragState() const
{
    return Cast<GUISliderDragState>(GUIUtility::GetStateObject(TypeObjectOf<GUISliderDragState>(), controlId));
}

// Stores the pointer offset and value as a pair, the base from which OnDrag works out each later
// value.
void GUISliderHandler::BeginDrag(float v) const
{
    Ref<GUISliderDragState> drag = DragState();
    drag->grabOffset = PointerOffset();
    drag->grabValue = v;
    drag->dragging = true;
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::GUISliderDragState, "KeltoEngine", "KeltoEngine", "GUISliderDragState") {}
KELTO_REGISTER_CLASS(KeltoEngine::GUISliderHandler, "KeltoEngine", "KeltoEngine", "GUISliderHandler") {}
