// The application controller against the recording fake engine: the
// lifecycle table, start-up order, notifications and URLs.
#include "Classes/Tests/ShellTestFixture.h"

#include "Classes/DisplayConnection.h"
#include "Classes/DisplayManager.h"
#include "Classes/KeltoView.h"
#include "Platform/ShellKit/Layer.h"
#include "Classes/RenderPluginDelegate.h"
#include "Platform/ShellKit/NotificationCenter.h"
#include "Platform/ShellKit/RunLoop.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Log = std::vector<std::string>;

namespace
{
// One step of a lifecycle case. All but Pass reach the controller as application callbacks; Pass
// lets scheduled work such as StartKelto run.
enum class Event
{
    Activate,
    Resign,
    Background,
    Foreground,
    MemoryWarning,
    Terminate,
    Pass, // the main loop runs what is due
};

// One row of the lifecycle table. The expected log covers only what the events cause, because the
// test clears the log after set-up, and it must match entry for entry.
struct LifecycleCase
{
    const char* name;
    bool gameShown; // the events start after StartKelto; else right after the first activation
    std::vector<Event> events;
    Log expected;
};

// The controller's printed lines land in the same log as the engine calls, newline included, so
// the tables also check when each line is printed relative to those calls.
const char kActive[] = "-> applicationDidBecomeActive()\n";
const char kResign[] = "-> applicationWillResignActive()\n";

// StartKelto as the engine sees it: graphics, displays, first level, the
// game view's hidden frame, its first presented frame, then focus.
Log StartSequence(bool presented)
{
    // Both frames run in either case. While the application is inactive neither is presented, so
    // "shown" is missing, yet the focus call still ends the sequence.
    Log log{"EngineInitGraphics", "EngineRequestResolution(16x24)", "EngineUpdateDisplayList", "EngineStartFirstLevel",
            "frame", "frame"};
    if (presented)
        log.push_back("shown");
    log.push_back("EngineSetFocus(true)");
    return log;
}

// Strings the parts together in the order given, so that a case can combine a shared sequence with
// its own entries.
Log Join(std::initializer_list<Log> parts)
{
    Log all;
    for (const Log& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Resigning while the game shows: focus goes first, then the pause, and one last frame is still
// rendered and presented. It must be defined above the table, which copies it during start-up;
// objects in one source file are initialised in order of definition.
const Log kRunningResign{kResign, "EngineSetFocus(false)", "EngineSetPaused(true)", "StopFullScreenMovie", "last frame",
                          "shown"};

// The first five cases start with the game shown, the others with StartKelto scheduled but not yet
// run. Unpausing is expected only after a resign, and before the focus returns. In the
// two-activation case the second Pass must add nothing, which shows that the start was scheduled
// once. In the last case the Pass after Terminate must find no start left to run.
const LifecycleCase kLifecycleCases[] = {
    {"ResignThenActivatePausesThenUnpausesBeforeFocus", true, {Event::Resign, Event::Activate},
     Join({kRunningResign, {kActive, "EngineSetPaused(false)", "EngineSetFocus(true)"}})},
    {"ActivationWithoutResignOnlyFocuses", true, {Event::Activate}, {kActive, "EngineSetFocus(true)"}},
    {"BackgroundAndForegroundOnlyPrint", true, {Event::Resign, Event::Background, Event::Foreground, Event::Activate},
     Join({kRunningResign,
           {"-> applicationDidEnterBackground()\n", "-> applicationWillEnterForeground()\n", kActive,
            "EngineSetPaused(false)", "EngineSetFocus(true)"}})},
    {"MemoryWarningOnlyPrints", true, {Event::MemoryWarning}, {"WARNING -> applicationDidReceiveMemoryWarning()\n"}},
    {"TerminateShutsTheEngineDown", true, {Event::Terminate}, {"-> applicationWillTerminate()\n", "EngineShutdown"}},
    {"ResignBeforeTheGameOnlyMarksInactiveAndStartStillRuns", false, {Event::Resign, Event::Pass},
     Join({{kResign}, StartSequence(false)})},
    {"TwoActivationsBeforeStartScheduleItOnce", false, {Event::Activate, Event::Pass, Event::Pass},
     Join({{kActive}, StartSequence(true)})},
    {"ForegroundBeforeTheGameOnlyPrints", false, {Event::Foreground, Event::Pass},
     Join({{"-> applicationWillEnterForeground()\n"}, StartSequence(true)})},
    {"TerminateBeforeTheGameShutsDownAndCancelsTheStart", false, {Event::Terminate, Event::Pass},
     {"-> applicationWillTerminate()\n", "EngineShutdown"}},
};

// Test names show the case, not its bytes.
void PrintTo(const LifecycleCase& test, std::ostream* out) { *out << test.name; }

// ShellTest supplies the fixture, and WithParamInterface adds the table row to it, so the plain
// ShellTest tests need no parameter.
class LifecycleTest : public ShellTest, public ::testing::WithParamInterface<LifecycleCase>
{
};

// Becomes part of the test's name, so each row needs its own name made of letters, digits or
// underscores.
std::string CaseName(const ::testing::TestParamInfo<LifecycleCase>& info) { return info.param.name; }
} // namespace

TEST_P(LifecycleTest, EngineHearsTheLifecycleAsTheTableSays)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    const LifecycleCase& test = GetParam();
    if (test.gameShown)
        StartGame();
    else
    {
        Launch();
        // One pass is enough for the activation but must not run StartKelto, which the activation
        // only schedules; the two checks below pin that state down before the events begin.
        Loop().RunOnce(0); // the first activation; StartKelto is now scheduled
        ASSERT_TRUE(engineStartScheduled);
        ASSERT_FALSE(gameViewShown);
    }
    // Drops what the launch or StartGame logged, so the expected lists hold only the effects of
    // the events.
    Engine().log.clear();
    ShellKit::Application& app = *m_Application;
    for (Event event : test.events)
    {
        switch (event)
        {
        // The handlers are called directly, without going through the application's own state;
        // only Terminate goes through the application object.
        case Event::Activate: Controller().DidBecomeActive(app); break;
        case Event::Resign: Controller().WillResignActive(app); break;
        case Event::Background: Controller().DidEnterBackground(app); break;
        case Event::Foreground: Controller().WillEnterForeground(app); break;
        case Event::MemoryWarning: Controller().DidReceiveMemoryWarning(app); break;
        case Event::Terminate: app.Terminate(); break;
        case Event::Pass: Loop().RunOnce(0); break;
        }
    }
    // Compares the full log in order, so an extra engine call fails the case just as a missing one
    // does.
    EXPECT_THAT(Engine().log, ElementsAreArray(test.expected));
}

INSTANTIATE_TEST_SUITE_P(Shell, LifecycleTest, ::testing::ValuesIn(kLifecycleCases), CaseName);

// Launch: the engine without graphics, then the API (Metal is absent, so
// GL ES 3.0), the main display and its view; nothing of the graphics start
// until the first activation has returned.
TEST_F(ShellTest, LaunchStartsTheEngineWithoutGraphicsAndDefersTheGraphicsStart)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    // Notes graphicsReady at the moment of the callback; reading it after the test's passes would
    // only show its final value.
    struct Plugin : RenderPluginDelegate
    {
        std::vector<std::pair<KeltoDisplaySurfaceBase*, bool>> told; // surface, graphics ready then
        void MainDisplayInited(KeltoDisplaySurfaceBase* surface) override
        {
            told.emplace_back(surface, graphicsReady);
        }
    };
    auto plugin = std::make_shared<Plugin>();
    // Set before Launch so that the plugin is in place for any call made during start-up.
    Controller().SetRenderDelegate(plugin);
    Launch();
    // The order shows the choice of API: 4 is asked about first, then 3, and the search ends
    // there. No EngineInitGraphics may appear yet.
    EXPECT_THAT(Engine().log, ElementsAre("-> applicationDidFinishLaunching()\n", "EngineInitNoGraphics",
                                          "EngineIsRenderingAPISupported(4)", "EngineIsRenderingAPISupported(3)"));
    EXPECT_EQ(KeltoSelectedRenderingAPI(), kKeltoApiOpenGLES3);
    EXPECT_TRUE(m_Application->IsGeneratingDeviceOrientationNotifications());
    ASSERT_NE(Controller().GetMainDisplay(), nullptr);
    EXPECT_EQ(static_cast<ShellKit::View*>(Controller().GetKeltoView()), Controller().GetRootView());
    EXPECT_EQ(Controller().GetWindow(), Controller().GetMainDisplay()->GetWindow());
    // The display link belongs to the graphics start; the same getter must return one after the
    // second pass below.
    EXPECT_EQ(Controller().GetDisplayLink(), nullptr);

