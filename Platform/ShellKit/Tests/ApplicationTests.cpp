/*
 * Checks the application layer from the outside: lifecycle, rotation, keyboard, screens, motion,
 * bundles, device options and the main entry point. Most tests build an Application around a
 * delegate, feed it events or run the shared loop up to a chosen time, and compare what delegates,
 * observers and controllers recorded with an exact list. Observers are registered under the
 * address of a local and capture other locals by reference, so each such test removes them before
 * it returns. The device profile and the sensor value outlive a test, so the tests that set them
 * put the defaults back.
 */
#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/Bundle.h"
#include "Platform/ShellKit/Keyboard.h"
#include "Platform/ShellKit/MotionManager.h"
#include "Platform/ShellKit/NotificationCenter.h"
#include "Platform/ShellKit/OperationQueue.h"
#include "Platform/ShellKit/PropertyList.h"
#include "Platform/ShellKit/TextInput.h"
#include "Platform/ShellKit/UserDefaults.h"
#include "Platform/ShellKit/ViewController.h"
#include "Platform/ShellKit/Window.h"

#include "ShellKitTestSupport.h"

#include <atomic>
#include <fstream>

using namespace ShellKit;

namespace
{
// Keeps one string per callback in a single list, so a test can compare the order across different
// callbacks as well as their number.
class RecordingDelegate : public ApplicationDelegate
{
public:
    std::vector<std::string> calls;
    // push_back returns nothing; the comma operator lets the same expression give the true that
    // launching has to return.
    bool DidFinishLaunching(Application&, const PropertyValue&) override { return calls.push_back("launch"), true; }
    void DidBecomeActive(Application&) override { calls.push_back("active"); }
    void WillResignActive(Application&) override { calls.push_back("resign"); }
    void DidEnterBackground(Application&) override { calls.push_back("background"); }
    void WillEnterForeground(Application&) override { calls.push_back("foreground"); }
    void DidReceiveMemoryWarning(Application&) override { calls.push_back("memory"); }
    void WillTerminate(Application&) override { calls.push_back("terminate"); }
    void DidReceiveRemoteNotification(Application&, const PropertyValue& payload) override
    {
        // Both lookups are dereferenced unchecked, so a payload sent to this delegate must hold
        // aps with an alert inside.
        calls.push_back("push " + payload.Find("aps")->Find("alert")->AsString());
    }
};

class ApplicationTest : public ShellKitTest
{
};

TEST_F(ApplicationTest, LifecycleReachesDelegateAndObserversInOrder)
{
    RecordingDelegate delegate;
    Application app(delegate);
    std::vector<std::string> posted;
    const int owner = 0;
    // The empty name subscribes to every notification, and &app limits them to those posted for
    // this application. The address of owner is the key that RemoveObserver takes later; its value
    // is never used.
    NotificationCenter::Default().AddObserver(&owner, "", &app, [&](const Notification& n) { posted.push_back(n.name); });
    app.Launch();
    EXPECT_EQ(app.GetState(), ApplicationState::Inactive) << "activation comes after launch returns";
    // Activation waits in the loop as a task, so one pass without waiting is enough to move the
    // state from Inactive to Active.
    Loop().RunOnce(0);
    EXPECT_EQ(app.GetState(), ApplicationState::Active);
    // The sequence holds redundant steps on purpose. The second ResignActive adds no call,
    // EnterBackground from the active state gives "resign" before "background", EnterForeground
    // gives "foreground" and then "active", and BecomeActive after Terminate is ignored.
    const LifecycleEvent kEvents[] = {LifecycleEvent::ResignActive, LifecycleEvent::ResignActive, LifecycleEvent::BecomeActive,
                                      LifecycleEvent::EnterBackground, LifecycleEvent::EnterForeground,
                                      LifecycleEvent::MemoryWarning, LifecycleEvent::Terminate, LifecycleEvent::BecomeActive};
    for (LifecycleEvent e : kEvents)
        app.HandleLifecycle(e);
    InputEvent push;
    push.type = InputEventType::RemoteNotification;
    std::string error;
    ASSERT_TRUE(ParseJsonValue(R"({"aps": {"alert": "hello"}})", push.payload, error));
    // A push still reaches the delegate after termination, which is why "push hello" closes the
    // expected list.
    app.DispatchInputEvent(push);
    NotificationCenter::Default().RemoveObserver(&owner);

    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"launch", "active", "resign", "active", "resign", "background",
                                                        "foreground", "active", "memory", "terminate", "push hello"}));
    EXPECT_EQ(posted.front(), kApplicationDidFinishLaunchingNotification);
    EXPECT_EQ(posted.back(), kApplicationWillTerminateNotification);
    // The delegate got 11 calls but the observer only 10 notifications: the push, sent last, posts
    // none, so the terminate notification stays at the back.
    EXPECT_EQ(posted.size(), 10u);
    EXPECT_TRUE(Loop().IsStopped());
}

