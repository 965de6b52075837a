/*
 * Takes lifecycle changes, touches, text, keys and rotations and passes them on as delegate calls,
 * notifications and view callbacks. A script's events become timers on the main run loop, and each
 * timer ends in DispatchInputEvent, which picks the handler. The lifecycle handlers move m_State,
 * and Terminate ends the lifecycle for good and stops the loop. Touches are followed per finger
 * from Began to Ended or Cancelled. A device rotation is first matched against what the delegate
 * and the root controller allow, and only then applied to the key window.
 */
#include "Platform/ShellKit/Application.h"

#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/HardwareKeyboard.h"
#include "Platform/ShellKit/Keyboard.h"
#include "Platform/ShellKit/MotionManager.h"
#include "Platform/ShellKit/NotificationCenter.h"
#include "Platform/ShellKit/RunLoop.h"
#include "Platform/ShellKit/Screen.h"
#include "Platform/ShellKit/ShellKit_Local.h"
#include "Platform/ShellKit/TextInput.h"
#include "Platform/ShellKit/ViewController.h"
#include "Platform/ShellKit/Window.h"
#include "Runtime/Core/Log/Log.h"

#include <cmath>

namespace ShellKit
{
const char kApplicationDidFinishLaunchingNotification[] = "ApplicationDidFinishLaunching";
const char kApplicationDidBecomeActiveNotification[] = "ApplicationDidBecomeActive";
const char kApplicationWillResignActiveNotification[] = "ApplicationWillResignActive";
const char kApplicationDidEnterBackgroundNotification[] = "ApplicationDidEnterBackground";
const char kApplicationWillEnterForegroundNotification[] = "ApplicationWillEnterForeground";
const char kApplicationDidReceiveMemoryWarningNotification[] = "ApplicationDidReceiveMemoryWarning";
const char kApplicationWillTerminateNotification[] = "ApplicationWillTerminate";
const char kDeviceOrientationDidChangeNotification[] = "DeviceOrientationDidChange";
const char kLaunchOptionsLocalNotificationKey[] = "LocalNotification";
const char kLaunchOptionsRemoteNotificationKey[] = "RemoteNotification";

namespace
{
// Not owned: the application constructed last, or null once that one is destroyed.
Application* s_Shared = nullptr;

// A second tap counts as a repeat when it comes down this soon and this near.
constexpr double kMultiTapSeconds = 0.35;
constexpr double kMultiTapPoints = 20;
} // namespace

Application::Application(ApplicationDelegate& delegate) : m_Delegate(delegate)
{
    s_Shared = this;
}

Application::~Application()
{
    // Destroying an older application must not unhook a newer one that has taken its place.
    if (s_Shared == this)
        s_Shared = nullptr;
}

Application* Application::Shared()
{
    return s_Shared;
}

void Application::PostLifecycle(const char* name)
{
    NotificationCenter::Default().Post(name, this);
}

bool Application::Launch(const PropertyValue& launchOptions)
{
    // A repeated launch returns true without asking the delegate again, whatever the first launch
    // returned.
    if (m_Launched)
        return true;
    m_Launched = true;
    m_State = ApplicationState::Inactive;
    const bool result = m_Delegate.DidFinishLaunching(*this, launchOptions);
    PostLifecycle(kApplicationDidFinishLaunchingNotification);
    // Activation waits for the run loop, so Launch returns with the state still Inactive. The
    // delegate may have terminated the application by then, hence the check. The block holds a
    // bare this, so the application must outlive the loop's pending work.
    RunLoop::Main().Perform([this] {
        if (!m_Terminated)
            HandleLifecycle(LifecycleEvent::BecomeActive);
    });
    return result;
}

void Application::HandleLifecycle(LifecycleEvent event)
{
    // Each state change below follows one order: leave if it does not apply, set m_State, tell the
    // delegate, post the notification. Callbacks thus see the new state, and a repeated event does
    // nothing.
    if (m_Terminated)
        return;
    switch (event)
    {
    case LifecycleEvent::ResignActive:
        if (m_State != ApplicationState::Active)
            return;
        m_State = ApplicationState::Inactive;
        m_Delegate.WillResignActive(*this);
        PostLifecycle(kApplicationWillResignActiveNotification);
        return;
    case LifecycleEvent::BecomeActive:
        if (m_State == ApplicationState::Active)
            return;
        if (m_State == ApplicationState::Background)
        {
            // From the background the way to Active leads through EnterForeground, which sets
            // Inactive and then sends BecomeActive again. The recursion ends there, as the state
            // is no longer Background.
            HandleLifecycle(LifecycleEvent::EnterForeground);
            return;
        }
        m_State = ApplicationState::Active;
        m_Delegate.DidBecomeActive(*this);
        PostLifecycle(kApplicationDidBecomeActiveNotification);
        return;
    case LifecycleEvent::EnterBackground:
        // An active application resigns first, so the delegate hears WillResignActive and then
        // DidEnterBackground. When it is already inactive this call does nothing.
        HandleLifecycle(LifecycleEvent::ResignActive);
        if (m_State == ApplicationState::Background)
            return;
        m_State = ApplicationState::Background;
        m_Delegate.DidEnterBackground(*this);
        PostLifecycle(kApplicationDidEnterBackgroundNotification);
        return;
    case LifecycleEvent::EnterForeground:
        if (m_State != ApplicationState::Background)
            return;
        m_State = ApplicationState::Inactive;
        m_Delegate.WillEnterForeground(*this);
        PostLifecycle(kApplicationWillEnterForegroundNotification);
        HandleLifecycle(LifecycleEvent::BecomeActive);
        return;
    case LifecycleEvent::MemoryWarning:
        m_Delegate.DidReceiveMemoryWarning(*this);
        PostLifecycle(kApplicationDidReceiveMemoryWarningNotification);
        return;
    case LifecycleEvent::Terminate:
        Terminate();
        return;
    }
}

void Application::Terminate()
{
    if (m_Terminated)
        return;
    // Set before the delegate is told, so a Terminate from inside WillTerminate returns at once
    // and later lifecycle events are dropped.
    m_Terminated = true;
    m_Delegate.WillTerminate(*this);
    PostLifecycle(kApplicationWillTerminateNotification);
    // The loop is stopped last, after the delegate and the observers have heard of the end.
    RunLoop::Main().Stop();
}

void Application::HandleTouch(int finger, TouchPhase phase, Point location)
{
    const double now = RunLoop::Main().Now();
    auto it = m_Touches.find(finger);
    if (phase == TouchPhase::Began)
    {
        if (it != m_Touches.end())
        {
            // A finger that comes down again without lifting: end the old
            // gesture first so views see a consistent sequence.
            HandleTouch(finger, TouchPhase::Cancelled, it->second.touch->m_Location);
        }
        Window* window = GetKeyWindow();
        auto touch = std::make_shared<Touch>();
        touch->m_Phase = TouchPhase::Began;
        touch->m_Timestamp = now;
        touch->m_Window = window;
        touch->m_Location = location;
        touch->m_PreviousLocation = location;
        // The time runs from the last lift to this touch down, and a negative m_LastTapTime means
        // there was no tap yet. Say the last tap lifted at 10.0 s at (100, 100) with count 1: a
        // touch at 10.3 s at (112, 116) is exactly 20 points away and gets count 2, while one at
        // (113, 116) starts again at 1.
        const bool repeat = m_LastTapTime >= 0 && now - m_LastTapTime <= kMultiTapSeconds &&
                            std::hypot(location.x - m_LastTapLocation.x, location.y - m_LastTapLocation.y) <= kMultiTapPoints;
        touch->m_TapCount = repeat ? m_LastTapCount + 1 : 1;
        View* hit = window ? window->HitTest(location) : nullptr;
        // A view without multiple touch hears one finger at a time. A further finger on it is
        // still tracked, but stays undelivered until it lifts.
        bool deliver = hit != nullptr;
        if (hit)
        {
            touch->m_View = hit->shared_from_this();
            if (!hit->IsMultipleTouchEnabled())
                for (const auto& entry : m_Touches)
                    if (entry.second.delivered && entry.second.touch->GetView() == hit)
                        deliver = false;
        }
        // The touch is entered in both containers before delivery, so the event's list includes
        // it. m_TouchOrder holds raw pointers to touches owned by m_Touches, so the two must be
        // kept in step.
        m_Touches[finger] = ActiveTouch{touch, deliver};
        m_TouchOrder.push_back(touch.get());
        if (deliver)
            DeliverTouch(*touch);
        return;
    }
    if (it == m_Touches.end())
        return; // moved or ended without a began: nothing to follow
    // A copy, so the shared pointer keeps the touch alive even if a view's handler leads back here
    // and erases the entry.
    ActiveTouch active = it->second;
    Touch& touch = *active.touch;
    touch.m_Phase = phase;
    touch.m_Timestamp = now;
    touch.m_PreviousLocation = touch.m_Location;
    touch.m_Location = location;
    if (active.delivered)
        DeliverTouch(touch);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
    {
        // A cancelled touch is no tap and leaves the last tap as it was.
        if (phase == TouchPhase::Ended)
        {
            m_LastTapTime = now;
            m_LastTapLocation = location;
            m_LastTapCount = touch.m_TapCount;
        }
        // Removed only after delivery, so the view still finds the ending touch in the event. The
        // map is erased by key because a handler may have changed it and made the iterator stale.
        m_TouchOrder.erase(std::remove(m_TouchOrder.begin(), m_TouchOrder.end(), &touch), m_TouchOrder.end());
        m_Touches.erase(finger);
    }
}

void Application::DeliverTouch(Touch& touch)
{
    View* view = touch.GetView();
    if (!view)
        return;
    // Keeps the view alive until its handler returns, even if the handler drops other references
    // to it.
    const std::shared_ptr<View> keep = touch.m_View;
    Event event;
    event.m_Timestamp = touch.m_Timestamp;
    event.m_AllTouches = m_TouchOrder;
    const TouchSet touches{&touch};
    switch (touch.m_Phase)
    {
    case TouchPhase::Began: view->TouchesBegan(touches, event); break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary: view->TouchesMoved(touches, event); break;
    case TouchPhase::Ended: view->TouchesEnded(touches, event); break;
    case TouchPhase::Cancelled: view->TouchesCancelled(touches, event); break;
    }
}

void Application::InsertText(const std::string& text)
{
    TextInputView* input = Keyboard::GetActiveInput();
    if (!input)
        return;
    size_t start = 0;
    // Text is split at newlines, each of which becomes a press of Return: "ab\n\ncd" gives "ab",
    // Return, Return, "cd". After a trailing newline start equals the size; the piece is then
    // empty and the loop ends.
    while (start <= text.size())
    {
        const size_t newline = text.find('\n', start);
        const std::string piece = text.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
        if (!piece.empty())
            input->InsertText(piece);
        if (newline == std::string::npos)
            break;
        input->InsertReturn();
        // Return may have ended the editing.
        input = Keyboard::GetActiveInput();
        if (!input)
            return;
        start = newline + 1;
    }
}

void Application::PressKey(const std::string& key)
{
    if (key == "return")
    {
        if (TextInputView* input = Keyboard::GetActiveInput())
            input->InsertReturn();
        return;
    }
    if (key == "backspace")
    {
        if (TextInputView* input = Keyboard::GetActiveInput())
            input->DeleteBackward();
        return;
    }
    // Keys other than "done" come out as Cancel here, but the next check drops all except "done"
    // and "cancel".
    const BarButtonItem::Kind kind = key == "done" ? BarButtonItem::Kind::Done : BarButtonItem::Kind::Cancel;
    if (key != "done" && key != "cancel")
        return;
    // Toolbars above the keyboard may be the input's accessory (outside
    // every window) or placed in the key window.
    if (TextInputView* input = Keyboard::GetActiveInput())
        if (auto* toolbar = dynamic_cast<Toolbar*>(input->GetInputAccessoryView().get()))
            if (!toolbar->IsHidden() && toolbar->PressFirst(kind))
                return;
    // Reached when no accessory toolbar took the key.
    Window* window = GetKeyWindow();
    if (window)
        Toolbar::PressFirstVisible(*window, kind);
}

void Application::DispatchInputEvent(const InputEvent& event)
{
    switch (event.type)
    {
    case InputEventType::Touch: HandleTouch(event.finger, event.phase, event.location); return;
    case InputEventType::Text: InsertText(event.text); return;
    case InputEventType::Key: PressKey(event.text); return;
    case InputEventType::Lifecycle: HandleLifecycle(event.lifecycle); return;
    case InputEventType::Rotate: SetDeviceOrientation(event.orientation); return;
    case InputEventType::ScreenConnect:
        if (!Screen::Connect(event.screen, event.size, event.scale))
            ErrorString(("Input script: screen " + std::to_string(event.screen) + " is already connected").c_str());
        return;
    case InputEventType::ScreenDisconnect:
        // Unknown numbers and the main screen are ignored; only external screens can be
        // disconnected.
        if (Screen* screen = Screen::Find(event.screen); screen && screen->IsExternal())
            Screen::Disconnect(screen);
        return;
    case InputEventType::Acceleration: MotionManager::SetSensorAcceleration(event.x, event.y, event.z); return;
    case InputEventType::RemoteNotification: m_Delegate.DidReceiveRemoteNotification(*this, event.payload); return;
    case InputEventType::LocalNotification: m_Delegate.DidReceiveLocalNotification(*this, event.payload); return;
    case InputEventType::OpenURL: m_Delegate.OpenURL(*this, event.text, event.sourceApplication, PropertyValue()); return;
    case InputEventType::Quit: Terminate(); return;
    case InputEventType::HardwareKey: HardwareKeyboard::SetPressed(event.text, event.pressed); return;
    case InputEventType::Capture:
    {
        // Counts each capture request dispatched, including those that end in the warning below.
        ++m_DispatchedCaptures;
        FrameOutput* output = Screen::Main() ? Screen::Main()->GetOutput() : nullptr;
        if (!output || !output->CaptureNextFrameAs(event.text))
            WarningString(("Input script: capture \"" + event.text + "\" not written: the main screen writes no PNG files")
                              .c_str());
        return;
    }
    }
}

void Application::ScheduleInputEvents(const std::vector<InputEvent>& events)
{
    RunLoop& loop = RunLoop::Main();
    // Each timer keeps its own copy of the event, so the caller's vector may go away before the
    // timers fire.
    for (const InputEvent& event : events)
        loop.AddTimer(event.time, 0, [this, event] { DispatchInputEvent(event); });
}

void Application::SetDeviceOrientation(int orientation)
{
    // Valid orientations are 1 to 4; other values and an unchanged one are ignored.
    if (orientation < 1 || orientation > 4 || orientation == m_DeviceOrientation)
        return;
    m_DeviceOrientation = orientation;
    // Only the notification depends on somebody having asked for it; the interface follows the
    // device either way.
    if (m_OrientationNotifications > 0)
        NotificationCenter::Default().Post(kDeviceOrientationDidChangeNotification, this);
    FollowDeviceOrientation();
}

void Application::EndGeneratingDeviceOrientationNotifications()
{
    // Stops at zero, so an unmatched end does not swallow a later begin.
    if (m_OrientationNotifications > 0)
        --m_OrientationNotifications;
}

void Application::FollowDeviceOrientation()
{
    if (Window* window = GetKeyWindow())
        FitInterfaceOrientation(*window);
}

void Application::FitInterfaceOrientation(Window& window)
{
    ViewController* root = window.GetRootViewController();
    if (!root)
        return;
    const bool modern = GetDeviceProfile().CompareSystemVersion("6.0") >= 0;
    const unsigned appMask = m_Delegate.SupportedInterfaceOrientationsForWindow(*this, &window);
    const auto allowed = [&](int o) {
        // Bit o of a mask stands for orientation o, so a mask of 24 (8 + 16) allows 3 and 4. From
        // system version 6.0 the root controller gives a mask too and both must agree; before that
        // it is asked about each orientation.
        if (!(appMask & (1u << o)))
            return false;
        return modern ? (root->SupportedInterfaceOrientations() & (1u << o)) != 0 : root->ShouldAutorotateToInterfaceOrientation(o);
    };
    const int current = root->GetInterfaceOrientation();
    int target = current;
    const bool mayRotate = !modern || root->ShouldAutorotate();
    // The device's orientation wins if it is allowed and the controller is willing to turn, or if
    // the current one is not allowed and has to be left anyway. With the current at 1 and only 3
    // and 4 allowed, a device at 4 gives 4, while a device at 2 falls to the loop, which takes the
    // lowest, 3. If nothing is allowed, the current one stays.
    if (allowed(m_DeviceOrientation) && (mayRotate || !allowed(current)))
        target = m_DeviceOrientation;
    else if (!allowed(current))
        for (int o = 1; o <= 4; ++o)
            if (allowed(o))
            {
                target = o;
                break;
            }
    RotateWindow(window, target);
}

void Application::RotateWindow(Window& window, int orientation)
{
    // The caller must have made sure that the window has a root controller.
    ViewController* root = window.GetRootViewController();
    const int from = root->GetInterfaceOrientation();
    if (from == orientation)
        return;
    root->WillRotateToInterfaceOrientation(orientation, 0);
    // Changed between the two callbacks: WillRotate still sees the old orientation on the
    // controller, DidRotate the new one.
    root->m_InterfaceOrientation = orientation;
    m_StatusBarOrientation = orientation;
    const bool landscape = orientation >= 3;
    Screen* screen = window.GetScreen();
    // On an external screen, or with none, only the recorded orientations change and the geometry
    // is left alone.
    if (screen && !screen->IsExternal())
    {
        // Must come before GetBounds, so that the bounds are read in the new orientation.
        screen->SetInterfaceLandscape(landscape);
        const Rect bounds = screen->GetBounds();
        if (GetDeviceProfile().CompareSystemVersion("8.0") >= 0)
        {
            // The window follows the interface: its bounds turn with it.
            window.SetFrame(bounds);
            // The transform is reset before the frame is set, because a frame describes the view's
            // own size only while it is not rotated.
            root->GetView()->SetTransform(AffineTransform());
            root->GetView()->SetFrame(window.GetBounds());
        }
        else
        {
            // Before 8.0 the window stays portrait and the root view turns.
            static const double kAngles[5] = {0, 0, M_PI, M_PI / 2, -M_PI / 2};
            const std::shared_ptr<View> view = root->GetView();
            // The table is indexed by orientation, with entry 0 unused: 2 is a half turn, 3 and 4
            // are quarter turns in opposite directions.
            view->SetTransform(AffineTransform::Rotation(kAngles[orientation]));
            const Rect w = window.GetBounds();
            // A landscape view takes the window's sides swapped. In a 320 x 480 window its bounds
            // are 480 x 320, and after the quarter turn about the center (160, 240) it covers the
            // window exactly.
            view->SetBounds(landscape ? MakeRect(0, 0, w.size.height, w.size.width) : MakeRect(0, 0, w.size.width, w.size.height));
            view->SetCenter(Point{w.MidX(), w.MidY()});
        }
    }
    // Layout runs first, so the controller finds the final geometry in DidRotate.
    window.LayoutIfNeeded();
    root->DidRotateFromInterfaceOrientation(from);
}

void Application::SetStatusBarOrientation(int orientation)
{
    // Records the value only; neither the window nor the root controller turns.
    if (orientation >= 1 && orientation <= 4)
        m_StatusBarOrientation = orientation;
}

Window* Application::GetKeyWindow() const
{
    return ShellKit::GetKeyWindow();
}

const std::vector<Window*>& Application::GetWindows() const
{
    return ShellKit::GetWindows();
}

bool Application::OpenURL(const std::string& url)
{
    const size_t colon = url.find(':');
    // A scheme of at least one character is required: "abc" and ":abc" are refused, "a:bc" is
    // accepted. An accepted URL is recorded and printed, not opened.
    if (colon == std::string::npos || colon == 0)
        return false;
    m_OpenedURLs.push_back(url);
    ConsolePrintf("Open URL: %s\n", url.c_str());
    return true;
}

void Application::RegisterForRemoteNotifications()
{
    // The delegate is answered from the run loop and not inside this call, so the caller finishes
    // its own work first.
    RunLoop::Main().Perform([this] {
        // The length is given because the token contains a zero byte; read as a C string it would
        // end after five of its eight bytes.
        if (!m_Terminated)
            m_Delegate.DidRegisterForRemoteNotifications(*this, std::string("\x4b\x65\x6c\x74\x6f\x00\x01\x02", 8));
    });
}
} // namespace ShellKit
