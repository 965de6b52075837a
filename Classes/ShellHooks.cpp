// The player program's glue between the shell and the engine beyond the flat
// interface: the engine's on-screen keyboard is the shell's keyboard.

#include "Classes/KeyboardDelegate.h"
#include "Runtime/PlatformServices/ScreenKeyboard.h"

namespace
{
void ShowShellKeyboard(const ScreenKeyboardRequest& request)
{
    KeltoKeyboardShow(request.keyboardType, request.autocorrection, request.multiline, request.secure, request.alert,
                      request.text.c_str(), request.placeholder.c_str());
}

std::string ShellKeyboardText()
{
    std::string text;
    KeltoKeyboardCopyText(text);
    return text;
}

void SetShellKeyboardText(const std::string& text) { KeltoKeyboardSetText(text.c_str()); }
} // namespace

void KeltoConnectScreenKeyboard()
{
    ScreenKeyboardShell shell;
    shell.show = &ShowShellKeyboard;
    shell.hide = &KeltoKeyboardHide;
    shell.getText = &ShellKeyboardText;
    shell.setText = &SetShellKeyboardText;
    shell.isActive = &KeltoKeyboardActive;
    shell.isDone = &KeltoKeyboardFinished;
    shell.wasCanceled = &KeltoKeyboardCanceled;
    shell.setHideInput = &KeltoKeyboardSetInputLineHidden;
    SetScreenKeyboardShell(shell);
}