// Locked to one orientation, like a controller that forces the interface.
class LockedController : public ViewController
{
public:
    explicit LockedController(unsigned mask) : m_Mask(mask) {}
    unsigned SupportedInterfaceOrientations() const override { return m_Mask; }
    void WillRotateToInterfaceOrientation(int o, double) override { log.push_back("will " + std::to_string(o)); }
    void DidRotateFromInterfaceOrientation(int o) override { log.push_back("did from " + std::to_string(o)); }
    // "will" carries the new orientation and "did from" the old one, so a turn from 1 to 4 reads
    // "will 4", "did from 1".
    std::vector<std::string> log;

private:
    unsigned m_Mask;
};

// Follows one window through three root controllers. The supported mask of the current root
// decides whether a turn happens, and the window's bounds swap sides with the interface.
TEST_F(ApplicationTest, RootControllerDecidesInterfaceOrientationAndWindowBoundsFollow)
{
    ApplicationDelegate delegate;
    Application app(delegate);
    auto window = std::make_shared<Window>(Screen::Main()->GetBounds());
    window->MakeKeyAndVisible();
    auto portrait = std::make_shared<LockedController>(kOrientationMaskPortrait);
    window->SetRootViewController(portrait);
    EXPECT_EQ(portrait->GetInterfaceOrientation(), 1);

    app.SetDeviceOrientation(3); // landscape is refused by the portrait lock
    EXPECT_EQ(portrait->GetInterfaceOrientation(), 1);
    EXPECT_TRUE(portrait->log.empty());

    // Installing this controller is enough to turn the interface, with no new device orientation:
    // its mask rules out the current 1, so the interface goes to 4 and the 375x667 window becomes
    // 667x375.
    auto landscape = std::make_shared<LockedController>(kOrientationMaskLandscapeLeft);
    window->SetRootViewController(landscape);
    EXPECT_EQ(landscape->GetInterfaceOrientation(), 4);
    EXPECT_EQ(landscape->log, (std::vector<std::string>{"will 4", "did from 1"}));
    EXPECT_EQ(app.GetStatusBarOrientation(), 4);
    EXPECT_EQ(window->GetBounds().size, (Size{667, 375}));
    EXPECT_EQ(landscape->GetView()->GetFrame(), MakeRect(0, 0, 667, 375));

    auto rotating = std::make_shared<LockedController>(kOrientationMaskAll);
    window->SetRootViewController(rotating);
    // With all orientations allowed the device's request is followed, and going from 4 to 2 brings
    // the upright 375x667 bounds back.
    app.SetDeviceOrientation(2);
    EXPECT_EQ(rotating->GetInterfaceOrientation(), 2);
    EXPECT_EQ(window->GetBounds().size, (Size{375, 667}));
}

