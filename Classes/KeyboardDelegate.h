#pragma once
// KeyboardDelegate: the shell's half of the scripts' on-screen keyboard. One
// instance owns a single-line text field in a toolbar and a multi-line text
// view with a Done/Cancel toolbar, follows the system keyboard's
// notifications and keeps the state the engine polls (active, done,
// cancelled, text). The engine drives it through the KeltoKeyboard... entry
// points (the player connects them to the engine's keyboard table).
//
// Threads: main thread only.

#include "Platform/ShellKit/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ShellKit
{
struct Notification;
class TextField;
class TextInputView;
class TextView;
class Toolbar;
class View;
} // namespace ShellKit

struct KeyboardShowOptions
{
    const char* text = nullptr; // UTF-8; null starts empty
    const char* placeholder = nullptr;
    int64_t keyboardType = 0;       // platform keyboard type (0-7)
    int64_t autocorrectionType = 0; // 0 default, 1 no
    int64_t appearance = 0;         // 0 default, 1 alert
    bool multiline = false;
    bool secure = false;
};

class KeyboardDelegate
{
public:
    // Makes the instance at launch; asserts when one exists.
    static void Initialize();
    // The instance, made when missing.
    static KeyboardDelegate& Instance();
    // Null until made.
    static KeyboardDelegate* Existing();
    // Around a forced orientation change: the input is hidden and shown again.
    static void StartReorientation();
    static void FinishReorientation();

    KeyboardDelegate();
    ~KeyboardDelegate();
    KeyboardDelegate(const KeyboardDelegate&) = delete;
    KeyboardDelegate& operator=(const KeyboardDelegate&) = delete;

    void Show(const KeyboardShowOptions& options);
    void Hide();
    void ShowUI();
    void HideUI();
    void SystemHideKeyboard();
    void UpdateInputHidden();
    void PositionInput(const ShellKit::Rect& keyboard, float x, float y);
    void ShouldHideInput(bool hide);

    // The keyboard's rectangle in main-view points, joined with the input
    // line while that is shown; zero while hidden.
    ShellKit::Rect QueryArea() const;
    // The initial text when cancelled, else the input's text.
    std::string GetText() const;
    void SetText(const std::string& text);

    bool IsActive() const { return m_Active; }
    bool IsDone() const { return m_Done; }
    bool WasCanceled() const { return m_Canceled; }
    bool IsInputHidden() const { return m_InputHidden; }
    bool IsMultiline() const { return m_Multiline; }

    // The views, for tests and the main view's layout.
    ShellKit::TextView& GetTextView() const { return *m_TextView; }
    ShellKit::TextField& GetTextField() const { return *m_TextField; }
    ShellKit::Toolbar& GetFieldToolbar() const { return *m_FieldToolbar; }
    ShellKit::Toolbar& GetViewToolbar() const { return *m_ViewToolbar; }
    ShellKit::View* GetEditView() const { return m_EditView; }

    // The buttons.
    void TextInputDone();
    void TextInputCancel();

private:
    void KeyboardDidShow(const ShellKit::Notification& notification);
    void KeyboardWillHide(const ShellKit::Notification& notification);
    void KeyboardDidChangeFrame(const ShellKit::Notification& notification);
    bool EndFrameInMainView(const ShellKit::Notification& notification, ShellKit::Rect& frame) const;

    std::shared_ptr<ShellKit::TextView> m_TextView;
    std::shared_ptr<ShellKit::TextField> m_TextField;
    ShellKit::TextInputView* m_InputView = nullptr;
    ShellKit::View* m_EditView = nullptr;
    std::shared_ptr<ShellKit::Toolbar> m_ViewToolbar;
    std::shared_ptr<ShellKit::Toolbar> m_FieldToolbar;
    ShellKit::Rect m_Area;
    std::string m_InitialText;
    int64_t m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Canceled = false;
    bool m_Rotating = false;
};

// The engine's entries (main thread). type 0-7; text and placeholder UTF-8
// (null: empty).
void KeltoKeyboardShow(int type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                       const char* placeholder);
void KeltoKeyboardHide();
void KeltoKeyboardSetText(const char* text);
void KeltoKeyboardCopyText(std::string& text);
bool KeltoKeyboardActive();
bool KeltoKeyboardFinished();
bool KeltoKeyboardCanceled();
void KeltoKeyboardSetInputLineHidden(bool hidden);
// The player program: the engine's keyboard table filled with the entries
// above (ShellHooks.cpp).
void KeltoConnectScreenKeyboard();

// Tests: the instance and the hide-input request go.
void ResetKeyboardDelegate();