    // Two separate passes are needed: the first may run the activation only, the second runs the
    // start it scheduled.
    Engine().log.clear();
    Loop().RunOnce(0);
    EXPECT_THAT(Engine().log, ElementsAre(kActive)) << "the activation returns before the graphics start";
    Loop().RunOnce(0);
    EXPECT_TRUE(graphicsReady);
    EXPECT_TRUE(gameViewShown);
    EXPECT_EQ(KeltoGetAppController(), &Controller());
    EXPECT_NE(KeltoMainDisplayEAGLContext(), nullptr) << "the main display has its surface";
    EXPECT_EQ(Engine().surfaceWidth, 16u);
    EXPECT_EQ(Engine().surfaceHeight, 24u);
    ASSERT_NE(Controller().GetDisplayLink(), nullptr);
    // The start runs two frames, but only the second is presented, hence a count of 1.
    EXPECT_EQ(Controller().GetKeltoView()->GetLayer().GetPresentedFrameCount(), 1u) << "the first frame is hidden";
    EXPECT_EQ(KeltoCurrentOrientation(), 1);
    // Exactly one call is expected, with the main display's surface, and only once graphics were
    // ready.
    EXPECT_THAT(plugin->told, ElementsAre(std::make_pair(KeltoMainDisplaySurface(), true)));
}

