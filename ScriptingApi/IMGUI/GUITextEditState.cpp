/*
 * Edits the text in content through cursorIndex and selectIndex, which are equal when nothing is
 * selected. Paste goes through ReplaceSelection, which removes the selection, inserts at the
 * cursor and brings the scroll offset up to date. SyncFocusAndClamp compares controlId with the
 * keyboard control to run the focus handlers, so controlId has to be set before it is called. The
 * scroll calculation reads content, style and position, so these have to be current as well.
 */
#include "ScriptingApi/IMGUI/GUITextEditState.h"

#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/GUIUtility.h"
#include "ScriptingApi/IMGUI/RectOffset.h"
#include "ScriptingApi/IMGUI/TouchScreenKeyboard.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <algorithm>

namespace KeltoEngine
{
using namespace Aotrun;

void GUITextEditState::ctor()
{
    content = New<GUIContent>();
    style = GUIStyle::get_none();
    rememberedCursorIndex = -1;
}

int32_t GUITextEditState::TextLength() { return content->get_text()->get_Length(); }

void GUITextEditState::ClearCursorMemory()
{
    cursorMemorySet = false;
    rememberedCursorIndex = -1;
}

void GUITextEditState::OnGainFocus()
{
    if (multiline)
        cursorIndex = selectIndex = 0;
    else
        SelectAll();
    hasFocus = true;
}

// The text, cursor and selection stay as they were; the view goes back to the start of the text.
void GUITextEditState::OnLoseFocus()
{
    hasFocus = false;
    scrollOffset = Vector2(0.0f, 0.0f);
}

void GUITextEditState::SelectAll()
{
    cursorIndex = 0;
    selectIndex = TextLength();
    ClearCursorMemory();
}

bool GUITextEditState::DeleteSelection()
{
    const int32_t length = TextLength();
    cursorIndex = std::min(cursorIndex, length);
    selectIndex = std::min(selectIndex, length);
    if (cursorIndex == selectIndex)
        return false;
    Ref<System::String> text = content->get_text();
    // With "abcdef", cursorIndex 1 and selectIndex 4, "a" and "ef" are joined to "aef" and
    // selectIndex drops to 1. The other branch mirrors this for a selection made backwards, so
    // both indices end at the start of the removed part.
    if (cursorIndex < selectIndex)
    {
        content->set_text(System::String::Concat(text->Substring(0, cursorIndex), text->Substring(selectIndex)));
        selectIndex = cursorIndex;
    }
    else
    {
        content->set_text(System::String::Concat(text->Substring(0, selectIndex), text->Substring(cursorIndex)));
        cursorIndex = selectIndex;
    }
    ClearCursorMemory();
    return true;
}

void GUITextEditState::ReplaceSelection(Ref<System::String> replacement)
{
    // Called even when nothing is selected, because it also lowers both indices to the text
    // length, which Insert below relies on.
    DeleteSelection();
    content->set_text(content->get_text()->Insert(cursorIndex, replacement.Get()));
    selectIndex = cursorIndex += replacement->get_Length();
    ClearCursorMemory();
    UpdateScrollOffset();
    // The flag is set although the offset was just computed, so the next
    // UpdateScrollOffsetIfPending works it out again with the position and style of that moment.
    scrollPending = true;
}

void GUITextEditState::UpdateScrollOffsetIfPending()
{
    if (!scrollPending)
        return;
    UpdateScrollOffset();
    scrollPending = false;
}

void GUITextEditState::UpdateScrollOffset()
{
    Ref<RectOffset> padding = style->get_padding();
    const float left = static_cast<float>(padding->get_left());
    const float top = static_cast<float>(padding->get_top());
    const float bottom = static_cast<float>(padding->get_bottom());
    // The rectangle starts at (0, 0), so the cursor position is relative to the field and can be
    // compared with scrollOffset.
    const Vector2 c = cursorPixelPos = style->GetCursorPixelPosition(
        Rect(0.0f, 0.0f, position.get_width(), position.get_height()), content, cursorIndex);
    const Rect inner = padding->Remove(position);
    const Vector2 size(style->CalcSize(content).x, style->CalcHeight(content, position.get_width()));
    Vector2 s = scrollOffset;

    if (size.x < position.get_width())
        s.x = 0.0f;
    else
    {
        // With an inner width of 92, s.x 0 and the cursor at 150, 151 exceeds 92 and s.x becomes
        // 58.
        if (c.x + 1.0f > s.x + inner.get_width())
            s.x = c.x - inner.get_width();
        if (c.x < s.x + left)
            s.x = c.x - left;
    }

    if (size.y < inner.get_height())
        s.y = 0.0f;
    else
    {
        const float lineHeight = style->get_lineHeight();
        // With an inner height of 60, top padding 3, line height 15, s.y 0 and c.y 93, 108 exceeds
        // 63 and s.y becomes 45, which shows the cursor's whole line.
        if (c.y + lineHeight > s.y + inner.get_height() + top)
            s.y = c.y - inner.get_height() - top + lineHeight;
        if (c.y < s.y + top)
            s.y = c.y - top;
    }
    // Pulls the view back when the text has become shorter. A height of 62 with an inner height of
    // 60 and 6 of padding gives -4 here, so the clamp to 0 has to follow.
    if (s.y > 0.0f && size.y - s.y < inner.get_height())
        s.y = size.y - inner.get_height() - top - bottom;
    if (s.y < 0.0f)
        s.y = 0.0f;
    scrollOffset = s;
}

void GUITextEditState::SaveBackup()
{
    // Strings are immutable, so keeping the reference is enough: later edits put a new string into
    // content.
    savedText = content->get_text();
    savedCursorIndex = cursorIndex;
    savedSelectIndex = selectIndex;
}

void GUITextEditState::Copy()
{
    if (selectIndex == cursorIndex || isPassword)
        return;
    const int32_t start = std::min(cursorIndex, selectIndex);
    // Works for either direction: cursor 5 and selection 2 copy three units from index 2.
    GUIUtility::set_systemCopyBuffer(content->get_text()->Substring(start, std::abs(cursorIndex - selectIndex)));
}

bool GUITextEditState::Paste()
{
    Ref<System::String> buffer = GUIUtility::get_systemCopyBuffer();
    // Stops an empty buffer before ReplaceSelection, which would otherwise delete the selection.
    if (System::String::IsNullOrEmpty(buffer.Get()))
        return false;
    ReplaceSelection(buffer);
    return true;
}

void GUITextEditState::SyncFocusAndClamp()
{
    const int32_t keyboardControl = GUIUtility::get_keyboardControl();
    if (hasFocus && controlId != keyboardControl)
        OnLoseFocus();
    if (!hasFocus && controlId == keyboardControl)
        OnGainFocus();
    // Clamping comes after the focus handlers and also catches indices left from a longer text. A
    // rememberedCursorIndex of -1 means none and passes through, as only the upper bound is
    // checked.
    const int32_t length = TextLength();
    cursorIndex = std::clamp(cursorIndex, 0, length);
    selectIndex = std::clamp(selectIndex, 0, length);
    if (rememberedCursorIndex > length)
        rememberedCursorIndex = length;
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::GUITextEditState, "KeltoEngine", "KeltoEngine", "GUITextEditState") {}
