/*
 * Keeps the state of the on-screen keyboard in three file-wide variables and tells observers when
 * it changes. FirstResponderChanged is the one place that changes them: it works out the begin and
 * end frames from the input's window and posts the notifications around the change. The getters
 * just read the state.
 */
#include "Platform/ShellKit/Keyboard.h"

#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/NotificationCenter.h"
#include "Platform/ShellKit/Screen.h"
#include "Platform/ShellKit/TextInput.h"
#include "Platform/ShellKit/Window.h"

namespace ShellKit
{
const char kKeyboardWillShowNotification[] = "KeyboardWillShow";
const char kKeyboardDidShowNotification[] = "KeyboardDidShow";
const char kKeyboardWillHideNotification[] = "KeyboardWillHide";
const char kKeyboardDidHideNotification[] = "KeyboardDidHide";
const char kKeyboardDidChangeFrameNotification[] = "KeyboardDidChangeFrame";
const char kKeyboardFrameBeginKey[] = "FrameBegin";
const char kKeyboardFrameEndKey[] = "FrameEnd";

namespace
{
bool s_Visible = false;
Rect s_Frame;
TextInputView* s_Active = nullptr;

// A view outside a window is measured against the main screen.
Rect SpaceBounds(const View& view)
{
    if (const Window* window = view.GetWindow())
        return window->GetBounds();
    return Screen::Main()->GetBounds();
}

// In a 320 by 480 phone window the height is 216 and the top is at 264; an accessory 44 points
// high makes them 260 and 220. A square space counts as portrait.
Rect ShownFrame(const TextInputView& input)
{
    const Rect space = SpaceBounds(input);
    const bool landscape = space.size.width > space.size.height;
    const bool pad = GetDeviceProfile().idiom == UserInterfaceIdiom::Pad;
    double height = pad ? (landscape ? 352 : 264) : (landscape ? 162 : 216);
    if (const auto& accessory = input.GetInputAccessoryView())
        height += accessory->GetFrame().size.height;
    return MakeRect(0, space.size.height - height, space.size.width, height);
}

// The same size moved down until its top is at the bottom edge of the space.
Rect HiddenFrame(const Rect& shown, const Rect& space)
{
    return MakeRect(shown.origin.x, space.size.height, shown.size.width, shown.size.height);
}

void PostFrames(const char* name, const Rect& begin, const Rect& end)
{
    PropertyValue info = PropertyValue::MakeDictionary();
    info.Set(kKeyboardFrameBeginKey, MakeRectValue(begin));
    info.Set(kKeyboardFrameEndKey, MakeRectValue(end));
    NotificationCenter::Default().Post(name, nullptr, std::move(info));
}
} // namespace

bool Keyboard::IsVisible()
{
    return s_Visible;
}

Rect Keyboard::GetFrame()
{
    if (s_Visible)
        return s_Frame;
    const Rect space = Screen::Main()->GetBounds();
    return MakeRect(0, space.size.height, space.size.width, 0);
}

TextInputView* Keyboard::GetActiveInput()
{
    return s_Active;
}

void Keyboard::FirstResponderChanged(View* old, View* now)
{
    TextInputView* input = dynamic_cast<TextInputView*>(now);
    if (old && old == s_Active)
    {
        s_Active = nullptr;
        // When focus passes from one text input to another the keyboard stays up, so no hide is
        // posted.
        if (s_Visible && !input)
        {
            const Rect begin = s_Frame;
            const Rect end = HiddenFrame(begin, SpaceBounds(*old));
            PostFrames(kKeyboardWillHideNotification, begin, end);
            // Changed between the notifications, so IsVisible is still true during will-hide and
            // false during the two that follow.
            s_Visible = false;
            PostFrames(kKeyboardDidChangeFrameNotification, begin, end);
            PostFrames(kKeyboardDidHideNotification, begin, end);
        }
    }
    if (!input)
        return;
    s_Active = input;
    const Rect end = ShownFrame(*input);
    // A keyboard already up starts from its present frame, else from just below the space. This
    // must be read before s_Frame is replaced.
    const Rect begin = s_Visible ? s_Frame : HiddenFrame(end, SpaceBounds(*input));
    PostFrames(kKeyboardWillShowNotification, begin, end);
    s_Visible = true;
    s_Frame = end;
    PostFrames(kKeyboardDidChangeFrameNotification, begin, end);
    PostFrames(kKeyboardDidShowNotification, begin, end);
}
} // namespace ShellKit
