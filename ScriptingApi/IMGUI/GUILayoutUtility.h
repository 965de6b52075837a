#pragma once
// KeltoEngine.GUILayoutUtility: the static class behind automatic layout.
// When an owner uses layout, its GUI function runs first on the layout
// event: every laid-out request records an item in the owner's tree and gets
// a placeholder (0, 0, 1, 1); when the function returns, a driver measures
// and places the tree. Every later event makes the same requests in the same
// order and gets the placed rectangles back through per-group cursors;
// nothing is recorded again until the next layout event. A used event gets
// placeholders and moves no cursor.
//
// Each owner (a GUI behaviour, by instance id) and each window (by window
// id) has a GUILayoutState of its own, in two separate maps; `current` is
// the working state, which shares the selected state's group stack object.
// Window states live for the run; at each level load the states of owners
// that no longer exist are dropped (ForgetDestroyedOwners).
//
// Thread: main thread only, inside GUI passes; the statics have no lock.

#include "ScriptingApi/IMGUI/GUILayoutItem.h"

#include "Platform/Aotrun/System/Collections/Generic/Dictionary.h"
#include "Platform/Aotrun/System/Collections/Generic/Stack.h"

namespace KeltoEngine
{
class GUILayoutItemGroup;

// Which group class a begin creates.
KELTO_ENUM(GUILayoutGroupKind, int32_t, Plain = 0, Scroll = 1)

class GUILayoutState : public System::Object
{
    KELTO_MANAGED_CLASS(GUILayoutState, System::Object)

public:
    using GroupStack = System::Collections::Generic::Stack<GUILayoutItemGroup>;

    // The group that receives (layout event) or supplies (other events) the
    // next item; a stored state always holds its root here.
    KELTO_FIELD(internal, Aotrun::Ref<GUILayoutItemGroup>, currentGroup);
    // The open groups, the root at the bottom.
    KELTO_FIELD(internal, Aotrun::Ref<GroupStack>, groupStack);
    // Holder of the areas: groups laid out each on its own rectangle.
    KELTO_FIELD(internal, Aotrun::Ref<GUILayoutItemGroup>, freeGroups);

    // A new root column on the stack and an empty holder.
    void ctor();
};

class GUILayoutUtility : public System::Object
{
    KELTO_MANAGED_CLASS(GUILayoutUtility, System::Object)

public:
    using StateMap = System::Collections::Generic::Dictionary<int32_t, GUILayoutState>;

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, Aotrun::Ref<StateMap>, ownerStates);
        KELTO_FIELD(internal, Aotrun::Ref<StateMap>, windowStates);
        // The working state, in neither map.
        KELTO_FIELD(internal, Aotrun::Ref<GUILayoutState>, current);
        KELTO_FIELD(internal, Rect, placeholderRect);
        KELTO_FIELD(internal, Aotrun::Ref<GUIStyle>, spaceStyle);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

    // The stored state of id (made when absent), copied into `current`.
    KELTO_METHOD(internal_static, Aotrun::Ref<GUILayoutState>, SelectState, (int32_t id, bool isWindow));
    // On the layout event a new root and holder (the stack cleared, not
    // replaced); on other events the trees of the last layout event.
    KELTO_METHOD(internal_static, void, BeginOwner, (int32_t ownerId));
    // As BeginOwner, the new root taking the window's style, id and hints.
    KELTO_METHOD(internal_static, void, BeginWindow,
                 (int32_t windowId, Aotrun::Ref<GUIStyle> style, Aotrun::Ref<GUILayoutHints> hints));
    // Layout kind 1: an owner's root at (0, 0) no larger than the screen, a
    // window's root over its window; then the areas.
    KELTO_METHOD(internal_static, void, Layout, ());
    // Layout kind 2: the root at exactly the screen size; then the areas.
    KELTO_METHOD(public_static, void, LayoutToScreen, ());
    KELTO_METHOD(internal_static, void, LayoutFreeGroups, (Aotrun::Ref<GUILayoutItemGroup> holder));
    KELTO_METHOD(internal_static, void, LayoutFreeGroup, (Aotrun::Ref<GUILayoutItemGroup> group));

    // Rectangle requests of laid-out controls; hints may be null.
    KELTO_METHOD(internal_static, Rect, GetRect,
                 (Aotrun::Ref<GUIContent> content, Aotrun::Ref<GUIStyle> style, Aotrun::Ref<GUILayoutHints> hints));
    KELTO_METHOD(internal_static, Rect, GetRect,
                 (float width, float height, Aotrun::Ref<GUIStyle> style, Aotrun::Ref<GUILayoutHints> hints));
    // The GUI-pass check first (ArgumentException outside a pass); an item
    // sized to the content, or a word-wrap item when the style's height
    // depends on its width.
    KELTO_METHOD(internal_static, Rect, ReserveContentRect,
                 (Aotrun::Ref<GUIContent> content, Aotrun::Ref<GUIStyle> style, Aotrun::Ref<GUILayoutHints> hints));
    KELTO_METHOD(internal_static, Rect, ReserveSizedRect,
                 (float minWidth, float maxWidth, float minHeight, float maxHeight, Aotrun::Ref<GUIStyle> style,
                  Aotrun::Ref<GUILayoutHints> hints));
    // The rectangle of the item handed out last (placeholder on layout and
    // used events).
    KELTO_METHOD(public_static, Rect, LastReservedRect, ());

    // Opens a group in the current one (layout and used events: a new group;
    // others: the next recorded item, which must be a group, else
    // ArgumentException) and makes it current.
    KELTO_METHOD(internal_static, Aotrun::Ref<GUILayoutItemGroup>, BeginLayoutGroup,
                 (Aotrun::Ref<GUIStyle> style, Aotrun::Ref<GUILayoutHints> hints, GUILayoutGroupKind kind));
    // Pops the open group; the one below becomes current. Ending the root
    // raises InvalidOperationException.
    KELTO_METHOD(internal_static, Aotrun::Ref<GUILayoutItemGroup>, EndLayoutGroup, ());
    // As BeginLayoutGroup in the holder of areas, without hints.
    KELTO_METHOD(internal_static, Aotrun::Ref<GUILayoutItemGroup>, BeginLayoutArea,
                 (Aotrun::Ref<GUIStyle> style, GUILayoutGroupKind kind));
    // A kind that names no group class raises ArgumentException.
    KELTO_METHOD(internal_static, Aotrun::Ref<GUILayoutItemGroup>, CreateLayoutGroup, (GUILayoutGroupKind kind));

    // The style of spaces, one object for the run, its width stretching
    // switched off on every call.
    KELTO_METHOD(internal_static, Aotrun::Ref<GUIStyle>, get_spaceStyle, ());

    // The native window's current rectangle / moves the native window.
    KELTO_METHOD(private_static, Rect, Internal_GetWindowRect, (int32_t windowId));
    KELTO_METHOD(private_static, void, Internal_MoveWindow, (int32_t windowId, Rect r));

    // Called by the engine after each level load: drops the states of owners
    // whose object no longer exists. Window states stay.
    KELTO_METHOD(internal_static, void, ForgetDestroyedOwners, ());
    KELTO_METHOD(private_static, bool, Internal_OwnerExists, (int32_t instanceID));
};
} // namespace KeltoEngine

KELTO_VALUE_TYPE(KeltoEngine::GUILayoutGroupKind)
