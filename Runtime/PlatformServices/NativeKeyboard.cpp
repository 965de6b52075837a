/*
 * Keeps one script keyboard's settings and turns them into a request for the shared shell
 * keyboard. The constructor and SetActive(true) both go through MakeRequest, so a keyboard shown
 * again differs only in its initial text.
 */
#include "Runtime/PlatformServices/NativeKeyboard.h"

// The flags arrive as numbers, and any non-zero value counts as true.
NativeKeyboard::NativeKeyboard(const ScreenKeyboardArguments& arguments, const std::string& text,
                               const std::string& placeholder)
    : m_KeyboardType(arguments.keyboardType),
      m_Placeholder(placeholder),
      m_Autocorrection(arguments.autocorrection != 0),
      m_Multiline(arguments.multiline != 0),
      m_Secure(arguments.secure != 0),
      m_Alert(arguments.alert != 0)
{
    // The text goes into this first request only and is not stored.
    ShowScreenKeyboard(MakeRequest(text));
}

void NativeKeyboard::SetActive(bool active)
{
    if (active)
        ShowScreenKeyboard(MakeRequest(std::string()));
    else
        HideScreenKeyboard();
}

ScreenKeyboardRequest NativeKeyboard::MakeRequest(const std::string& text) const
{
    ScreenKeyboardRequest request;
    request.keyboardType = m_KeyboardType;
    request.autocorrection = m_Autocorrection;
    request.multiline = m_Multiline;
    request.secure = m_Secure;
    request.alert = m_Alert;
    request.text = text;
    request.placeholder = m_Placeholder;
    return request;
}
