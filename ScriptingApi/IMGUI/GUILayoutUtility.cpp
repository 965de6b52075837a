/*
 * Keeps a tree of requested items for each owner and window and turns it into rectangles. A pass
 * starts with BeginOwner or BeginWindow, which selects the stored state and, on a layout event,
 * replaces its root and area holder. Requests then go through the working state's current group,
 * adding items on layout and reading them back on later events, while the group stack remembers
 * where an end returns to. Layout or LayoutToScreen must run in between, since it places the items
 * whose rectangles later events read.
 */
#include "ScriptingApi/IMGUI/GUILayoutUtility.h"

#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUILayoutItemGroup.h"
#include "ScriptingApi/IMGUI/GUIScrollLayoutGroup.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/GUIUtility.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Screen.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Runtime/Core/Math/Rectf.h"

#include <bit>

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
int32_t CurrentEventType() { return Event::get_current()->get_type(); }
bool IsLayoutEvent(int32_t type) { return type == static_cast<int32_t>(EventType::Layout); }
bool IsUsedEvent(int32_t type) { return type == static_cast<int32_t>(EventType::Used); }

[[noreturn]] void RaiseNotAGroup(int32_t type)
{
    Raise<System::ArgumentException>(
        ("A layout group begins where this pass's layout event recorded a control, on a "_s +
         BoxValue(static_cast<EventType>(type)) + " event: the pass must make the same requests on every event"_s)
            ->ToUtf8()
            .c_str());
}

// Opens group (new or fetched) as the working state's current group.
Ref<GUILayoutItemGroup> Open(Ref<GUILayoutItemGroup> group)
{
    Ref<GUILayoutState> current = GUILayoutUtility::Statics().current;
    // This stack object is shared with the selected state, but currentGroup changes on the working
    // state alone, so the stored state keeps pointing at its root.
    current->groupStack->Push(group.Get());
    current->currentGroup = group;
    return group;
}

// A new root and holder for state and the working state on a layout event;
// the stack object is kept and cleared.
Ref<GUILayoutItemGroup> StartTrees(const Ref<GUILayoutState>& state)
{
    Ref<GUILayoutState> current = GUILayoutUtility::Statics().current;
    Ref<GUILayoutItemGroup> root = New<GUILayoutItemGroup>();
    state->currentGroup = root;
    current->currentGroup = root;
    return root;
}

void StartHolder(const Ref<GUILayoutState>& state, const Ref<GUILayoutItemGroup>& root)
{
    Ref<GUILayoutState> current = GUILayoutUtility::Statics().current;
    // Drops groups left open by an earlier pass, so the new root is again the bottom of the stack.
    // Kept apart from StartTrees because BeginWindow sets up the root between the two.
    current->groupStack->Clear();
    current->groupStack->Push(root.Get());
    Ref<GUILayoutItemGroup> holder = New<GUILayoutItemGroup>();
    state->freeGroups = holder;
    current->freeGroups = holder;
}
} // namespace

void GUILayoutState::ctor()
{
    currentGroup = New<GUILayoutItemGroup>();
    groupStack = New<GroupStack>();
    freeGroups = New<GUILayoutItemGroup>();
    // EndLayoutGroup takes the new current group from the top of the stack, so the root must lie
    // below the first opened group.
    groupStack->Push(currentGroup.Get());
}

void GUILayoutUtility::cctor()
{
    StaticFields& statics = Statics();
    statics.ownerStates = New<StateMap>();
    statics.windowStates = New<StateMap>();
    statics.current = New<GUILayoutState>();
    statics.placeholderRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
}

Ref<GUILayoutState> GUILayoutUtility::SelectState(int32_t id, bool isWindow)
{
    StaticFields& statics = Statics();
    Ref<StateMap> map = isWindow ? statics.windowStates : statics.ownerStates;
    Ref<GUILayoutState> state;
    // A stored null counts as absent and is replaced.
    if (!map->TryGetValue(id, state) || !state)
    {
        state = New<GUILayoutState>();
        map->set_Item(id, state.Get());
    }
    // Copies references, not trees. Starting again from the stored root also lets go of a nested
    // group that the last pass left current.
    statics.current->currentGroup = state->currentGroup;
    statics.current->groupStack = state->groupStack;
    statics.current->freeGroups = state->freeGroups;
    return state;
}

