// GUI groups and scroll views. A group makes its rectangle the coordinate
// space and clip of what is drawn until its end; a scroll view is a group
// over a content rectangle, offset by the scroll position, with scrollbars
// where the content does not fit and scrolling by the mouse wheel.
#include "ScriptingApi/IMGUI/GUI.h"

#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUIClip.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUIScrollViewState.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/RectOffset.h"
#include "ScriptingApi/Math/Mathf.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
// Scroll units per wheel step.
constexpr float kWheelStep = 20.0f;

// The three IDs a scrollbar takes in events other than layout and used.
void SkipScrollbarIDs()
{
    // The order matches DoScrollbar, which runs its slider first and then its two step buttons. If
    // a hidden bar took fewer IDs than a drawn one, the controls after it would get other IDs as
    // soon as the bar came or went.
    const GUI::StaticFields& statics = GUI::Statics();
    GUIUtility::GetControlID(statics.sliderHint, FocusType::Passive);
    GUIUtility::GetControlID(statics.repeatButtonHint, FocusType::Passive);
    GUIUtility::GetControlID(statics.repeatButtonHint, FocusType::Passive);
}
} // namespace

// The ID is taken in every event, even when nothing is drawn, so the controls inside the group
// keep theirs. The background is drawn and the mouse tested before the clip is pushed, because
// position is given in the space around the group.
void GUI::BeginGroup(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(Statics().groupHint, FocusType::Passive);
    // A group with neither content nor style only sets up the clip: it draws nothing and leaves
    // mouseUsed alone, so it does not block the mouse.
    if (content != GUIContent::Statics().none || style != GUIStyle::get_none())
    {
        Ref<Event> current = Event::get_current();
        if (current->get_type() == static_cast<int32_t>(EventType::Repaint))
            style->Draw(position, content, id);
        else if (position.Contains(current->get_mousePosition()))
            GUIUtility::set_mouseUsed(true);
    }
    GUIClip::Push(position, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), false);
}

// Removes the top clip whatever pushed it, so each BeginGroup needs exactly one EndGroup, nested
// in order.
void GUI::EndGroup() { GUIClip::Pop(); }

