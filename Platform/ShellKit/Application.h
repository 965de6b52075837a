#pragma once
// Application: the application object. It owns the lifecycle (launch,
// active, inactive, background, termination) and tells its delegate and the
// default notification center about each step; it turns input events into
// touches for views, text for the first responder, rotations of the key
// window's interface and screen connections; it keeps the status bar and
// idle-timer state. One application exists at a time (Shared).
//
// Main() is the process's run: it sets up the screens' outputs (PNG files
// headless, an SDL2 window with --window), the clock (virtual when
// headless), the input sources (input script, SDL2), the profile's languages
// as the registered user default "AppleLanguages", launches and runs the main
// run loop until termination.
//
// Threads: main thread only.

#include "Platform/ShellKit/InputEvent.h"
#include "Platform/ShellKit/PropertyValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ShellKit
{
class Application;
class Touch;
class View;
class Window;

extern const char kApplicationDidFinishLaunchingNotification[];
extern const char kApplicationDidBecomeActiveNotification[];
extern const char kApplicationWillResignActiveNotification[];
extern const char kApplicationDidEnterBackgroundNotification[];
extern const char kApplicationWillEnterForegroundNotification[];
extern const char kApplicationDidReceiveMemoryWarningNotification[];
extern const char kApplicationWillTerminateNotification[];
extern const char kDeviceOrientationDidChangeNotification[];

// Launch-option keys.
extern const char kLaunchOptionsLocalNotificationKey[];
extern const char kLaunchOptionsRemoteNotificationKey[];

enum class ApplicationState
{
    Active,
    Inactive,
    Background,
};

// Every method has the platform's default (nothing, or the answer shown).
class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool DidFinishLaunching(Application&, const PropertyValue& /*launchOptions*/) { return true; }
    virtual void DidBecomeActive(Application&) {}
    virtual void WillResignActive(Application&) {}
    virtual void DidEnterBackground(Application&) {}
    virtual void WillEnterForeground(Application&) {}
    virtual void DidReceiveMemoryWarning(Application&) {}
    virtual void WillTerminate(Application&) {}
    virtual void DidReceiveLocalNotification(Application&, const PropertyValue& /*notification*/) {}
    virtual void DidReceiveRemoteNotification(Application&, const PropertyValue& /*payload*/) {}
    virtual void DidRegisterForRemoteNotifications(Application&, const std::string& /*deviceToken*/) {}
    virtual void DidFailToRegisterForRemoteNotifications(Application&, const std::string& /*error*/) {}
    // sourceApplication may be empty; annotation None.
    virtual bool OpenURL(Application&, const std::string& /*url*/, const std::string& /*sourceApplication*/,
                         const PropertyValue& /*annotation*/)
    {
        return false;
    }
    virtual unsigned SupportedInterfaceOrientationsForWindow(Application&, Window*) { return 30; }
};

struct ApplicationConfiguration
{
    // An SDL2 window per screen instead of PNG files; Main fails (exit 1)
    // when no display is reachable.
    bool window = false;
    // Headless: presented frames of the main screen go here as PNG files
    // (empty: nowhere); external screens use "screen<id>" below it.
    std::string captureFolder;
    int captureEvery = 1;      // every N-th frame; 0 only on request
    std::vector<uint64_t> captureFrames; // and these numbered frames (from 1, ascending)
    std::string inputScript;   // JSON-lines file; empty: none
    // A window run writes the touches it receives here, as an input script
    // (InputRecorder.h); a headless run with one fails (exit 1): it has no
    // touches to record.
    std::string recordInput;
    bool virtualClock = true;  // headless runs on a virtual clock
    // The accelerometer's constant reading (g) until a script sample
    // replaces it: the device lying face up.
    double gravity[3] = {0, 0, -1};
};

class Application
{
public:
    // The delegate is borrowed. Registers as Shared() until destroyed.
    explicit Application(ApplicationDelegate& delegate);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* Shared();

    // The process's run (see above); returns the exit status: 0, 1 when the
    // start failed, kExitFramesNotWritten after a run whose PNG capture lost
    // frames (said on stderr with the first cause).
    static int Main(ApplicationDelegate& delegate, const ApplicationConfiguration& configuration);
    static constexpr int kExitFramesNotWritten = 2;

