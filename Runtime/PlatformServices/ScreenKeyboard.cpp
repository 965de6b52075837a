/*
 * Forwards keyboard calls to the functions the shell installs in one process-wide table. Where an
 * entry is null, commands do nothing and queries answer false or an empty string.
 */
#include "Runtime/PlatformServices/ScreenKeyboard.h"

namespace
{
ScreenKeyboardShell s_KeyboardShell;

// Takes the function rather than its result, so the three yes/no queries share one null check.
bool AskKeyboard(bool (*query)()) { return query ? query() : false; }
} // namespace

// Replaces the whole table: an entry that is null in the new one switches that call off, even if
// the earlier table had it.
void SetScreenKeyboardShell(const ScreenKeyboardShell& shell) { s_KeyboardShell = shell; }

void ShowScreenKeyboard(const ScreenKeyboardRequest& request)
{
    if (s_KeyboardShell.show)
        s_KeyboardShell.show(request);
}

void HideScreenKeyboard()
{
    if (s_KeyboardShell.hide)
        s_KeyboardShell.hide();
}

std::string GetScreenKeyboardText() { return s_KeyboardShell.getText ? s_KeyboardShell.getText() : std::string(); }

void SetScreenKeyboardText(const std::string& text)
{
    if (s_KeyboardShell.setText)
        s_KeyboardShell.setText(text);
}

bool IsScreenKeyboardActive() { return AskKeyboard(s_KeyboardShell.isActive); }
bool IsScreenKeyboardDone() { return AskKeyboard(s_KeyboardShell.isDone); }
bool WasScreenKeyboardCanceled() { return AskKeyboard(s_KeyboardShell.wasCanceled); }

void SetScreenKeyboardHideInput(bool hide)
{
    if (s_KeyboardShell.setHideInput)
        s_KeyboardShell.setHideInput(hide);
}
