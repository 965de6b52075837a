/*
 * Shows a text input above the system keyboard and keeps its text and end state for the engine to
 * poll. Show fills one of two inputs and queues ShowUI on the main run loop, which gives that
 * input the focus. The keyboard's notifications then bring its end frame to PositionInput, which
 * places the input line, records the keyboard's area and settles whether the line is visible.
 * Done, Cancel and the return key end in Hide, which marks the input done, while the notifications
 * keep the active state and the area up to date.
 */
#include "Classes/KeyboardDelegate.h"

#include "Classes/DeviceInfo.h"
#include "Classes/KeltoAppController.h"
#include "Classes/ShellConsole.h"
#include "Classes/ShellState.h"
#include "Runtime/IPhone/EngineInterface.h"

#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/Keyboard.h"
#include "Platform/ShellKit/NotificationCenter.h"
#include "Platform/ShellKit/PropertyValue.h"
#include "Platform/ShellKit/RunLoop.h"
#include "Platform/ShellKit/TextInput.h"
#include "Platform/ShellKit/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Lives for the rest of the process: never destroyed at exit, where the
// notification centre it is registered with may already be gone.
KeyboardDelegate* s_Keyboard = nullptr;
// The request lives outside the instance, so it can be made before a keyboard exists. The changed
// flag marks it as not yet applied by UpdateInputHidden.
bool s_HideInputRequested = false;
bool s_HideInputChanged = false;

// The smallest rectangle around both: a keyboard at (0, 200) of 320x216 and a line at (0, 152) of
// 320x48 give (0, 152) of 320x264. An empty rectangle is not skipped, its origin still counts.
ShellKit::Rect Union(const ShellKit::Rect& a, const ShellKit::Rect& b)
{
    const double left = std::min(a.origin.x, b.origin.x), top = std::min(a.origin.y, b.origin.y);
    const double right = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const double bottom = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return ShellKit::MakeRect(left, top, right - left, bottom - top);
}

bool IsSystem7x() { return osVersion7Plus && !osVersion8Plus; }
} // namespace

void KeyboardDelegate::Initialize()
{
    KELTO_SHELL_ASSERT(!s_Keyboard, "[KeyboardDelegate Initialize] called after creating keyboard");
    if (!s_Keyboard)
        s_Keyboard = new KeyboardDelegate();
}

KeyboardDelegate& KeyboardDelegate::Instance()
{
    if (!s_Keyboard)
        s_Keyboard = new KeyboardDelegate();
    return *s_Keyboard;
}

KeyboardDelegate* KeyboardDelegate::Existing() { return s_Keyboard; }

void KeyboardDelegate::StartReorientation()
{
    if (!s_Keyboard || !s_Keyboard->m_Active)
        return;
    // HideUI rather than Hide: m_Done stays as it was, so the engine does not take the rotation
    // for the end of the input.
    s_Keyboard->HideUI();
    s_Keyboard->m_Rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    // Tests m_Rotating, not m_Active, because hiding the keyboard for the turn can clear m_Active
    // through SystemHideKeyboard.
    if (!s_Keyboard || !s_Keyboard->m_Rotating)
        return;
    // The flag falls after ShowUI, so a frame notification delivered inside that call places the
    // input without changing its visibility.
    s_Keyboard->ShowUI();
    s_Keyboard->m_Rotating = false;
}

