#pragma once
// Keyboard: the model of the on-screen keyboard. It comes up when a text
// input becomes first responder and goes when it resigns, posting the
// will-show, did-show, will-hide, did-hide and did-change-frame
// notifications with the begin and end frames (key-window points) in the
// user info under kKeyboardFrameBeginKey and kKeyboardFrameEndKey.
//
// Height: 216 points in portrait and 162 in landscape on a phone, 264 and
// 352 on a pad, plus the input accessory view's height.
//
// Threads: main thread only.

#include "Platform/ShellKit/Geometry.h"

namespace ShellKit
{
class TextInputView;
class View;

extern const char kKeyboardWillShowNotification[];
extern const char kKeyboardDidShowNotification[];
extern const char kKeyboardWillHideNotification[];
extern const char kKeyboardDidHideNotification[];
extern const char kKeyboardDidChangeFrameNotification[];
extern const char kKeyboardFrameBeginKey[];
extern const char kKeyboardFrameEndKey[];

class Keyboard
{
public:
    static bool IsVisible();
    // The keyboard's frame while visible; below the screen while hidden.
    static Rect GetFrame();
    // The text input that is first responder; null when none.
    static TextInputView* GetActiveInput();

    // Kit-internal: the first responder changed from old to now (either may
    // be null).
    static void FirstResponderChanged(View* old, View* now);
};
} // namespace ShellKit