    ApplicationDelegate& GetDelegate() const { return m_Delegate; }
    ApplicationState GetState() const { return m_State; }
    bool IsLaunched() const { return m_Launched; }
    bool IsTerminated() const { return m_Terminated; }

    // Calls DidFinishLaunching (posting its notification), then schedules
    // the first activation on the run loop.
    bool Launch(const PropertyValue& launchOptions = PropertyValue());

    void HandleLifecycle(LifecycleEvent event);
    // Runs WillTerminate once and stops the main run loop.
    void Terminate();

    // A finger at location (key-window points) at the run loop's time.
    void HandleTouch(int finger, TouchPhase phase, Point location);
    // Text typed into the first responder (a text input); "\n" is return.
    void InsertText(const std::string& text);
    // "return", "backspace", "done", "cancel" (the last two press the first
    // such toolbar item visible in the key window).
    void PressKey(const std::string& key);
    void DispatchInputEvent(const InputEvent& event);
    // Schedules each event on the main run loop at its time.
    void ScheduleInputEvents(const std::vector<InputEvent>& events);
    // The capture events dispatched so far (the run's end may come first).
    size_t GetDispatchedCaptureCount() const { return m_DispatchedCaptures; }

    // Device orientation (1-4); posts kDeviceOrientationDidChangeNotification
    // while notifications are generated and rotates the interface when the
    // key window's root controller allows it.
    void SetDeviceOrientation(int orientation);
    int GetDeviceOrientation() const { return m_DeviceOrientation; }
    void BeginGeneratingDeviceOrientationNotifications() { ++m_OrientationNotifications; }
    void EndGeneratingDeviceOrientationNotifications();
    bool IsGeneratingDeviceOrientationNotifications() const { return m_OrientationNotifications > 0; }

    // Rotates window's interface to what its root controller allows,
    // preferring the device orientation (also called when the root changes).
    void FitInterfaceOrientation(Window& window);
    void FollowDeviceOrientation();

    int GetStatusBarOrientation() const { return m_StatusBarOrientation; }
    void SetStatusBarOrientation(int orientation);
    bool IsStatusBarHidden() const { return m_StatusBarHidden; }
    void SetStatusBarHidden(bool hidden) { m_StatusBarHidden = hidden; }
    // 20 points while shown, 0 while hidden.
    double GetStatusBarHeight() const { return m_StatusBarHidden ? 0 : 20; }
    bool IsIdleTimerDisabled() const { return m_IdleTimerDisabled; }
    void SetIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled = disabled; }

    Window* GetKeyWindow() const;
    const std::vector<Window*>& GetWindows() const;

    // Nothing opens URLs here: each is recorded (and logged) and answered
    // true when it parses as scheme:rest.
    bool OpenURL(const std::string& url);
    const std::vector<std::string>& GetOpenedURLs() const { return m_OpenedURLs; }

    // Push registration: answers through the delegate on the next pass with a
    // fixed fake token.
    void RegisterForRemoteNotifications();

private:
    struct ActiveTouch
    {
        std::shared_ptr<Touch> touch;
        bool delivered; // false: dropped (a single-touch view was busy)
    };

    void RotateWindow(Window& window, int orientation);
    void DeliverTouch(Touch& touch);
    void PostLifecycle(const char* name);

    ApplicationDelegate& m_Delegate;
    ApplicationState m_State = ApplicationState::Inactive;
    bool m_Launched = false;
    bool m_Terminated = false;
    int m_DeviceOrientation = 1;
    int m_OrientationNotifications = 0;
    int m_StatusBarOrientation = 1;
    bool m_StatusBarHidden = false;
    bool m_IdleTimerDisabled = false;
    std::map<int, ActiveTouch> m_Touches; // by finger
    std::vector<Touch*> m_TouchOrder;     // fingers in the order they came down
    double m_LastTapTime = -1;
    Point m_LastTapLocation;
    int m_LastTapCount = 0;
    std::vector<std::string> m_OpenedURLs;
    size_t m_DispatchedCaptures = 0;
};
} // namespace ShellKit