// Takes a text field through a whole editing session. Focus brings up the keyboard, typed text and
// keys go through the application to the field, and a newline ends the session through
// shouldReturn.
TEST_F(ApplicationTest, TextInputBringsKeyboardAndTakesTypedText)
{
    ApplicationDelegate delegate;
    Application app(delegate);
    auto window = std::make_shared<Window>(Screen::Main()->GetBounds());
    window->MakeKeyAndVisible();
    auto field = std::make_shared<TextField>(MakeRect(0, 0, 200, 30));
    auto toolbar = std::make_shared<Toolbar>(MakeRect(0, 0, 0, 48));
    bool cancelled = false;
    // The Done item has no action, while Cancel sets the flag, so pressing the "cancel" key shows
    // that the key is matched to the toolbar item of that kind.
    toolbar->SetItems({BarButtonItem{BarButtonItem::Kind::Done, nullptr, nullptr},
                       BarButtonItem{BarButtonItem::Kind::Cancel, nullptr, [&] { cancelled = true; }}});
    field->SetInputAccessoryView(toolbar);
    int returns = 0;
    // Giving up first responder here is what hides the keyboard later; the count shows that a
    // newline asks just once.
    field->shouldReturn = [&](TextField& f) {
        ++returns;
        return f.ResignFirstResponder();
    };
    window->AddSubview(field);

    std::vector<std::string> posted;
    Rect shownFrame;
    const int owner = 0;
    // One observer for each name, all under the same owner, so a single RemoveObserver call drops
    // the five. The frame is taken from the did-show notification alone, because hiding would
    // otherwise overwrite it.
    for (const char* name : {kKeyboardWillShowNotification, kKeyboardDidShowNotification, kKeyboardWillHideNotification,
                             kKeyboardDidHideNotification, kKeyboardDidChangeFrameNotification})
        NotificationCenter::Default().AddObserver(&owner, name, nullptr, [&](const Notification& n) {
            posted.push_back(n.name);
            if (n.name == kKeyboardDidShowNotification)
                GetRectValue(*n.userInfo.Find(kKeyboardFrameEndKey), shownFrame);
        });

    ASSERT_TRUE(field->BecomeFirstResponder());
    EXPECT_TRUE(Keyboard::IsVisible());
    // The reported frame covers keyboard and toolbar together: 216 + 48 = 264 high, starting at
    // 667 - 264 = 403, and as wide as the screen although the toolbar was made with width 0.
    EXPECT_EQ(shownFrame, MakeRect(0, 667 - 216 - 48, 375, 216 + 48));
    // The last character takes two bytes in UTF-8. One backspace must remove both, leaving "abc"
    // and not a broken sequence.
    app.InsertText("abc\xC3\xA9");
    app.PressKey("backspace");
    EXPECT_EQ(field->GetText(), "abc");
    // Text typed over a selection replaces it, so "abc" turns into "new" instead of "abcnew".
    field->SelectAll();
    app.InsertText("new");
    app.PressKey("cancel");
    EXPECT_TRUE(cancelled);
    // Cancel left the field focused, so "!" is still appended. The newline then triggers
    // shouldReturn, the field resigns, and the text after it is dropped.
    app.InsertText("!\nignored");
    EXPECT_EQ(field->GetText(), "new!");
    EXPECT_EQ(returns, 1);
    EXPECT_FALSE(Keyboard::IsVisible());
    EXPECT_EQ(Keyboard::GetActiveInput(), nullptr);
    NotificationCenter::Default().RemoveObserver(&owner);
    EXPECT_EQ(posted, (std::vector<std::string>{kKeyboardWillShowNotification, kKeyboardDidChangeFrameNotification,
                                                kKeyboardDidShowNotification, kKeyboardWillHideNotification,
                                                kKeyboardDidChangeFrameNotification, kKeyboardDidHideNotification}));
}

// Plays a two-line input script in which a second screen appears at 0.1 s and leaves at 0.2 s, and
// looks at the screen list between and after the two.
TEST_F(ApplicationTest, ScriptedScreensConnectAndDisconnectWithNotifications)
{
    ApplicationDelegate delegate;
    Application app(delegate);
    std::vector<std::pair<std::string, Screen*>> posted;
    const int owner = 0;
    // No object filter is possible here, since the screen doesn't exist yet; the handler picks out
    // the two screen notifications by name.
    NotificationCenter::Default().AddObserver(&owner, "", nullptr, [&](const Notification& n) {
        if (n.name == kScreenDidConnectNotification || n.name == kScreenDidDisconnectNotification)
            posted.emplace_back(n.name, static_cast<Screen*>(const_cast<void*>(n.object)));
    });
    std::vector<InputEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(R"({"t":0.1,"type":"screenConnect","screen":1,"width":960,"height":540,"scale":2}
{"t":0.2,"type":"screenDisconnect","screen":1})",
                                 events, error))
        << error;
    app.ScheduleInputEvents(events);
    // Stopping at 0.15 s falls between the two events, the only time when the external screen is
    // listed, at index 1 after the main one.
    Loop().RunUntil(0.15);
    ASSERT_EQ(Screen::Screens().size(), 2u);
    Screen* external = Screen::Screens()[1];
    // The script gives points and the mode gives pixels: 960x540 at scale 2 is 1920x1080.
    EXPECT_EQ(external->GetCurrentMode().size, (Size{1920, 1080}));
    Loop().RunUntil(0.3);
    NotificationCenter::Default().RemoveObserver(&owner);
    EXPECT_EQ(Screen::Screens().size(), 1u);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0], std::make_pair(std::string(kScreenDidConnectNotification), external));
    EXPECT_EQ(posted[1], std::make_pair(std::string(kScreenDidDisconnectNotification), external));
    // The pointer is still used after the disconnect: the screen leaves the list, but its object
    // lives on and reports that it is no longer connected.
    EXPECT_FALSE(external->IsConnected());
}

