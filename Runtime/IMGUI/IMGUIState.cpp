/*
 * Holds the one GUI state record and its rules for control IDs, event filtering and keyboard
 * focus. BeginOnGUI attaches a control list and rewinds it; GetControlID then matches hints
 * against that list and, during key-down, notes the neighbours of the focused control, which
 * CycleKeyboardFocus reads from the lists afterwards. The hot control and the ID counter live in a
 * separate static record reached through a pointer, while keyboard control, windows and named
 * controls are moved in from the manager's copy and back.
 */
#include "Runtime/IMGUI/IMGUIState.h"

#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/ObjectGUIState.h"

#include <utility>

namespace
{
std::unique_ptr<IMGUIState> s_IMGUIState;
GUIKeyboardState s_SharedKeyboardState;

bool IsMouseOrDragType(int32_t type)
{
    return type == kGUIMouseDown || type == kGUIMouseUp || type == kGUIDragUpdated || type == kGUIDragPerform;
}
} // namespace

// Defaulted here, not in the header, because destroying the window list's unique_ptr needs the
// complete type, which the header only forward-declares.
GUIPersistentState::GUIPersistentState() = default;
GUIPersistentState::~GUIPersistentState() = default;
GUIPersistentState::GUIPersistentState(GUIPersistentState&&) noexcept = default;
GUIPersistentState& GUIPersistentState::operator=(GUIPersistentState&&) noexcept = default;

IMGUIState::IMGUIState() : shared(&s_SharedKeyboardState), currentEvent(&ownEvent) {}

IMGUIState::~IMGUIState() = default;

// Keeps a pointer to the list, which must outlive the matching EndOnGUI. Colours and flags are
// reset so that one behaviour's changes do not reach the next.
void IMGUIState::BeginOnGUI(ObjectGUIState& state)
{
    objectState = &state;
    color = backgroundColor = contentColor = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    enabled = true;
    changed = false;
    layoutDepth = 1;
    state.ResetForPass();
    ++depth;
}

void IMGUIState::EndOnGUI()
{
    // A name no control has claimed is dropped here; otherwise it would attach to the first
    // control of the next behaviour.
    hasPendingControlName = false;
    pendingControlName.clear();
    mouseTooltip.reset();
    keyboardTooltip.reset();
    objectState = nullptr;
    --depth;
}

int32_t IMGUIState::GetControlID(int32_t hint, int32_t focusType, const Rectf* rect)
{
    if (!objectState)
        return shared->nextControlID++;
    const InputEvent& event = GetEvent();
    // Returns before the cursor moves, so a used event neither consumes nor adds a record.
    if (event.type == kGUIUsed)
        return -1;
    const bool focusable = focusType == kGUIFocusKeyboard;

    ObjectGUIState& list = *objectState;
    int32_t id = 0;
    int32_t recordIndex = -1;
    // The search only runs forward from the cursor, so records it skips cannot match again in this
    // pass. With hints 10, 20, 30 stored, asking for 10 and then 30 leaves the cursor at 3, and a
    // later 20 gets a new record and a new ID.
    for (size_t i = static_cast<size_t>(list.cursor); i < list.controls.size(); ++i)
    {
        if (list.controls[i].hint == hint)
        {
            list.cursor = static_cast<int32_t>(i) + 1;
            id = list.controls[i].id;
            recordIndex = static_cast<int32_t>(i);
            break;
        }
    }
    // 0 can stand for "not found" because the shared counter starts at 1.
    if (id == 0)
    {
        id = shared->nextControlID++;
        GUIControlRecord record;
        record.hint = hint;
        record.id = id;
        record.focusable = focusable;
        list.controls.push_back(record);
        list.cursor = static_cast<int32_t>(list.controls.size());
        recordIndex = list.cursor - 1;
    }

    // Records the Tab neighbours. With focusable IDs 5, 6, 7 and focus on 6: 5 becomes firstID and
    // prevID, 6 moves tabState to 2, 7 becomes nextID and moves it to 3, and lastID ends as 7.
    if (event.type == kGUIKeyDown && enabled && focusable)
    {
        if (list.tabState == 2)
        {
            list.nextID = id;
            list.tabState = 3;
        }
        else if (list.tabState == 1)
        {
            if (list.firstID == -1)
                list.firstID = id;
            if (id == keyboardControl)
            {
                list.tabState = 2;
                list.hasFocus = true;
            }
            else
            {
                list.prevID = id;
            }
        }
        list.lastID = id;
    }
    if (rect && event.type != kGUILayout && event.type != kGUIUsed &&
        (focusType == kGUIFocusKeyboard || focusType > kGUIFocusPassive))
        list.controls[static_cast<size_t>(recordIndex)].rect = *rect;
    // A passive control leaves the pending name for the next control that is not passive. A name
    // used again replaces its earlier entry.
    if (focusType != kGUIFocusPassive && hasPendingControlName)
    {
        if (!namedControls)
            namedControls = std::make_unique<std::map<std::string, GUINamedControl>>();
        (*namedControls)[pendingControlName] = GUINamedControl{id, GetCurrentWindowID()};
        hasPendingControlName = false;
        pendingControlName.clear();
    }
    return id;
}

