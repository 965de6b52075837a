/*
 * Keeps GUI windows alive between events and runs their callbacks. DoWindow only registers a
 * window by ID, with its function, style and current appearance; CallWindowFunction later draws
 * and runs it. DispatchWindowsBefore hands an input event to at most one window, while
 * DispatchWindowsAfter handles layout and repaint for the list. A layout event first marks the
 * windows unused, DoWindow marks them used again, and the later pass drops those left unmarked.
 * The single modal window is held apart from the depth-sorted list.
 */
#include "Runtime/IMGUI/GUIWindows.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/IMGUIState.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>

namespace
{
const char* const kWindowsSourcePath = "Runtime/IMGUI/GUIWindows";

void LogWindowError(const char* message, int line) { LogMessage(message, 0, kWindowsSourcePath, line, kModeError, 0); }

Vector2f StateMouse(const IMGUIState& state)
{
    const InputEvent& event = state.GetEvent();
    return Vector2f(event.mousePosition[0], event.mousePosition[1]);
}

// The window under the mouse: the modal one when the mouse is in it, else the
// first window whose rect holds the mouse seen through the window's matrix.
GUIWindow* WindowUnderMouse(IMGUIState& state)
{
    GUIWindowList* list = state.windows.get();
    if (!list)
        return nullptr;
    if (list->modal && list->modal->rect.Contains(StateMouse(state)))
        return list->modal.get();
    // The list is sorted front to back, so the first hit is the window on top.
    for (const std::unique_ptr<GUIWindow>& window : list->windows)
    {
        // Each window was registered under its own matrix, so the absolute mouse position has to
        // go through that matrix before it can be compared with the window's rectangle.
        const Vector2f mouse = state.clip.ClipWithMatrix(window->matrix, state.clip.GetAbsoluteMousePosition());
        if (window->rect.Contains(mouse))
            return window.get();
    }
    return nullptr;
}

// What a window pass saves and restores around itself.
struct SavedGUIState
{
    ColorRGBA color, backgroundColor, contentColor;
    bool enabled;
    Matrix4x4f matrix;

    explicit SavedGUIState(const IMGUIState& state)
        : color(state.color), backgroundColor(state.backgroundColor), contentColor(state.contentColor),
          enabled(state.enabled), matrix(state.clip.GetMatrix())
    {
    }
    void Restore(IMGUIState& state) const
    {
        state.clip.SetMatrix(state.GetEvent(), matrix);
        state.color = color;
        state.backgroundColor = backgroundColor;
        state.contentColor = contentColor;
        state.enabled = enabled;
    }
};

// Applies what DoWindow captured when the window was registered, not what happens to be current at
// dispatch.
void ApplyWindowAppearance(IMGUIState& state, const GUIWindow& window)
{
    state.color = window.color;
    state.backgroundColor = window.backgroundColor;
    state.contentColor = window.contentColor;
    state.enabled = window.enabled;
    state.clip.SetMatrix(state.GetEvent(), window.matrix);
}
} // namespace

// Drops only what the caller supplies anew with each DoWindow; rectangle, depth and control state
// stay with the window.
void GUIWindow::ReleaseHandles()
{
    function = nullptr;
    style.reset();
}

// Looks through the list and the modal slot alike. DoWindow creates a window only when this finds
// none, so one ID stands for one window.
GUIWindow* GUIWindowList::Find(int32_t id) const
{
    for (const std::unique_ptr<GUIWindow>& window : windows)
    {
        if (window->id == id)
            return window.get();
    }
    return modal && modal->id == id ? modal.get() : nullptr;
}

void GUIWindowList::Sort()
{
    // A stable sort keeps windows of equal depth in their present order.
    std::stable_sort(windows.begin(), windows.end(),
                     [](const std::unique_ptr<GUIWindow>& a, const std::unique_ptr<GUIWindow>& b) {
                         return a->depth < b->depth;
                     });
    // Renumbering from 0 keeps -1 free for a window that is to come to the front. Depths 0, 1 and
    // -1 sort the third window first, and the three then become 0, 1 and 2.
    int32_t depth = 0;
    for (const std::unique_ptr<GUIWindow>& window : windows)
        window->depth = depth++;
    needsSort = false;
}