TEST_F(ApplicationTest, AccelerometerSamplesReachHandlerOnItsQueue)
{
    OperationQueue queue;
    MotionManager motion;
    // The handler runs on the operation queue, which may be another thread, so each append takes
    // the lock.
    std::mutex mutex;
    std::vector<AccelerometerData> samples;
    motion.SetAccelerometerUpdateInterval(0.1);
    motion.StartAccelerometerUpdates(queue, [&](const AccelerometerData& d) {
        std::lock_guard<std::mutex> lock(mutex);
        samples.push_back(d);
    });
    // The change at 0.25 s falls between two samples. Those at 0.1 and 0.2 s still see gravity,
    // (0, 0, -1); those at 0.3 and 0.4 s see 0.5, -0.5, 0. That makes four by 0.45 s.
    Loop().Perform([] { MotionManager::SetSensorAcceleration(0.5, -0.5, 0); }, 0.25);
    Loop().RunUntil(0.45);
    motion.StopAccelerometerUpdates();
    // Updates stop first so that nothing new is queued, then the wait lets pending handlers
    // finish; only after both can samples be read without the lock.
    queue.WaitUntilAllOperationsAreFinished();
    ASSERT_EQ(samples.size(), 4u);
    EXPECT_NEAR(samples[0].timestamp, 0.1, 1e-9);
    EXPECT_EQ(samples[1].z, -1) << "constant gravity until a sample replaces it";
    EXPECT_EQ(samples[2].x, 0.5);
    // The sensor value is static, so gravity is put back for the tests that follow.
    MotionManager::SetSensorAcceleration(0, 0, -1);
}

TEST_F(ApplicationTest, BundleInformationAndSystemFrameworks)
{
    TemporaryFolder folder;
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete before the Bundle is made.
    std::ofstream(folder.Path() + "/Info.plist") << "<plist><dict><key>CFBundleIdentifier</key><string>com.kelto.game</string>"
                                                    "<key>UILaunchStoryboardName</key><string>LaunchScreen</string></dict></plist>";
    std::ofstream(folder.Path() + "/LaunchImage.png") << "x";
    Bundle bundle(folder.Path());
    EXPECT_EQ(bundle.GetIdentifier(), "com.kelto.game");
    EXPECT_EQ(bundle.ObjectForInfoKey("UILaunchStoryboardName")->AsString(), "LaunchScreen");
    EXPECT_EQ(bundle.ObjectForInfoKey("UIStatusBarHidden"), nullptr);
    EXPECT_EQ(bundle.PathForResource("LaunchImage", "png"), folder.Path() + "/LaunchImage.png");
    EXPECT_EQ(bundle.PathForResource("Missing", "png"), "");
    EXPECT_EQ(bundle.PathForResource("../x", "png"), "");

    EXPECT_EQ(Bundle::ForSystemFramework("/System/Library/Frameworks/Metal.framework"), nullptr);
    EXPECT_NE(Bundle::ForSystemFramework("/System/Library/Frameworks/GameController.framework"), nullptr);
}

