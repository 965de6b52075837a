#pragma once
// The native object behind one script keyboard (KeltoEngine.
// TouchScreenKeyboard): the settings it was made with, so that it can show
// the one shell keyboard again. Every NativeKeyboard drives the same shell
// keyboard (ScreenKeyboard.h); text, active, done and cancelled are the
// shell's.
//
// Thread: main thread only.

#include "Runtime/PlatformServices/ScreenKeyboard.h"

#include <cstdint>
#include <string>

class NativeKeyboard
{
public:
    // Stores the settings and shows the keyboard with text and placeholder.
    NativeKeyboard(const ScreenKeyboardArguments& arguments, const std::string& text, const std::string& placeholder);

    // True: shows the keyboard again with the stored settings and placeholder
    // and no initial text; false: hides it.
    void SetActive(bool active);

    int32_t GetKeyboardType() const { return m_KeyboardType; }
    const std::string& GetPlaceholder() const { return m_Placeholder; }

private:
    ScreenKeyboardRequest MakeRequest(const std::string& text) const;

    int32_t m_KeyboardType;
    std::string m_Placeholder;
    bool m_Autocorrection;
    bool m_Multiline;
    bool m_Secure;
    bool m_Alert;
};
