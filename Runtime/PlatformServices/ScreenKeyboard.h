#pragma once
// The on-screen keyboard as the engine drives it: one keyboard view owned by
// the application shell, which fills the table below when it makes the view.
// Without a table (no shell keyboard) the keyboard is never shown: the
// queries answer "" and false and the commands do nothing.
//
// Thread: main thread only.

#include <cstdint>
#include <string>

// What a script's keyboard constructor hands over (the managed argument
// record): five int32 fields, the flags 0 or 1.
struct ScreenKeyboardArguments
{
    int32_t keyboardType;
    int32_t autocorrection;
    int32_t multiline;
    int32_t secure;
    int32_t alert;
};

struct ScreenKeyboardRequest
{
    int32_t keyboardType = 0; // the scripts' keyboard type; the shell maps it
    bool autocorrection = true;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
    std::string text;
    std::string placeholder;
};

struct ScreenKeyboardShell
{
    void (*show)(const ScreenKeyboardRequest& request) = nullptr;
    void (*hide)() = nullptr;
    std::string (*getText)() = nullptr;
    void (*setText)(const std::string& text) = nullptr;
    bool (*isActive)() = nullptr;
    bool (*isDone)() = nullptr;
    bool (*wasCanceled)() = nullptr;
    void (*setHideInput)(bool hide) = nullptr;
};

// The shell's table (replaced whole; an empty table removes the keyboard).
void SetScreenKeyboardShell(const ScreenKeyboardShell& shell);

void ShowScreenKeyboard(const ScreenKeyboardRequest& request);
void HideScreenKeyboard();
std::string GetScreenKeyboardText();
void SetScreenKeyboardText(const std::string& text);
bool IsScreenKeyboardActive();
bool IsScreenKeyboardDone();
bool WasScreenKeyboardCanceled();
void SetScreenKeyboardHideInput(bool hide);