// Both inputs are built once and reused by each Show. The button, return-key and notification
// callbacks capture this, so the observers have to be removed before the object goes.
KeyboardDelegate::KeyboardDelegate()
{
    KELTO_SHELL_ASSERT(!s_Keyboard, "You can have only one instance of KeyboardDelegate");
    using namespace ShellKit;
    m_ViewToolbar = std::make_shared<Toolbar>(MakeRect(0, 0, 0, 48));
    m_TextView = std::make_shared<TextView>(MakeRect(0, 0, 0, 0));
    m_TextView->fontSize = 18;
    m_TextView->SetHidden(true);
    // The multi-line buttons ride on the keyboard as an accessory view. The single-line toolbar
    // instead holds the text field as one of its own items.
    m_TextView->SetInputAccessoryView(m_ViewToolbar);
    m_FieldToolbar = std::make_shared<Toolbar>(MakeRect(0, 0, 0, 0));
    m_FieldToolbar->SetHidden(true);
    EngineSetViewTouchMode(reinterpret_cast<KeltoViewRef>(m_FieldToolbar.get()), 0);
    m_TextField = std::make_shared<TextField>(MakeRect(0, 0, 0, 30));
    m_TextField->borderStyle = 3;     // rounded rectangle
    m_TextField->fontSize = 20;
    m_TextField->clearButtonMode = 1; // while editing
    m_TextField->shouldReturn = [this](TextField&) {
        Hide();
        return true;
    };
    m_ViewToolbar->SetItems({BarButtonItem{BarButtonItem::Kind::Done, nullptr, [this] { TextInputDone(); }},
                             BarButtonItem{BarButtonItem::Kind::Cancel, nullptr, [this] { TextInputCancel(); }}});
    m_FieldToolbar->SetItems({BarButtonItem{BarButtonItem::Kind::Custom, m_TextField, nullptr},
                              BarButtonItem{BarButtonItem::Kind::Done, nullptr, [this] { TextInputDone(); }},
                              BarButtonItem{BarButtonItem::Kind::Cancel, nullptr, [this] { TextInputCancel(); }}});
    NotificationCenter& center = NotificationCenter::Default();
    center.AddObserver(this, kKeyboardDidShowNotification, nullptr, [this](const Notification& n) { KeyboardDidShow(n); });
    center.AddObserver(this, kKeyboardWillHideNotification, nullptr, [this](const Notification& n) { KeyboardWillHide(n); });
    center.AddObserver(this, kKeyboardDidChangeFrameNotification, nullptr,
                       [this](const Notification& n) { KeyboardDidChangeFrame(n); });
}

KeyboardDelegate::~KeyboardDelegate()
{
    // Observers go first, so that giving up the focus below cannot call back into an object being
    // destroyed.
    ShellKit::NotificationCenter::Default().RemoveObserver(this);
    EngineRemoveViewTouchMode(reinterpret_cast<KeltoViewRef>(m_FieldToolbar.get()));
    if (m_InputView && m_InputView->IsFirstResponder())
        m_InputView->ResignFirstResponder();
    m_TextView->RemoveFromSuperview();
    m_FieldToolbar->RemoveFromSuperview();
}

void KeyboardDelegate::Show(const KeyboardShowOptions& options)
{
    // An input still active is ended first. The m_Done that Hide sets is cleared again further
    // down, so the engine sees the new input as unfinished.
    if (m_Active)
        Hide();
    m_InitialText = options.text ? options.text : "";
    m_Multiline = options.multiline;
    ShellKit::TextInputView* input = nullptr;
    if (m_Multiline)
    {
        m_TextView->SetText(m_InitialText);
        input = m_TextView.get();
    }
    else
    {
        m_TextField->SetPlaceholder(options.placeholder ? options.placeholder : "");
        m_TextField->SetText(m_InitialText);
        input = m_TextField.get();
    }
    input->keyboardType = options.keyboardType;
    input->autocorrectionType = options.autocorrectionType;
    input->secureTextEntry = options.secure;
    input->keyboardAppearance = options.appearance;
    // Has to be stored before ShouldHideInput runs below, which decides by this type.
    m_KeyboardType = options.keyboardType;
    m_InputView = input;
    m_EditView = m_Multiline ? static_cast<ShellKit::View*>(m_TextView.get()) : m_FieldToolbar.get();
    ShouldHideInput(s_HideInputRequested);
    m_Done = false;
    m_Canceled = false;
    m_Active = true;
    // After the current frame, as the system keyboard comes up.
    ShellKit::RunLoop::Main().Perform([] {
        // Looked up when the call runs, not captured, since ResetKeyboardDelegate may have deleted
        // the instance in between.
        if (s_Keyboard)
            s_Keyboard->ShowUI();
    });
}

void KeyboardDelegate::ShowUI()
{
    if (!m_EditView || !m_InputView)
        return;
    // Stays hidden until PositionInput has a keyboard frame to place it by; otherwise it would
    // show at its previous place.
    m_EditView->SetHidden(true);
    if (ShellKit::View* main = KeltoGetKeltoView())
    {
        const std::shared_ptr<ShellKit::View> edit =
            m_Multiline ? std::static_pointer_cast<ShellKit::View>(m_TextView) : std::static_pointer_cast<ShellKit::View>(m_FieldToolbar);
        main->AddSubview(edit);
    }
    m_InputView->BecomeFirstResponder();
}

