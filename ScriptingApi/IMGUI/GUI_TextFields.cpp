// GUI text fields, password fields and toggles. On this touch platform a
// field is edited only through the on-screen keyboard: a tap opens it, each
// repaint copies its text in, and the repaint in which it reports done sets
// changed. The field's editing state is still refreshed on every call.
#include "ScriptingApi/IMGUI/GUI.h"

#include "ScriptingApi/IMGUI/Event.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/IMGUI/GUITextEditState.h"
#include "ScriptingApi/IMGUI/TouchScreenKeyboard.h"

namespace KeltoEngine
{
using namespace Aotrun;

namespace
{
// A negative maxLength means no limit, while 0 cuts the text to nothing. With a limit of 3,
// "hello" becomes "hel".
Ref<System::String> CutToMaxLength(Ref<System::String> text, int32_t maxLength)
{
    if (maxLength >= 0 && text->get_Length() > maxLength)
        return text->Substring(0, maxLength);
    return text;
}

// Works for any field's ID, not only the current one; HandleTouchTextField uses it to reach the
// field that had the keyboard before.
Ref<GUITextEditState> EditStateOf(int32_t id)
{
    return Cast<GUITextEditState>(GUIUtility::GetStateObject(TypeObjectOf<GUITextEditState>(), id));
}
} // namespace

// The content object carries the text in and out: DoTextField writes the keyboard's text into it.
// The result is cut to maxLength even if nobody edited the field, and that cut alone does not set
// changed.
Ref<System::String> GUI::TextField(Rect position, Ref<System::String> text, int32_t maxLength)
{
    Ref<GUIContent> content = GUIContent::Temp(text);
    const int32_t id = GUIUtility::GetControlID(0, FocusType::Keyboard, position);
    DoTextField(position, id, content, false, maxLength, get_skin()->get_textField(), nullptr, u'\0');
    return content->get_text();
}

Ref<System::String> GUI::PasswordField(Rect position, Ref<System::String> password, char16_t maskChar,
                                       int32_t maxLength, Ref<GUIStyle> style)
{
    // In a repaint or a mouse press the content holds only the mask, so the real password travels
    // beside it as secureText.
    Ref<GUIContent> content = GUIContent::Temp(MaskPassword(password, maskChar));
    const bool old = get_changed();
    // Cleared so that the flag read after DoTextField speaks for this field alone. The earlier
    // value is merged back below, or changes made by previous controls would be lost.
    set_changed(false);
    DoTextField(position, GUIUtility::GetControlID(0, FocusType::Keyboard), content, false, maxLength, style,
                password, maskChar);
    // Unless the field reported a change, the content may hold mask characters and must not be
    // returned. Typed text therefore reaches the caller only in the repaint in which the keyboard
    // is done, whereas TextField returns it in each repaint.
    Ref<System::String> result = get_changed() ? content->get_text() : password;
    set_changed(get_changed() || old);
    return result;
}

// Masks only for the repaint and mouse press events, one mask character for each character: a
// password of length 4 with '*' gives "****". In other events the real password comes back.
Ref<System::String> GUI::MaskPassword(Ref<System::String> password, char16_t maskChar)
{
    const int32_t type = Event::get_current()->get_type();
    if (type == static_cast<int32_t>(EventType::Repaint) || type == static_cast<int32_t>(EventType::MouseDown))
        return System::String::FromChar(maskChar, password->get_Length());
    return password;
}

void GUI::DoTextField(Rect position, int32_t id, Ref<GUIContent> content, bool multiline, int32_t maxLength,
                      Ref<GUIStyle> style, Ref<System::String> secureText, char16_t maskChar)
{
    // Cut first, so that the editing state below and the keyboard opened for a plain field both
    // start from text within the limit.
    content->set_text(CutToMaxLength(content->get_text(), maxLength));
    GUIUtility::CheckOnGUI();
    // The state object outlives the call and is found by ID, so its text, rectangle, style and
    // mode are written again from the arguments each time.
    Ref<GUITextEditState> editor = EditStateOf(id);
    editor->content->set_text(content->get_text());
    editor->SaveBackup();
    editor->position = position;
    editor->style = style;
    editor->multiline = multiline;
    editor->controlId = id;
    editor->SyncFocusAndClamp();
    if (GUIUtility::get_keyboardControl() == id &&
        Event::get_current()->get_type() != static_cast<int32_t>(EventType::Layout))
        editor->UpdateScrollOffsetIfPending();
    HandleTouchTextField(position, id, content, multiline, maxLength, style, secureText, maskChar, editor);
}

void GUI::HandleTouchTextField(Rect position, int32_t id, Ref<GUIContent> content, bool multiline,
                               int32_t maxLength, Ref<GUIStyle> style, Ref<System::String> secureText,
                               char16_t maskChar, Ref<GUITextEditState> editor)
{
    Ref<Event> current = Event::get_current();
    switch (static_cast<EventType>(current->get_type()))
    {
    case EventType::MouseDown:
    {
        // A tap elsewhere is left unused for other controls, and this field's keyboard and focus
        // stay as they were.
        if (!position.Contains(current->get_mousePosition()))
            return;
        GUIUtility::set_hotControl(id);
        StaticFields& statics = Statics();
        // The field that held the keyboard stops following it; the keyboard
        // itself stays open for this field.
        if (statics.touchKeyboardFieldId != -1 && statics.touchKeyboardFieldId != id)
            EditStateOf(statics.touchKeyboardFieldId)->touchKeyboard = nullptr;
        statics.touchKeyboardFieldId = id;
        if (GUIUtility::get_keyboardControl() != id)
            GUIUtility::set_keyboardControl(id);
        // A password field hands over secureText, because its content is masked during a mouse
        // press. Whether secureText is set also decides the last argument.
        editor->touchKeyboard =
            TouchScreenKeyboard::Open(secureText ? secureText : content->get_text(), TouchScreenKeyboardType::Default,
                                      true, multiline, static_cast<bool>(secureText));
        current->Use();
        return;
    }
    case EventType::Repaint:
    {
        if (Ref<TouchScreenKeyboard> keyboard = editor->touchKeyboard)
        {
            // Open is given no length limit, so the limit is applied here each time the keyboard's
            // text is copied in.
            content->set_text(CutToMaxLength(keyboard->get_text(), maxLength));
            if (keyboard->get_done())
            {
                // The final text has already been copied above. From the next repaint on, the
                // field shows what the caller passes in, so a caller that does not store the
                // returned text loses the edit.
                editor->touchKeyboard = nullptr;
                set_changed(true);
            }
        }
        // The mask is put into the content only for the draw. The text is put back afterwards,
        // because PasswordField returns the content's text when the field has changed.
        Ref<System::String> text = content->get_text();
        if (secureText)
            content->set_text(MaskPassword(text, maskChar));
        style->Draw(position, content, id, false);
        content->set_text(text);
        return;
    }
    default:
        return;
    }
}

bool GUI::Toggle(Rect position, bool value, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    const int32_t id = GUIUtility::GetControlID(Statics().toggleHint, FocusType::Default, position);
    // The style goes on as its native record instead of the managed object, and the toggle's
    // result is whatever DoToggle returns.
    return DoToggle(position, id, value, content, style->NativePointer());
}
} // namespace KeltoEngine