void IMGUIState::SetMouseTooltip(const UTF16String& tooltip) { mouseTooltip = std::make_unique<UTF16String>(tooltip); }

void IMGUIState::SetKeyboardTooltip(const UTF16String& tooltip)
{
    keyboardTooltip = std::make_unique<UTF16String>(tooltip);
}

int32_t IMGUIState::GetEventType(const InputEvent& event) const
{
    const int32_t type = event.type;
    // A disabled GUI must still be laid out and drawn, so only input is turned into ignore.
    if (!enabled)
        return type == kGUIRepaint || type == kGUILayout || type == kGUIUsed ? type : kGUIIgnore;
    if (IsMouseOrDragType(type) && !clip.IsMouseInside())
        return kGUIIgnore;
    return type;
}

int32_t IMGUIState::GetEventTypeForControl(const InputEvent& event, int32_t controlID) const
{
    const int32_t hot = shared->hotControl;
    if (hot == 0)
        return GetEventType(event);
    const int32_t type = event.type;
    // These range tests rely on the numeric order of the event types. While a control is hot, it
    // keeps receiving mouse events outside the clip area, so a drag can leave it; other controls
    // get them only inside.
    if (type >= kGUIMouseDown && type <= kGUIMouseDrag)
    {
        if (!enabled)
            return kGUIIgnore;
        return clip.IsMouseInside() || controlID == hot ? type : kGUIIgnore;
    }
    if (type >= kGUIKeyDown && type <= kGUIScrollWheel)
    {
        if (!enabled)
            return kGUIIgnore;
        // The control with keyboard focus also gets these events when the mouse is outside the
        // clip area, since typing does not depend on the mouse position.
        return clip.IsMouseInside() || controlID == hot || controlID == keyboardControl ? type : kGUIIgnore;
    }
    return type;
}

void IMGUIState::CycleKeyboardFocus(const std::vector<ObjectGUIState*>& lists, bool forward)
{
    const int32_t n = static_cast<int32_t>(lists.size());
    int32_t q = -1;
    for (int32_t i = 0; i < n; ++i)
    {
        if (lists[static_cast<size_t>(i)]->hasFocus)
        {
            q = i;
            break;
        }
    }
    // Stays 0, which clears the keyboard focus, when no list offers a focusable control.
    int32_t result = 0;
    if (forward)
    {
        if (q >= 0 && lists[static_cast<size_t>(q)]->nextID != -1)
        {
            result = lists[static_cast<size_t>(q)]->nextID;
        }
        else if (n > 0)
        {
            const int32_t start = q >= 0 ? q + 1 : 1;
            for (int32_t k = 0; k < n; ++k)
            {
                const ObjectGUIState* list = lists[static_cast<size_t>((start + k) % n)];
                if (list->firstID != -1)
                {
                    result = list->firstID;
                    break;
                }
            }
        }
    }
    else
    {
        if (q >= 0 && lists[static_cast<size_t>(q)]->prevID != -1)
        {
            result = lists[static_cast<size_t>(q)]->prevID;
        }
        else if (n > 0)
        {
            // Walks backwards with wrap-around and tries the focused list itself last. With n = 3
            // and q = 0, start is -1 and the indices are 2, 1, 0; the added n is needed because %
            // keeps the negative sign.
            const int32_t start = q >= 0 ? q - 1 : n - 1;
            for (int32_t k = 0; k < n; ++k)
            {
                const ObjectGUIState* list = lists[static_cast<size_t>(((start - k) % n + n) % n)];
                if (list->lastID != -1)
                {
                    result = list->lastID;
                    break;
                }
            }
        }
    }
    keyboardControl = result;
}

// The pointers are moved, leaving the manager's copy null until StorePersistentState. Loading
// twice without a store between would replace the state's windows and names with null and destroy
// them.
void IMGUIState::LoadPersistentState(GUIPersistentState& persistent)
{
    keyboardControl = persistent.keyboardControl;
    windowHasFocus = persistent.windowHasFocus;
    windows = std::move(persistent.windows);
    namedControls = std::move(persistent.namedControls);
}

void IMGUIState::StorePersistentState(GUIPersistentState& persistent)
{
    persistent.keyboardControl = keyboardControl;
    persistent.windowHasFocus = windowHasFocus;
    persistent.windows = std::move(windows);
    persistent.namedControls = std::move(namedControls);
}

int32_t IMGUIState::GetCurrentWindowID() const
{
    return windows && windows->current ? windows->current->id : -1;
}

IMGUIState* GetIMGUIStatePtr() { return s_IMGUIState.get(); }

// Must be called only between CreateIMGUIState and DestroyIMGUIState, as the pointer is not
// checked.
IMGUIState& GetIMGUIState() { return *s_IMGUIState; }

void CreateIMGUIState()
{
    // The shared record is static and outlives the state, so it is reset by hand to restart the
    // IDs at 1 with no hot control.
    s_SharedKeyboardState = GUIKeyboardState();
    s_IMGUIState = std::make_unique<IMGUIState>();
}

void DestroyIMGUIState() { s_IMGUIState.reset(); }