void KeyboardDelegate::HideUI()
{
    if (m_InputView)
        m_InputView->ResignFirstResponder();
    if (m_EditView)
    {
        m_EditView->RemoveFromSuperview();
        m_EditView->SetHidden(true);
    }
}

void KeyboardDelegate::Hide()
{
    HideUI();
    m_Done = true;
}

void KeyboardDelegate::TextInputDone() { Hide(); }

void KeyboardDelegate::TextInputCancel()
{
    // Set before Hide, so that whoever sees the input done also sees it cancelled, and GetText
    // already answers with the initial text.
    m_Canceled = true;
    Hide();
}

// Returns false and leaves frame alone when the notification carries no readable end frame.
// Without a main view the rectangle is passed on unconverted.
bool KeyboardDelegate::EndFrameInMainView(const ShellKit::Notification& notification, ShellKit::Rect& frame) const
{
    if (!notification.userInfo.IsDictionary())
        return false;
    ShellKit::Rect end;
    const ShellKit::PropertyValue* value = notification.userInfo.Find(ShellKit::kKeyboardFrameEndKey);
    if (!value || !ShellKit::GetRectValue(*value, end))
        return false;
    const ShellKit::View* main = KeltoGetKeltoView();
    frame = main ? main->ConvertRectFromView(end, nullptr) : end;
    return true;
}

void KeyboardDelegate::KeyboardDidShow(const ShellKit::Notification& notification)
{
    ShellKit::Rect frame;
    // Without an input there is nothing to place: Show has not been called yet.
    if (!m_InputView || !EndFrameInMainView(notification, frame))
        return;
    PositionInput(frame, float(frame.origin.x), float(frame.origin.y));
    m_Active = true;
}

void KeyboardDelegate::KeyboardDidChangeFrame(const ShellKit::Notification& notification)
{
    m_Active = true;
    ShellKit::Rect frame;
    if (!EndFrameInMainView(notification, frame))
        return;
    const ShellKit::View* main = KeltoGetKeltoView();
    const double height = main ? main->GetBounds().size.height : 0;
    // A keyboard whose top is at or below the view's bottom edge is off screen: in a view 480
    // high, 480 hides and 264 positions. Without a main view the height is 0, so any top from 0 up
    // counts as hidden.
    if (frame.origin.y >= height)
        SystemHideKeyboard();
    else
        PositionInput(frame, float(frame.origin.x), float(frame.origin.y));
}

void KeyboardDelegate::KeyboardWillHide(const ShellKit::Notification&) { SystemHideKeyboard(); }

// y is the keyboard's top edge in the main view, and the input is placed upwards from it. With y
// 264, a text view 75 high starts at 189; the toolbar, under a status bar of 20, starts at 264 -
// 48 - 20 = 196.
void KeyboardDelegate::PositionInput(const ShellKit::Rect& keyboard, float x, float y)
{
    using ShellKit::MakeRect;
    if (m_Multiline)
    {
        const double height = KeltoScreenDPI() > 300 ? 75 : 100;
        m_TextView->SetFrame(MakeRect(0, y - height, keyboard.size.width, height));
    }
    else
    {
        const ShellKit::Application* app = ShellKit::Application::Shared();
        const double statusBar = std::trunc(app ? app->GetStatusBarHeight() : 0);
        m_FieldToolbar->SetFrame(MakeRect(0, y - 48 - statusBar, keyboard.size.width, 48));
        ShellKit::Rect field = m_TextField->GetFrame();
        // The field takes the keyboard's width less 154 points, 166 of 320, and keeps its position
        // and height.
        field.size.width = keyboard.size.width - 154;
        m_TextField->SetFrame(field);
    }
    // Holds the keyboard alone; QueryArea adds the input line when asked.
    m_Area = MakeRect(x, y, keyboard.size.width, keyboard.size.height);
    UpdateInputHidden();
}