// Looks up the view's state by control ID, records the arguments in it, settles which bars take
// room, runs the bars and pushes the content clip. The returned position is meant to be passed in
// again on the next call. Each call must be matched by EndScrollView, which takes off both the
// state and the clip pushed here.
Vector2 GUI::BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                             bool alwaysShowVertical, Ref<GUIStyle> horizontalScrollbar,
                             Ref<GUIStyle> verticalScrollbar, Ref<GUIStyle> background)
{
    GUIUtility::CheckOnGUI();
    StaticFields& statics = Statics();
    const int32_t id = GUIUtility::GetControlID(statics.scrollViewHint, FocusType::Passive);
    Ref<GUIScrollViewState> state =
        Cast<GUIScrollViewState>(GUIUtility::GetStateObject(TypeObjectOf<GUIScrollViewState>(), id));
    // EndScrollView has no way to return a wheel scroll, so it leaves the new position in the
    // state. Here it replaces the caller's argument once; clearing the flag gives control back to
    // the caller's value.
    if (state->applyPending)
    {
        scrollPosition = state->scrollPosition;
        state->applyPending = false;
    }
    state->position = position;
    // The wheel step in EndScrollView starts from this value.
    state->scrollPosition = scrollPosition;
    state->contentRect = viewRect;
    // The viewport starts at the full size of the view. Only the branch for events other than
    // layout and used shrinks it by the bars.
    state->viewport = Rect(viewRect.get_x(), viewRect.get_y(), position.get_width(), position.get_height());
    statics.scrollViewStates->Push(state);

    Rect clip = position;
    Ref<Event> current = Event::get_current();
    const int32_t type = current->get_type();
    // Layout only reserves the IDs of both bars, six in all, the same number the branch below
    // takes whether its bars are shown or hidden.
    if (type == static_cast<int32_t>(EventType::Layout))
    {
        SkipScrollbarIDs();
        SkipScrollbarIDs();
    }
    else if (type != static_cast<int32_t>(EventType::Used))
    {
        Ref<GUIStyle> none = GUIStyle::get_none();
        bool showH = alwaysShowHorizontal;
        bool showV = alwaysShowVertical;
        auto takeHorizontalBar = [&] {
            clip.set_height(clip.get_height() -
                            (horizontalScrollbar->get_fixedHeight() +
                             static_cast<float>(horizontalScrollbar->get_margin()->get_top())));
            showH = true;
        };
        // The horizontal bar is settled first, so the height test below already sees the reduced
        // height. Taking the vertical bar narrows the clip, so the width has to be tested again.
        // With a 200 by 100 view, 190 by 300 content and bars of 15 plus a margin of 1, the width
        // fits at first; the vertical bar leaves 184, 190 no longer fits, and the horizontal bar
        // cuts the height to 84.
        if (showH || viewRect.get_width() > clip.get_width())
            takeHorizontalBar();
        if (showV || viewRect.get_height() > clip.get_height())
        {
            clip.set_width(clip.get_width() - (verticalScrollbar->get_fixedWidth() +
                                               static_cast<float>(verticalScrollbar->get_margin()->get_left())));
            showV = true;
            if (!showH && viewRect.get_width() > clip.get_width())
                takeHorizontalBar();
        }
        state->viewport = Rect(state->viewport.get_x(), state->viewport.get_y(), clip.get_width(), clip.get_height());

        // Drawn before the bars so that they lie on top, and over the whole view rather than the
        // reduced clip.
        if (type == static_cast<int32_t>(EventType::Repaint) && background != none)
            background->Draw(position, position.Contains(current->get_mousePosition()), false, showH && showV, false);

        if (showH && horizontalScrollbar != none)
        {
            // The bar sits on the bottom edge of the view but is only as wide as the clip, which
            // leaves the corner free beside a vertical bar. Its thumb size is the visible width,
            // so DoScrollbar limits the position to content width minus visible width.
            const float height = horizontalScrollbar->get_fixedHeight();
            scrollPosition.x = HorizontalScrollbar(Rect(position.get_x(), position.get_yMax() - height,
                                                        clip.get_width(), height),
                                                   scrollPosition.x, clip.get_width(), 0.0f, viewRect.get_width(),
                                                   horizontalScrollbar);
        }
        else
        {
            SkipScrollbarIDs();
            // With the none style the view still scrolls, without a bar: content 500 wide in a
            // view 200 wide allows 0 to 300, and Max keeps the limit at 0 for smaller content.
            // With a real style this branch means that the content fits, so the position returns
            // to 0.
            scrollPosition.x = horizontalScrollbar == none
                                   ? Mathf::Clamp(scrollPosition.x, 0.0f,
                                                  Mathf::Max(viewRect.get_width() - position.get_width(), 0.0f))
                                   : 0.0f;
        }
        if (showV && verticalScrollbar != none)
        {
            // The bar starts one left margin past the clip's right edge, in the strip that was
            // taken off the clip's width above.
            scrollPosition.y = VerticalScrollbar(
                Rect(clip.get_xMax() + static_cast<float>(verticalScrollbar->get_margin()->get_left()), clip.get_y(),
                     verticalScrollbar->get_fixedWidth(), clip.get_height()),
                scrollPosition.y, clip.get_height(), 0.0f, viewRect.get_height(), verticalScrollbar);
        }
        else
        {
            SkipScrollbarIDs();
            scrollPosition.y = verticalScrollbar == none
                                   ? Mathf::Clamp(scrollPosition.y, 0.0f,
                                                  Mathf::Max(viewRect.get_height() - position.get_height(), 0.0f))
                                   : 0.0f;
        }
    }
    // Moves the content so that the point at the scroll position, counted from viewRect's origin,
    // falls on the clip's corner. A scroll of 10.4 with viewRect at x 5 gives -15.4, rounded to
    // -15. Only the drawing offset is rounded; the returned position keeps its fraction.
    GUIClip::Push(clip,
                  Vector2(Mathf::Round(-scrollPosition.x - viewRect.get_x()),
                          Mathf::Round(-scrollPosition.y - viewRect.get_y())),
                  Vector2(0.0f, 0.0f), false);
    return scrollPosition;
}

void GUI::EndScrollView(bool handleScrollWheel)
{
    StaticFields& statics = Statics();
    // The state is read before it is popped, because the wheel code below still needs it.
    Ref<GUIScrollViewState> state = statics.scrollViewStates->Peek();
    GUIUtility::CheckOnGUI();
    // The view's rectangle was recorded in the space outside the clip, so the clip has to go
    // before the mouse position is tested against it.
    GUIClip::Pop();
    statics.scrollViewStates->Pop();
    Ref<Event> current = Event::get_current();
    if (!handleScrollWheel || current->get_type() != static_cast<int32_t>(EventType::ScrollWheel) ||
        !state->position.Contains(current->get_mousePosition()))
        return;
    const Vector2 delta = current->get_delta();
    // One wheel step moves 20 units: a delta of 3 from position 290 would reach 350, but 500 of
    // content in a viewport of 184 stops it at 316.
    state->scrollPosition = Vector2(
        Mathf::Clamp(state->scrollPosition.x + delta.x * kWheelStep, 0.0f,
                     state->contentRect.get_width() - state->viewport.get_width()),
        Mathf::Clamp(state->scrollPosition.y + delta.y * kWheelStep, 0.0f,
                     state->contentRect.get_height() - state->viewport.get_height()));
    state->applyPending = true;
    // Using the event changes its type, so an enclosing scroll view that ends later does not
    // scroll for the same wheel step.
    current->Use();
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::GUIScrollViewState, "KeltoEngine", "KeltoEngine", "GUIScrollViewState") {}