void GUIWindowList::ReleaseHandles()
{
    for (const std::unique_ptr<GUIWindow>& window : windows)
        window->ReleaseHandles();
    if (modal)
        modal->ReleaseHandles();
}

// Returns the stored rectangle, which differs from the argument after a drag or MoveWindow.
// Callers pass it back in their next call, or the window jumps back.
Rectf DoWindow(IMGUIState& state, int32_t id, const Rectf& rect, GUIWindowFunction function, const GUIContent& content,
               const GUIStyle* style, bool forceRect, bool modal)
{
    if (!state.windows)
        state.windows = std::make_unique<GUIWindowList>();
    GUIWindowList& list = *state.windows;
    GUIWindow* window = list.Find(id);
    if (!window)
    {
        // A second new modal window is refused without being registered, and the caller gets its
        // own rectangle back.
        if (modal && list.modal)
        {
            LogWindowError("You cannot show two modal windows at once", __LINE__);
            return rect;
        }
        auto made = std::make_unique<GUIWindow>();
        made->id = id;
        window = made.get();
        if (modal)
        {
            list.modal = std::move(made);
        }
        else
        {
            list.windows.push_back(std::move(made));
            list.needsSort = true;
        }
    }
    else if (modal && window != list.modal.get())
    {
        // A known window that turns modal moves from the list into the modal slot. The object
        // itself stays where it is, so the pointer remains valid.
        if (!list.modal)
        {
            auto it = std::find_if(list.windows.begin(), list.windows.end(),
                                   [window](const std::unique_ptr<GUIWindow>& w) { return w.get() == window; });
            // Ownership is moved out before the erase, which then removes an empty slot instead of
            // destroying the window.
            list.modal = std::move(*it);
            list.windows.erase(it);
            list.needsSort = true;
        }
        else
        {
            // Here the window stays an ordinary one and is still updated below.
            LogWindowError("Attempting to show modal windows at once; the newer windows will not be modal", __LINE__);
        }
    }

    // A move wins over the caller's rectangle for a single call. If the window was dragged to x 50
    // and the caller still passes 10, this call returns 50 and the next one follows the argument
    // again.
    if (window->moved)
        window->moved = false;
    else
        window->rect = rect;
    window->title = content.text;
    window->tooltip = content.tooltip;
    window->image = content.image;
    // Released first, so that a call without a style does not leave the previous one in place;
    // CallWindowFunction then draws no frame.
    window->ReleaseHandles();
    window->function = std::move(function);
    if (style)
        window->style = *style;
    window->used = true;
    window->enabled = state.enabled;
    window->color = state.color;
    window->backgroundColor = state.backgroundColor;
    window->contentColor = state.contentColor;
    window->matrix = state.clip.GetMatrix();
    window->forceRect = forceRect;
    return window->rect;
}