void GUILayoutUtility::BeginOwner(int32_t ownerId)
{
    Ref<GUILayoutState> state = SelectState(ownerId, false);
    if (IsLayoutEvent(CurrentEventType()))
        StartHolder(state, StartTrees(state));
}

void GUILayoutUtility::BeginWindow(int32_t windowId, Ref<GUIStyle> style, Ref<GUILayoutHints> hints)
{
    Ref<GUILayoutState> state = SelectState(windowId, true);
    if (!IsLayoutEvent(CurrentEventType()))
        return;
    Ref<GUILayoutItemGroup> root = StartTrees(state);
    root->set_style(style);
    // An id other than -1 makes Layout treat this root as a window's instead of fitting it to the
    // screen.
    root->windowId = windowId;
    if (hints)
        root->ApplyHints(hints);
    StartHolder(state, root);
}

void GUILayoutUtility::Layout()
{
    Ref<GUILayoutState> current = Statics().current;
    Ref<GUILayoutItemGroup> root = current->currentGroup;
    if (root->windowId == -1)
    {
        // The order of the four steps matters: the height of wrapped text depends on its width, so
        // widths must be placed before heights are measured.
        root->MeasureWidth();
        // The smaller of the root's maximum and the screen's width is used: on a screen 800 wide,
        // 300 stays 300 and 1200 becomes 800.
        root->PlaceHorizontally(0.0f, Mathf::Min(static_cast<float>(Screen::get_width()), root->maxWidth));
        root->MeasureHeight();
        root->PlaceVertically(0.0f, Mathf::Min(static_cast<float>(Screen::get_height()), root->maxHeight));
    }
    else
    {
        LayoutFreeGroup(root);
    }
    LayoutFreeGroups(current->freeGroups);
}

void GUILayoutUtility::LayoutToScreen()
{
    Ref<GUILayoutState> current = Statics().current;
    Ref<GUILayoutItemGroup> root = current->currentGroup;
    root->MeasureWidth();
    root->PlaceHorizontally(0.0f, static_cast<float>(Screen::get_width()));
    root->MeasureHeight();
    root->PlaceVertically(0.0f, static_cast<float>(Screen::get_height()));
    LayoutFreeGroups(current->freeGroups);
}

void GUILayoutUtility::LayoutFreeGroups(Ref<GUILayoutItemGroup> holder)
{
    Ref<GUILayoutItemGroup::ItemList> items = holder->items;
    // BeginLayoutArea puts only groups into the holder, which is what this cast relies on.
    for (int32_t i = 0; i < items->Count(); ++i)
        LayoutFreeGroup(Cast<GUILayoutItemGroup>(items->get_Item(i)));
    // Lets the later events fetch the areas again from the first one.
    holder->ResetCursor();
}

void GUILayoutUtility::LayoutFreeGroup(Ref<GUILayoutItemGroup> group)
{
    if (!group->isWindow)
    {
        // An area keeps the size it was given: the clamp takes the limits
        // from before its own measuring.
        const float keptMinWidth = group->minWidth;
        const float keptMaxWidth = group->maxWidth;
        group->MeasureWidth();
        // Measuring can raise the limits to fit the content, so the measured maximum is clamped
        // back. An area kept at 200/200 whose content needs 300 leaves MeasureWidth with 300/300
        // and is still placed 200 wide.
        group->PlaceHorizontally(group->rect.get_x(), Mathf::Clamp(group->maxWidth, keptMinWidth, keptMaxWidth));
        const float keptMinHeight = group->minHeight;
        const float keptMaxHeight = group->maxHeight;
        group->MeasureHeight();
        group->PlaceVertically(group->rect.get_y(), Mathf::Clamp(group->maxHeight, keptMinHeight, keptMaxHeight));
        return;
    }
    // A window is clamped to the limits found by measuring, so it grows with its content: one 100
    // wide with a measured minimum of 150 becomes 150.
    group->MeasureWidth();
    const Rect window = Internal_GetWindowRect(group->windowId);
    group->PlaceHorizontally(window.get_x(), Mathf::Clamp(window.get_width(), group->minWidth, group->maxWidth));
    group->MeasureHeight();
    group->PlaceVertically(window.get_y(), Mathf::Clamp(window.get_height(), group->minHeight, group->maxHeight));
    // Comes last, when the group has been placed on both axes.
    Internal_MoveWindow(group->windowId, group->rect);
}