void KeyboardDelegate::UpdateInputHidden()
{
    if (s_HideInputChanged)
    {
        ShouldHideInput(s_HideInputRequested);
        s_HideInputChanged = false;
    }
    // Hiding the line also hides its Done and Cancel buttons, which leaves the return key to
    // finish a single-line input.
    m_TextField->returnKeyType = m_InputHidden ? 9 : 0;
    // During a rotation the request and return key are updated, but visibility is left alone.
    if (m_Rotating)
        return;
    if (m_Multiline)
        m_ViewToolbar->SetHidden(m_InputHidden);
    if (m_EditView)
        m_EditView->SetHidden(m_InputHidden);
}

void KeyboardDelegate::ShouldHideInput(bool hide)
{
    // The number, phone and name-phone pads have no return key: their input
    // line always stays.
    const bool hasReturnKey = m_KeyboardType <= 3 || m_KeyboardType == 7;
    // Types 0 to 3 and 7 can hide; 4, 5, 6 and negative types keep their line whatever was asked.
    // This stores the decision, and UpdateInputHidden applies it to the views.
    m_InputHidden = hide && m_KeyboardType >= 0 && hasReturnKey;
}

void KeyboardDelegate::SystemHideKeyboard()
{
    // The keyboard can go while the input keeps the focus; the input then still counts as active.
    m_Active = m_InputView && m_InputView->IsFirstResponder();
    if (m_EditView)
        m_EditView->SetHidden(true);
    m_Area = ShellKit::Rect();
}

ShellKit::Rect KeyboardDelegate::QueryArea() const
{
    if (!m_EditView || m_EditView->IsHidden())
        return m_Area;
    return Union(m_Area, m_EditView->GetFrame());
}

std::string KeyboardDelegate::GetText() const
{
    if (m_Canceled)
        return m_InitialText;
    return m_Multiline ? m_TextView->GetText() : m_TextField->GetText();
}

void KeyboardDelegate::SetText(const std::string& text)
{
    ShellKit::TextInputView& input = m_Multiline ? static_cast<ShellKit::TextInputView&>(*m_TextView) : *m_TextField;
    // On 7.x the text is first inserted over the whole selection. SetText below runs on each
    // version, so the final content does not depend on this step.
    if (IsSystem7x())
    {
        input.SelectAll();
        input.InsertText(text);
    }
    input.SetText(text);
}

void KeltoKeyboardShow(int type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                       const char* placeholder)
{
    KeyboardShowOptions options;
    options.text = text;
    options.placeholder = placeholder;
    options.keyboardType = type;
    // The platform value runs opposite to the flag: true gives 0, the default, and false gives 1.
    options.autocorrectionType = autocorrection ? 0 : 1;
    options.appearance = alert ? 1 : 0;
    options.multiline = multiline;
    options.secure = secure;
    KeyboardDelegate::Instance().Show(options);
}

void KeltoKeyboardHide()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Existing())
        keyboard->Hide();
}

// Unlike hiding or copying the text, this creates the instance when there is none.
void KeltoKeyboardSetText(const char* text) { KeyboardDelegate::Instance().SetText(text ? text : ""); }

void KeltoKeyboardCopyText(std::string& text)
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    text = keyboard ? keyboard->GetText() : std::string();
}

// These three answer false while no instance exists, and do not create one.
bool KeltoKeyboardActive() { return KeyboardDelegate::Existing() && KeyboardDelegate::Existing()->IsActive(); }
bool KeltoKeyboardFinished() { return KeyboardDelegate::Existing() && KeyboardDelegate::Existing()->IsDone(); }
bool KeltoKeyboardCanceled() { return KeyboardDelegate::Existing() && KeyboardDelegate::Existing()->WasCanceled(); }

void KeltoKeyboardSetInputLineHidden(bool hidden)
{
    s_HideInputRequested = hidden;
    s_HideInputChanged = true;
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    // For an inactive keyboard the request just waits: Show reads it directly, and the next
    // PositionInput applies it.
    if (keyboard && keyboard->IsActive())
        keyboard->UpdateInputHidden();
}

void ResetKeyboardDelegate()
{
    KeyboardDelegate* keyboard = s_Keyboard;
    // Cleared before the delete, so a ShowUI still queued finds no instance, and Instance can
    // build a new one.
    s_Keyboard = nullptr;
    delete keyboard;
    s_HideInputRequested = false;
    s_HideInputChanged = false;
}
