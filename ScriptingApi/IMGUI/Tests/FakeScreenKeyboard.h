#pragma once
// The shell's one on-screen keyboard, recorded, for the tests of the
// scripts' keyboard and of the text fields: what was shown, the text the
// "user" typed, and the flags the keyboard reports. Install() puts it in
// place of the shell's table; Remove() takes it out.

#include "Runtime/PlatformServices/ScreenKeyboard.h"

#include <string>
#include <vector>

struct FakeScreenKeyboard
{
    std::vector<ScreenKeyboardRequest> shown;
    int hides = 0;
    std::string text;
    bool active = false;
    bool done = false;
    bool canceled = false;
    bool hideInput = false;

    static FakeScreenKeyboard& Instance()
    {
        static FakeScreenKeyboard s_Keyboard;
        return s_Keyboard;
    }

    // A fresh keyboard in the shell's place.
    static FakeScreenKeyboard& Install()
    {
        Instance() = FakeScreenKeyboard();
        ScreenKeyboardShell shell;
        shell.show = [](const ScreenKeyboardRequest& request) {
            Instance().shown.push_back(request);
            Instance().text = request.text;
            Instance().active = true;
            Instance().done = Instance().canceled = false;
        };
        shell.hide = [] {
            ++Instance().hides;
            Instance().active = false;
        };
        shell.getText = [] { return Instance().text; };
        shell.setText = [](const std::string& text) { Instance().text = text; };
        shell.isActive = [] { return Instance().active; };
        shell.isDone = [] { return Instance().done; };
        shell.wasCanceled = [] { return Instance().canceled; };
        shell.setHideInput = [](bool hide) { Instance().hideInput = hide; };
        SetScreenKeyboardShell(shell);
        return Instance();
    }

    static void Remove() { SetScreenKeyboardShell(ScreenKeyboardShell()); }
};