// Feeds good and bad options to one profile in turn, then checks what the accepted ones left
// behind. Accepted values build up, so the order of the table matters.
TEST(DeviceProfileTest, CommandLineOptionsSetTheProfile)
{
    const struct
    {
        const char* option;
        const char* value;
        bool ok;
    } kCases[] = {
        {"--device-model", "iPad3,4", true}, {"--os-version", "7.1.2", true}, {"--os-version", "7.x", false},
        {"--screen", "768x1024@2", true},    {"--screen", "768x1024", false}, {"--screen", "0x10@1", false},
        {"--idiom", "pad", true},            {"--idiom", "watch", false},     {"--metal", "maybe", false},
        {"--language", "pt-BR", true},       {"--color", "red", false},       {"--device-model", "", false},
        // Pixels are bounded, not points; NaN and infinity fail.
        {"--screen", "16384x16384@1", false}, {"--screen", "8192x8192@2", false}, {"--screen", "4096x4097@1", false},
        {"--screen", "2048x2048@2", true},   {"--screen", "8193x1@1", false}, {"--screen", "nanxnan@nan", false},
        {"--screen", "375x667@nan", false},  {"--screen", "infx10@1", false}, {"--screen", "375x667@4.5", false},
        {"--screen", "768x1024@2", true},
    };
    // The screen limits show in neighbouring cases: 2048x2048@2 makes 4096x4096 pixels and passes,
    // 4096x4097@1 is one row more and fails, and 8193x1@1 fails for its side alone. The last row
    // sets 768x1024@2 again, because the accepted 2048x2048@2 had replaced it.
    DeviceProfile profile;
    for (const auto& c : kCases)
    {
        std::string error;
        EXPECT_EQ(ParseDeviceProfileOption(c.option, c.value, profile, error), c.ok) << c.option << " " << c.value;
        // The error text must be empty exactly when the option is accepted, so a refusal without a
        // reason fails as well.
        EXPECT_EQ(error.empty(), c.ok) << c.option << " " << c.value;
    }
    EXPECT_EQ(profile.model, "iPad3,4");
    EXPECT_EQ(profile.ScreenPixelSize(), (Size{1536, 2048}));
    EXPECT_EQ(profile.idiom, UserInterfaceIdiom::Pad);
    EXPECT_FALSE(profile.hasMetal);
    EXPECT_EQ(profile.languages, std::vector<std::string>{"pt-BR"});
    EXPECT_LT(profile.CompareSystemVersion("8.0"), 0);
    EXPECT_GE(profile.CompareSystemVersion("7.1"), 0);
    // Parts are compared as whole numbers, so 8.10 is newer than 8.1, though as decimals they
    // would be equal. Parts left out count as zero, which makes 8 equal to 8.0.0.
    EXPECT_LT(CompareVersionStrings("8.1", "8.10"), 0);
    EXPECT_EQ(CompareVersionStrings("8", "8.0.0"), 0);
}
} // namespace

namespace
{
// Notes what a program sees while Application::Main is running, then ends that run itself by
// scheduling Terminate 2.5 s after activation.
class QuitAtLaunchDelegate : public ApplicationDelegate
{
public:
    bool DidFinishLaunching(Application&, const PropertyValue&) override
    {
        languages = UserDefaults::Standard().ValueForKey("AppleLanguages");
        return true;
    }
    void DidBecomeActive(Application& app) override
    {
        activeAt = RunLoop::Main().Now();
        // The cast succeeds only if the clock in use at this moment is a VirtualClock, so it is
        // asked during the run and not after it.
        onVirtualClock = dynamic_cast<VirtualClock*>(&GetMonotonicClock()) != nullptr;
        RunLoop::Main().Perform([&app] { app.Terminate(); }, 2.5);
    }
    PropertyValue languages;
    // Starts at -1 because the expected time is 0: a callback that never came can't pass for one
    // at time zero.
    double activeAt = -1;
    bool onVirtualClock = false;
};

TEST(ApplicationMainTest, HeadlessRunUsesVirtualClockAndProfileLanguages)
{
    DeviceProfile profile;
    profile.languages = {"ja", "en"};
    // The profile has to be in place before Main starts, as the delegate reads AppleLanguages
    // during launch.
    SetDeviceProfile(profile);
    QuitAtLaunchDelegate delegate;
    ApplicationConfiguration configuration; // headless, no capture
    EXPECT_EQ(Application::Main(delegate, configuration), 0);
    EXPECT_TRUE(delegate.onVirtualClock);
    EXPECT_EQ(delegate.activeAt, 0);
    ASSERT_EQ(delegate.languages.Count(), 2u);
    EXPECT_EQ(delegate.languages.At(0).AsString(), "ja");
    SetDeviceProfile(DeviceProfile());
}
} // namespace