Rect GUILayoutUtility::GetRect(Ref<GUIContent> content, Ref<GUIStyle> style, Ref<GUILayoutHints> hints)
{
    return ReserveContentRect(content, style, hints);
}

Rect GUILayoutUtility::GetRect(float width, float height, Ref<GUIStyle> style, Ref<GUILayoutHints> hints)
{
    // Equal minimum and maximum give the item no range to shrink or grow in, unless the hints
    // change them or it stretches.
    return ReserveSizedRect(width, width, height, height, style, hints);
}

Rect GUILayoutUtility::ReserveContentRect(Ref<GUIContent> content, Ref<GUIStyle> style, Ref<GUILayoutHints> hints)
{
    GUIUtility::CheckOnGUI();
    const int32_t type = CurrentEventType();
    Ref<GUILayoutItemGroup> group = Statics().current->currentGroup;
    if (IsLayoutEvent(type))
    {
        // A height that depends on the width cannot be calculated yet, so this item is given the
        // content instead of a finished size.
        if (style->HeightDependsOnWidth())
        {
            group->Add(New<GUIWordWrapItem>(style, content, hints));
        }
        else
        {
            const Vector2 size = style->CalcSize(content);
            group->Add(New<GUILayoutItem>(size.x, size.x, size.y, size.y, style, hints));
        }
        return Statics().placeholderRect;
    }
    if (IsUsedEvent(type))
        return Statics().placeholderRect;
    return group->NextItem()->rect;
}

Rect GUILayoutUtility::ReserveSizedRect(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                        Ref<GUIStyle> style, Ref<GUILayoutHints> hints)
{
    const int32_t type = CurrentEventType();
    Ref<GUILayoutItemGroup> group = Statics().current->currentGroup;
    if (IsLayoutEvent(type))
    {
        group->Add(New<GUILayoutItem>(minWidth, maxWidth, minHeight, maxHeight, style, hints));
        return Statics().placeholderRect;
    }
    if (IsUsedEvent(type))
        return Statics().placeholderRect;
    return group->NextItem()->rect;
}

Rect GUILayoutUtility::LastReservedRect()
{
    const int32_t type = CurrentEventType();
    if (IsLayoutEvent(type) || IsUsedEvent(type))
        return Statics().placeholderRect;
    // Right after EndLayoutGroup this is the rectangle of the ended group, because opening it
    // moved the parent's cursor. Right after a begin the new current group has handed out nothing,
    // and LastItemRect logs an error.
    return Statics().current->currentGroup->LastItemRect();
}

Ref<GUILayoutItemGroup> GUILayoutUtility::BeginLayoutGroup(Ref<GUIStyle> style, Ref<GUILayoutHints> hints,
                                                           GUILayoutGroupKind kind)
{
    const int32_t type = CurrentEventType();
    Ref<GUILayoutItemGroup> parent = Statics().current->currentGroup;
    // A used event also gets a fresh group, so nested requests and the matching EndLayoutGroup
    // find one open without moving the parent's cursor.
    if (IsLayoutEvent(type) || IsUsedEvent(type))
    {
        Ref<GUILayoutItemGroup> group = CreateLayoutGroup(kind);
        group->set_style(style);
        if (hints)
            group->ApplyHints(hints);
        parent->Add(group);
        return Open(group);
    }
    Ref<GUILayoutItemGroup> group = As<GUILayoutItemGroup>(parent->NextItem());
    // The cast gives null when the item is no group, for instance a label recorded on layout where
    // this event begins a group.
    if (!group)
        RaiseNotAGroup(type);
    // The same group object is read again on later events; without the reset it would go on behind
    // the child handed out last.
    group->ResetCursor();
    return Open(group);
}