// Works on the window whose callback is running, since CallWindowFunction sets current only for
// that time.
void DragWindow(IMGUIState& state, const Rectf& area)
{
    GUIWindowList* list = state.windows.get();
    if (!list || !list->current)
    {
        ErrorString("Dragwindow can only be called within a window callback");
        return;
    }
    GUIWindow& window = *list->current;
    // Requested before the event type is looked at, so each event uses up the same number of
    // control IDs.
    const int32_t id = state.GetControlID(0, kGUIFocusPassive);
    InputEvent& event = state.GetEvent();
    const int32_t type = state.GetEventTypeForControl(event, id);
    // The absolute position is used because the window, and with it the local mouse position,
    // moves during the drag.
    const Vector2f absolute = state.clip.GetAbsoluteMousePosition();
    if (type == kGUIMouseDown && area.Contains(event.mousePosition[0], event.mousePosition[1]))
    {
        state.shared->hotControl = id;
        event.type = kGUIUsed;
        const Matrix4x4f& m = window.matrix;
        // Takes the window's corner through its matrix into absolute coordinates, so that
        // dragStart is the distance from the corner to the mouse. With the mouse at 120 and the
        // corner at 100 it is 20, and a later mouse at 150 puts the corner at 130.
        const float cornerX = m.Get(0, 0) * window.rect.x + m.Get(0, 1) * window.rect.y + m.Get(0, 3);
        const float cornerY = m.Get(1, 0) * window.rect.x + m.Get(1, 1) * window.rect.y + m.Get(1, 3);
        window.dragStart[0] = absolute.x - cornerX;
        window.dragStart[1] = absolute.y - cornerY;
        window.dragSize[0] = window.rect.width;
        window.dragSize[1] = window.rect.height;
    }
    else if (type == kGUIMouseUp && state.shared->hotControl == id)
    {
        state.shared->hotControl = 0;
        event.type = kGUIUsed;
    }
    else if (type == kGUIMouseDrag && state.shared->hotControl == id)
    {
        Matrix4x4f inverse;
        // A matrix without an inverse is treated as the identity, so the drag goes on in absolute
        // coordinates.
        if (!InvertMatrix4x4General(window.matrix, inverse))
            inverse = Matrix4x4f::Identity();
        const float px = absolute.x - window.dragStart[0];
        const float py = absolute.y - window.dragStart[1];
        // Brings the new corner back into the window's coordinates. The size is the one stored at
        // mouse down, so dragging changes only the position.
        window.rect = Rectf(inverse.Get(0, 0) * px + inverse.Get(0, 1) * py + inverse.Get(0, 3),
                            inverse.Get(1, 0) * px + inverse.Get(1, 1) * py + inverse.Get(1, 3), window.dragSize[0],
                            window.dragSize[1]);
        // Makes the next DoWindow keep this rectangle instead of the caller's.
        window.moved = true;
        event.type = kGUIUsed;
    }
}

void BringWindowToFront(IMGUIState& state, int32_t id)
{
    GUIWindowList* list = state.windows.get();
    if (!list)
        return;
    GUIWindow* window = list->Find(id);
    // The modal window takes no part in the depth order.
    if (!window || window == list->modal.get())
        return;
    // Starting from 0, depths 0, 1 and 2 give the window -1. A second window raised before the
    // next sort gets -2 and so ends up in front of the first.
    int32_t lowest = 0;
    for (const std::unique_ptr<GUIWindow>& other : list->windows)
        lowest = std::min(lowest, other->depth);
    window->depth = lowest - 1;
    // The list itself is not touched here, so a dispatch loop whose callback calls this keeps its
    // place.
    list->needsSort = true;
}

void FocusWindow(IMGUIState& state, int32_t id)
{
    GUIWindowList* list = state.windows.get();
    if (!list)
        return;
    // While a modal window is open, no other window can take the focus.
    if (!list->modal || list->modal->id == id)
        list->focusedWindow = id;
}

