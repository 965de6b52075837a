#pragma once
// GUITextEditState: the editing state of one text field - its text (in
// content), cursor and selection indices, rectangle and style, focus, the
// scroll offset that keeps the cursor visible, and the on-screen keyboard
// opened for it. Text fields keep one per control ID in the control state
// cache and refresh it on every call; a fresh instance also bridges to the
// engine's copy buffer (Paste then read the text; a new content, OnGainFocus,
// Copy). Indices count UTF-16 units; the selection runs between the smaller
// and the larger of cursorIndex and selectIndex.
//
// Thread: main thread only.

#include "ScriptingApi/Math/Rect.h"
#include "ScriptingApi/Math/Vector2.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class GUIContent;
class GUIStyle;
class TouchScreenKeyboard;

class GUITextEditState : public System::Object
{
    KELTO_MANAGED_CLASS(GUITextEditState, System::Object)

public:
    KELTO_FIELD(public, Aotrun::Ref<TouchScreenKeyboard>, touchKeyboard);
    KELTO_FIELD(public, int32_t, cursorIndex);
    KELTO_FIELD(public, int32_t, selectIndex);
    KELTO_FIELD(public, int32_t, controlId);
    KELTO_FIELD(public, Aotrun::Ref<GUIContent>, content);
    KELTO_FIELD(public, Aotrun::Ref<GUIStyle>, style);
    KELTO_FIELD(public, Rect, position);
    KELTO_FIELD(public, bool, multiline);
    KELTO_FIELD(public, bool, cursorMemorySet);
    // Copying out of the field is refused.
    KELTO_FIELD(public, bool, isPassword);
    // The field was the keyboard control when last seen.
    KELTO_FIELD(public, bool, hasFocus);
    // Pixels; x is not clamped and may be negative.
    KELTO_FIELD(public, Vector2, scrollOffset);
    KELTO_FIELD(public, bool, scrollPending);
    KELTO_FIELD(public, Vector2, cursorPixelPos);
    KELTO_FIELD(public, int32_t, rememberedCursorIndex);
    KELTO_FIELD(public, Aotrun::Ref<System::String>, savedText);
    KELTO_FIELD(public, int32_t, savedCursorIndex);
    KELTO_FIELD(public, int32_t, savedSelectIndex);

    // An empty content, the shared empty style, no remembered cursor.
    void ctor();

    KELTO_METHOD(public, void, ClearCursorMemory, ());
    // Single-line: selects all; multi-line: cursor and selection at 0.
    KELTO_METHOD(public, void, OnGainFocus, ());
    KELTO_METHOD(public, void, OnLoseFocus, ());
    KELTO_METHOD(public, void, SelectAll, ());
    // Indices beyond the text are lowered to its length first (negative ones
    // raise ArgumentOutOfRangeException); false when nothing is selected.
    KELTO_METHOD(public, bool, DeleteSelection, ());
    // A null replacement raises ArgumentNullException after the deletion.
    KELTO_METHOD(public, void, ReplaceSelection, (Aotrun::Ref<System::String> replacement));
    KELTO_METHOD(public, void, UpdateScrollOffsetIfPending, ());
    KELTO_METHOD(public, void, UpdateScrollOffset, ());
    KELTO_METHOD(public, void, SaveBackup, ());
    // Nothing when nothing is selected or the field is a password.
    KELTO_METHOD(public, void, Copy, ());
    // False, changing nothing, when the copy buffer is empty.
    KELTO_METHOD(public, bool, Paste, ());
    // Follows the keyboard control, then clamps the indices into the text.
    KELTO_METHOD(public, void, SyncFocusAndClamp, ());

private:
    int32_t TextLength();
};
} // namespace KeltoEngine