Ref<GUILayoutItemGroup> GUILayoutUtility::EndLayoutGroup()
{
    Ref<GUILayoutState> current = Statics().current;
    current->groupStack->Pop();
    current->currentGroup = current->groupStack->Peek();
    return current->currentGroup;
}

Ref<GUILayoutItemGroup> GUILayoutUtility::BeginLayoutArea(Ref<GUIStyle> style, GUILayoutGroupKind kind)
{
    const int32_t type = CurrentEventType();
    // Areas come from the holder but go on the same stack, so they take no room in the current
    // group and EndLayoutGroup still returns to it. LayoutFreeGroup later reads the area's
    // rectangle and limits from the group; neither is passed to this call.
    Ref<GUILayoutItemGroup> holder = Statics().current->freeGroups;
    if (IsLayoutEvent(type) || IsUsedEvent(type))
    {
        Ref<GUILayoutItemGroup> group = CreateLayoutGroup(kind);
        group->set_style(style);
        holder->Add(group);
        return Open(group);
    }
    Ref<GUILayoutItemGroup> group = As<GUILayoutItemGroup>(holder->NextItem());
    if (!group)
        RaiseNotAGroup(type);
    group->ResetCursor();
    return Open(group);
}

Ref<GUILayoutItemGroup> GUILayoutUtility::CreateLayoutGroup(GUILayoutGroupKind kind)
{
    switch (kind)
    {
    case GUILayoutGroupKind::Plain: return New<GUILayoutItemGroup>();
    case GUILayoutGroupKind::Scroll: return New<GUIScrollLayoutGroup>();
    }
    // Reached only by a number cast to the enum that matches neither case.
    Raise<System::ArgumentException>("A layout group kind that names no group class");
}

Ref<GUIStyle> GUILayoutUtility::get_spaceStyle()
{
    StaticFields& statics = Statics();
    // Groups recognise a space by this very object, so it must not be replaced while recorded
    // trees refer to it.
    if (!statics.spaceStyle)
        statics.spaceStyle = New<GUIStyle>();
    statics.spaceStyle->set_stretchWidth(false);
    return statics.spaceStyle;
}

Rect GUILayoutUtility::Internal_GetWindowRect(int32_t windowId)
{
    // The bit_cast compiles only while the script and native rectangles have the same size and are
    // trivially copyable.
    return std::bit_cast<Rect>(
        KELTO_ICALL(Rectf (*)(int32_t), "KeltoEngine.GUILayoutUtility::Internal_GetWindowRect(System.Int32)")(windowId));
}

void GUILayoutUtility::Internal_MoveWindow(int32_t windowId, Rect r)
{
    const Rectf native = std::bit_cast<Rectf>(r);
    KELTO_ICALL(void (*)(int32_t, const Rectf*),
                "KeltoEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(System.Int32,KeltoEngine.Rect&)")(
        windowId, &native);
}

void GUILayoutUtility::ForgetDestroyedOwners()
{
    Ref<StateMap> owners = Statics().ownerStates;
    // The keys are copied first: the map cannot change under its own walk.
    Ref<StateMap::Keys> ids = owners->get_Keys();
    for (int32_t i = 0; i < ids->Length(); ++i)
    {
        const int32_t id = (*ids)[i];
        // Removing a state leaves the working state alone, which holds its own references to the
        // groups selected last.
        if (!Internal_OwnerExists(id))
            owners->Remove(id);
    }
}

bool GUILayoutUtility::Internal_OwnerExists(int32_t instanceID)
{
    return KELTO_ICALL(bool (*)(int32_t), "KeltoEngine.GUILayoutUtility::Internal_OwnerExists(System.Int32)")(
        instanceID);
}
} // namespace KeltoEngine

KELTO_REGISTER_VALUE_TYPE(KeltoEngine::GUILayoutGroupKind, "KeltoEngine", "KeltoEngine", "GUILayoutGroupKind") {}
KELTO_REGISTER_CLASS(KeltoEngine::GUILayoutState, "KeltoEngine", "KeltoEngine", "GUILayoutState") {}
KELTO_REGISTER_CLASS(KeltoEngine::GUILayoutUtility, "KeltoEngine", "KeltoEngine", "GUILayoutUtility") {}