TEST_F(ShellTest, SecondStartIsAProgrammingError)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    // The first start must have completed, because the second is refused on the strength of it.
    StartGame();
    // The statement runs in a child process, so the abort doesn't end the test run. The text is a
    // regular expression, which is why the brackets are escaped.
    EXPECT_DEATH(Controller().StartKelto(*m_Application),
                 "\\[KeltoAppController startKelto:\\] called after Kelto has been initialized");
}

TEST_F(ShellTest, NoRenderingApiIsLoggedAndEndsTheProcess)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    // Must be set before Launch, which is when the controller asks the engine about each API.
    Engine().highestSupportedApi = 1; // the player settings allow no API
    // Asks for an ordinary exit with code 1 and the message on the error output; ending by a
    // signal would fail the test.
    EXPECT_EXIT(Launch(), ::testing::ExitedWithCode(1), "No rendering API could be initialised");
}

// Launch options reach the engine (local first) without posts; later
// notifications are posted for plugins, then handed on.
TEST_F(ShellTest, NotificationsArePostedThenHandedToTheEngine)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    std::vector<std::string> posted;
    // The empty name matches notifications of every name, limited to those the controller sends.
    // Writing "posted" into the engine's log puts posts and engine calls in one sequence, so their
    // order can be checked.
    ShellKit::NotificationCenter::Default().AddObserver(this, "", &Controller(), [&](const ShellKit::Notification& n) {
        posted.push_back(n.name);
        Engine().log.push_back("posted");
    });
    ShellKit::PropertyValue options = ShellKit::PropertyValue::MakeDictionary();
    // The remote option is put in first on purpose of the check below: the engine must still get
    // the local one first, whatever the order here.
    options.Set(ShellKit::kLaunchOptionsRemoteNotificationKey, ShellKit::PropertyValue("remote"));
    options.Set(ShellKit::kLaunchOptionsLocalNotificationKey, ShellKit::PropertyValue("local"));
    Launch(options);
    // Entry 0 is the launch's printed line; the two after it must be the queued notifications.
    EXPECT_THAT(Log(Engine().log.begin() + 1, Engine().log.begin() + 3),
                ElementsAre("EngineQueueLocalNotification", "EngineQueueRemoteNotification"));
    EXPECT_TRUE(posted.empty());

    Engine().log.clear();
    ShellKit::Application& app = *m_Application;
    Controller().DidReceiveLocalNotification(app, ShellKit::PropertyValue("l"));
    Controller().DidReceiveRemoteNotification(app, ShellKit::PropertyValue("r"));
    // The length is given explicitly because a token is raw bytes; the engine's entry reports that
    // length, 3.
    Controller().DidRegisterForRemoteNotifications(app, std::string("\x01\x02\x03", 3));
    Controller().DidFailToRegisterForRemoteNotifications(app, "offline");
    // Each post comes directly before its engine call, so plugins hear of a notification first.
    EXPECT_THAT(Engine().log,
                ElementsAre("posted", "EngineQueueLocalNotification", "posted", "EngineQueueRemoteNotification",
                            "posted", "EngineSetDeviceToken(3 bytes)", "posted",
                            "EngineSetRemoteNotificationError(offline)"));
    EXPECT_THAT(posted, ElementsAre(kKeltoDidReceiveLocalNotification, kKeltoDidReceiveRemoteNotification,
                                    kKeltoDidRegisterForRemoteNotificationsWithDeviceToken,
                                    kKeltoDidFailToRegisterForRemoteNotificationsWithError));
}