Rectf GetWindowRect(const IMGUIState& state, int32_t id)
{
    const GUIWindow* window = state.windows ? state.windows->Find(id) : nullptr;
    return window ? window->rect : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void MoveWindow(IMGUIState& state, int32_t id, const Rectf& rect)
{
    GUIWindow* window = state.windows ? state.windows->Find(id) : nullptr;
    // An unchanged rectangle does not count as a move, so it does not override what the caller
    // passes next.
    if (window && window->rect != rect)
    {
        window->rect = rect;
        window->moved = true;
    }
}

bool HasModalWindow(const IMGUIState& state) { return state.windows && state.windows->modal; }

// Gives an input event to its window, then hides mouse events from the GUI behind a modal one. The
// callback is the one stored by an earlier DoWindow, because the caller's new registrations have
// not replaced it yet.
void DispatchWindowsBefore(IMGUIState& state, bool clip, bool noModal)
{
    GUIWindowList* list = state.windows.get();
    if (!list)
        return;
    InputEvent& event = state.GetEvent();
    const int32_t type = event.type;
    GUIWindow* modal = noModal ? nullptr : list->modal.get();
    if (type == kGUIRepaint)
    {
        // Repaint runs no window here. It only decides whether controls outside the windows may
        // show hover: not with a modal window, nor with a window under the mouse.
        state.shared->hoverEnabled = !modal && !WindowUnderMouse(state);
        return;
    }
    // CallWindowFunction leaves the window's colours and matrix in the state, so they are saved
    // here and restored at the end.
    const SavedGUIState saved(state);
    if (clip)
        state.clip.BeginEvent(event);

    GUIWindow* target = nullptr;
    switch (type)
    {
    case kGUIMouseDown:
        // -1 stands for no focused window, so a click outside the windows takes the focus away.
        list->focusedWindow = -1;
        target = modal ? modal : WindowUnderMouse(state);
        if (target)
        {
            // Sorted depths start at 0, so -1 makes the clicked window the first. The sort only
            // moves owning pointers, which leaves target valid.
            target->depth = -1;
            list->focusedWindow = target->id;
            list->Sort();
        }
        break;
    case kGUIMouseUp:
    case kGUIMouseMove:
    case kGUIMouseDrag:
        // While a control is hot, the mouse belongs to the focused window even when it leaves that
        // window, so a drag is not lost to a neighbour.
        if (modal)
            target = modal;
        else if (state.shared->hotControl != 0)
            target = list->Find(list->focusedWindow);
        else
            target = WindowUnderMouse(state);
        break;
    case kGUIScrollWheel:
    case kGUIDragUpdated:
    case kGUIDragPerform:
    case kGUIDragExited:
        target = modal ? modal : WindowUnderMouse(state);
        break;
    case kGUILayout:
        for (const std::unique_ptr<GUIWindow>& window : list->windows)
            window->used = false;
        if (list->modal)
            list->modal->used = false;
        break;
    default:
        // Remaining event types follow the focus instead of the mouse.
        target = modal ? modal : list->Find(list->focusedWindow);
        break;
    }
    if (target && target->function)
        CallWindowFunction(state, *target);
    if (modal)
    {
        // Read after the callback, which may have taken or released the hot control. Releases,
        // moves and drags are withheld only while nothing is hot, so a control that holds the
        // mouse can still finish. An event the callback used has changed its type and is left
        // alone.
        const bool noHot = state.shared->hotControl == 0;
        if (event.type == kGUIMouseDown || event.type == kGUIScrollWheel ||
            (noHot && (event.type == kGUIMouseUp || event.type == kGUIMouseMove || event.type == kGUIMouseDrag)))
            event.type = kGUIIgnore;
    }
    saved.Restore(state);
    if (clip)
        state.clip.EndEvent(event);
}

void DispatchWindowsAfter(IMGUIState& state, bool noModal)
{
    GUIWindowList* list = state.windows.get();
    if (!list)
        return;
    InputEvent& event = state.GetEvent();
    const SavedGUIState saved(state);
    GUIWindow* modal = noModal ? nullptr : list->modal.get();
    if (event.type == kGUIRepaint)
    {
        GUIWindow* hovered = modal ? modal : WindowUnderMouse(state);
        // Goes from the last window to the first, so the front one is painted over the others.
        for (size_t i = list->windows.size(); i-- > 0;)
        {
            GUIWindow& window = *list->windows[i];
            // Only the window under the mouse may show hover, and none in the list does while a
            // modal one is open.
            state.shared->hoverEnabled = &window == hovered && !modal;
            CallWindowFunction(state, window);
        }
        state.shared->hoverEnabled = !modal;
    }
    else if (event.type == kGUILayout)
    {
        // Running backwards, an erase does not shift the entries still to be visited.
        for (size_t i = list->windows.size(); i-- > 0;)
        {
            if (!list->windows[i]->used)
            {
                list->windows.erase(list->windows.begin() + static_cast<std::ptrdiff_t>(i));
                list->needsSort = true;
            }
        }
        // An unused modal window is still found at this point, since it is removed only below;
        // hence the extra test of its mark.
        const GUIWindow* focused = list->Find(list->focusedWindow);
        if (!focused || !focused->used)
            list->focusedWindow = -1;
        if (list->modal && !list->modal->used)
            list->modal.reset();
        // Follows the removals, so the depths are renumbered without gaps.
        if (list->needsSort)
            list->Sort();
        if (list->modal)
            CallWindowFunction(state, *list->modal);
        // Uses an index and reads the size again each round, because a callback may append a
        // window through DoWindow and so reallocate the list.
        for (size_t i = 0; i < list->windows.size(); ++i)
            CallWindowFunction(state, *list->windows[i]);
    }
    saved.Restore(state);
    // After layout the functions and styles are kept, since the next event's first pass calls them
    // before the caller registers its windows again. With a modal window they are kept as well,
    // and RepaintModalWindow releases them once it has drawn.
    if (event.type != kGUILayout && !list->modal)
        ReleaseWindowHandles(state);
}

void RepaintModalWindow(IMGUIState& state)
{
    GUIWindowList* list = state.windows.get();
    if (!list || !list->modal || state.GetEvent().type != kGUIRepaint)
        return;
    // The list's repaint ran with hover switched off, so it is enabled again for the modal window.
    state.shared->hoverEnabled = true;
    CallWindowFunction(state, *list->modal);
    ReleaseWindowHandles(state);
}

void ReleaseWindowHandles(IMGUIState& state)
{
    if (state.windows)
        state.windows->ReleaseHandles();
}

// Draws the frame, then runs the callback inside the window's clip group and its own control
// state. Focus, clip and control state are put back here, while colours and matrix stay those of
// the window; the two dispatch passes restore them.
void CallWindowFunction(IMGUIState& state, GUIWindow& window)
{
    GUIWindowList& list = *state.windows;
    ApplyWindowAppearance(state, window);
    list.current = &window;
    InputEvent& event = state.GetEvent();
    // Tested before the clip group is entered, while the mouse and the window's rectangle share
    // the same coordinates.
    const bool mouseInWindow = window.rect.Contains(event.mousePosition[0], event.mousePosition[1]);
    if (event.type == kGUIRepaint && mouseInWindow)
        state.mouseUsed = true;
    const bool hadFocus = state.windowHasFocus;
    // Lets only the focused window's controls show keyboard focus, which DrawWithControlID checks
    // through this flag.
    state.windowHasFocus = hadFocus && list.focusedWindow == window.id;
    if (event.type == kGUIRepaint && window.style)
    {
        GUIContent content;
        content.text = window.title;
        content.tooltip = window.tooltip;
        content.image = window.image;
        // A focused window is drawn with the style's on states, which is how its frame stands out.
        window.style->Draw(state, window.rect, content, mouseInWindow, false, list.focusedWindow == window.id, false);
    }
    state.clip.Push(event, window.rect, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    // BeginOnGUI switches to the window's control state, so the outer one is remembered and put
    // back after EndOnGUI.
    ObjectGUIState* outerObjectState = state.objectState;
    state.BeginOnGUI(window.objectState);
    // The window's own appearance again: BeginOnGUI reset the colours.
    state.color = window.color;
    state.backgroundColor = window.backgroundColor;
    state.contentColor = window.contentColor;
    state.enabled = window.enabled;
    // The function is empty once the handles are released; the begin and end calls around it stay
    // paired either way.
    if (window.function)
        window.function(window.id);
    state.EndOnGUI();
    state.objectState = outerObjectState;
    state.clip.Pop(event);
    // From here on DragWindow reports an error again, as no callback is running.
    list.current = nullptr;
    state.windowHasFocus = hadFocus;
}