TEST_F(ShellTest, OpenedUrlIsPostedWithTheArgumentsGivenAndNotSentToTheEngine)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    ShellKit::PropertyValue last;
    // Keeps only the latest user info, which each pass of the loop below overwrites and then
    // checks.
    ShellKit::NotificationCenter::Default().AddObserver(this, kKeltoOnOpenURL, nullptr,
                                                        [&](const ShellKit::Notification& n) { last = n.userInfo; });
    struct Case
    {
        const char* source;
        ShellKit::PropertyValue annotation;
        std::vector<std::string> keys;
    };
    // Covers each combination of source and annotation. An empty source or a null annotation
    // leaves its key out altogether, rather than storing an empty value.
    const Case kCases[] = {
        {"", ShellKit::PropertyValue(), {"url"}},
        {"com.example.app", ShellKit::PropertyValue(), {"url", "sourceApplication"}},
        {"", ShellKit::PropertyValue(7), {"url", "annotation"}},
        {"com.example.app", ShellKit::PropertyValue(7), {"url", "sourceApplication", "annotation"}},
    };
    for (const Case& test : kCases)
    {
        EXPECT_TRUE(Controller().OpenURL(*m_Application, "kelto://stage/3", test.source, test.annotation));
        // Compares the keys in order as well as by name.
        EXPECT_EQ(last.Keys(), test.keys) << test.source;
        EXPECT_EQ(last.Find("url")->AsString(), "kelto://stage/3");
    }
    // Nothing was launched in this test, so the log starts empty and must stay so: opening a URL
    // reaches observers only.
    EXPECT_TRUE(Engine().log.empty());
    // 30 is 2 + 4 + 8 + 16, one bit for each of the four orientations, and is returned even for a
    // null window.
    EXPECT_EQ(Controller().SupportedInterfaceOrientationsForWindow(*m_Application, nullptr), 30u);
}

TEST(ShellFontLists, EndWithANullAfterFourFoldersAndSixFonts)
{
    // Both functions return plain arrays without a length, so a reader has to stop at the null.
    // Checking the first entry, the last one and the null after it pins down the length and the
    // ends of each list.
    const char* const* folders = KeltoSystemFontDirectories();
    const char* const* fonts = KeltoSystemFallbackFonts();
    EXPECT_STREQ(folders[0], "/System/Library/Fonts/Cache");
    EXPECT_STREQ(folders[3], "/System/Library/Fonts/Extra");
    EXPECT_EQ(folders[4], nullptr);
    EXPECT_STREQ(fonts[0], "Hiragino Kaku Gothic ProN");
    EXPECT_STREQ(fonts[5], ".LastResort");
    EXPECT_EQ(fonts[6], nullptr);
}
