// Start-up pieces of the shell: OS version flags, the rendering-API choice,
// the start-up feature switch, main-view listeners, the console hook and
// uncaught exceptions.
#include "Classes/Tests/ShellTestFixture.h"

#include "Classes/MainViewListeners.h"
#include "Classes/ShellInit.h"
#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/NotificationCenter.h"
#include "Platform/ShellKit/SystemLog.h"
#include "Platform/ShellKit/UncaughtException.h"

#include <gmock/gmock.h>

#include <stdexcept>
#include <string>

namespace
{
// Tests start-up decisions by replacing their inputs: version strings, fake API initialisers, a
// captured system log and hand-made exceptions. Much of the state involved is global, both in the
// shell and in these helpers, so tests clear it before a case and put it back at the end. The fake
// initialisers append a letter to a shared string, which reveals which ones ran and in what order.
// Paths that end the process are run in a death test's child process.
std::string s_Tried;
// Globals, because the candidate table takes plain function pointers, which cannot carry captured
// state.
bool s_MetalOk, s_Gles3Ok, s_Gles2Ok;

// The comma operator records the attempt first and then returns the prepared result, so a failing
// initialisation is recorded as well.
bool TryMetal() { return s_Tried += "M", s_MetalOk; }
bool TryGles3() { return s_Tried += "3", s_Gles3Ok; }
bool TryGles2() { return s_Tried += "2", s_Gles2Ok; }

std::vector<std::string> s_SystemLog;
void CaptureSystemLog(const std::string& line) { s_SystemLog.push_back(line); }

// Captures the system log for the length of a scope. The destructor detaches the sink even when a
// failed ASSERT leaves the test early.
struct SystemLogCapture
{
    SystemLogCapture()
    {
        s_SystemLog.clear();
        ShellKit::SetSystemLogSink(&CaptureSystemLog);
    }
    ~SystemLogCapture() { ShellKit::SetSystemLogSink(nullptr); }
};
} // namespace

TEST(ShellOSVersion, FlagsHoldFromTheirVersionOn)
{
    struct Case
    {
        const char* version;
        bool flags[5]; // 6.0, 7.0, 8.0, 8.1, 8.2
    };
    // Versions are compared number by number. "8.10" counts as minor version 10 and so passes 8.2,
    // where reading it as a decimal would not; "10.0" ranks above "6.0", which a text comparison
    // would reverse. In "8" the missing minor part counts as 0, so the 8.0 flag holds and the 8.1
    // flag does not.
    const Case kCases[] = {
        {"5.1.1", {false, false, false, false, false}}, {"6.0", {true, false, false, false, false}},
        {"7.1.2", {true, true, false, false, false}},   {"8", {true, true, true, false, false}},
        {"8.1", {true, true, true, true, false}},       {"8.10", {true, true, true, true, true}},
        {"10.0", {true, true, true, true, true}},
    };
    for (const Case& test : kCases)
    {
        SetOSVersionFlags(test.version);
        // Copied in the same order as the columns of the table, so the index in a failure message
        // names the flag.
        const bool actual[5] = {osVersion6Plus, osVersion7Plus, osVersion8Plus, osVersion81Plus, osVersion82Plus};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(actual[i], test.flags[i]) << test.version << " flag " << i;
    }
    // The flags are global and would otherwise keep the last row's version for later tests.
    ResetShellState();
}

// The candidate table with the OS flags of the version, the player
// setting's highest API and whether each initialisation succeeds.
TEST(ShellRenderingApi, FirstCandidatePassingAllThreeTestsIsChosen)
{
    struct Case
    {
        const char* osVersion;
        int highestSupportedApi; // -1: every API
        bool metal, gles3, gles2;
        int expected;
        // Shows more than the chosen API does: a candidate ruled out by version or settings must
        // not be initialised at all, so its letter has to be missing.
        const char* tried; // initialisations run, in order
    };
    // In the row for 7.1 with GL ES 3.0 failing, the version flag rules out Metal, "3" runs and
    // fails, then "2" succeeds, giving "32". In the last row the limit of 1 lies below every
    // candidate, so nothing is tried and no API is chosen.
    const Case kCases[] = {
        {"8.1", -1, true, true, true, kKeltoApiMetal, "M"},
        {"8.1", -1, false, true, true, kKeltoApiOpenGLES3, "M3"},  // no Metal device: GL ES 3.0
        {"8.1", 3, true, true, true, kKeltoApiOpenGLES3, "3"},     // settings stop Metal before its set-up
        {"8.1", 2, true, true, true, kKeltoApiOpenGLES2, "2"},
        {"8.1", -1, false, false, true, kKeltoApiOpenGLES2, "M32"},
        {"7.1", -1, true, true, true, kKeltoApiOpenGLES3, "3"},    // Metal never tried below 8.0
        {"7.1", -1, true, false, true, kKeltoApiOpenGLES2, "32"},
        {"6.1", -1, true, true, true, kKeltoApiOpenGLES2, "2"},    // GL ES 3.0 needs 7.0
        {"8.1", -1, false, false, false, kKeltoApiNone, "M32"},
        {"8.1", 1, true, true, true, kKeltoApiNone, ""},
    };
    for (const Case& test : kCases)
    {
        // Comes before the row's limit is written, since resetting the engine afterwards could
        // undo it.
        ResetEngine();
        SetOSVersionFlags(test.osVersion);
        Engine().highestSupportedApi = test.highestSupportedApi;
        s_MetalOk = test.metal;
        s_Gles3Ok = test.gles3;
        s_Gles2Ok = test.gles2;
        s_Tried.clear();
        // List order is the order of preference. Each entry points at its OS flag, and a null
        // pointer means no version requirement, which is how GL ES 2.0 is still chosen on 6.1.
        const std::vector<RenderingApiCandidate> candidates = {
            {kKeltoApiMetal, &osVersion8Plus, &TryMetal},
            {kKeltoApiOpenGLES3, &osVersion7Plus, &TryGles3},
            {kKeltoApiOpenGLES2, nullptr, &TryGles2},
        };
        EXPECT_EQ(PickRenderingAPI(candidates), test.expected) << test.osVersion << " " << test.highestSupportedApi;
        EXPECT_EQ(s_Tried, test.tried) << test.osVersion << " " << test.highestSupportedApi;
    }
    ResetShellState();
    ResetEngine();
}

// The real table on this machine: the Metal framework is absent (or, when
// the device profile claims it, has no device to give), so GL ES 3.0 is
// chosen with a real context; settings up to 2 give GL ES 2.0.
TEST_F(ShellTest, RealCandidatesChooseGlesWithARealContext)
{
    KELTO_REQUIRE_GLES_CONTEXT(!IsSkipped());
    struct Case
    {
        bool profileHasMetal;
        int highestSupportedApi;
        int expected;
    };
    const Case kCases[] = {{false, -1, kKeltoApiOpenGLES3}, {true, -1, kKeltoApiOpenGLES3}, {false, 2, kKeltoApiOpenGLES2}};
    for (const Case& test : kCases)
    {
        // Drops the choice made by the previous row, so that each row picks afresh and its context
        // check does not pass on an old one.
        ResetRenderingSelection();
        // Changes one field of the current profile and writes the whole back, leaving the other
        // device properties as they were.
        ShellKit::DeviceProfile profile = ShellKit::GetDeviceProfile();
        profile.hasMetal = test.profileHasMetal;
        ShellKit::SetDeviceProfile(profile);
        Engine().highestSupportedApi = test.highestSupportedApi;
        EXPECT_EQ(PickRenderingAPI(DefaultRenderingApiCandidates()), test.expected);
        EXPECT_NE(KeltoMainEAGLContext(), nullptr);
        EXPECT_EQ(GlesContext::GetCurrent(), nullptr) << "choosing makes no context current";
    }
}

TEST(ShellFeatureSwitch, ClearsTheGyroscope)
{
    // Set to true first, so the false afterwards can only come from the call.
    gyroscopeEnabled = true;
    InitShellFeatureFlags();
    EXPECT_FALSE(gyroscopeEnabled);
}

TEST(ShellMainViewListeners, ListenerHearsOnlyWhatItAnswers)
{
    std::vector<std::string> heard;
    MainViewListener partial;
    partial.viewDidAppear = [&](const ShellKit::Notification& n) { heard.push_back("partial " + n.name); };
    MainViewListener full;
    full.viewDidDisappear = [&](const ShellKit::Notification&) { heard.push_back("full did disappear"); };
    full.viewWillDisappear = [&](const ShellKit::Notification&) { heard.push_back("full will disappear"); };
    full.viewDidAppear = [&](const ShellKit::Notification&) { heard.push_back("full did appear"); };
    full.viewWillAppear = [&](const ShellKit::Notification&) { heard.push_back("full will appear"); };
    MainViewListener never;

    ShellKit::NotificationCenter& center = ShellKit::NotificationCenter::Default();
    const size_t observers = center.ObserverCount();
    // Removing a listener that was never added must do nothing; the count taken just before would
    // show a change.
    RemoveMainViewListener(never);
    AddMainViewListener(partial);
    AddMainViewListener(full);
    AddMainViewListener(never);
    // One observer per callback that is set: 1 for partial, 4 for full and 0 for never.
    EXPECT_EQ(center.ObserverCount(), observers + 5);
    int sender = 0;
    for (const char* name : {kKeltoMainViewWillAppear, kKeltoMainViewDidAppear, kKeltoMainViewWillDisappear,
                             kKeltoMainViewDidDisappear})
        center.Post(name, &sender);
    // For the did-appear notification partial is heard before full, because it was added first.
    EXPECT_THAT(heard, ::testing::ElementsAre("full will appear", "partial kKeltoMainViewDidAppear", "full did appear",
                                              "full will disappear", "full did disappear"));
    RemoveMainViewListener(partial);
    RemoveMainViewListener(full);
    // never is still added at this point, but it registered no observers, so the count returns to
    // its starting value.
    EXPECT_EQ(center.ObserverCount(), observers);
}

TEST(ShellConsoleHook, SendsTheMessageToTheSystemLogAndLetsTheConsoleWriteToo)
{
    SystemLogCapture capture;
    // The hook takes a va_list, which only a variadic function can build; va_end has to run before
    // the result is returned.
    auto call = [](const char* format, ...) {
        va_list args;
        va_start(args, format);
        const int result = KeltoLogToSystemLog(3, format, args);
        va_end(args);
        return result;
    };
    EXPECT_EQ(call("frame %d of %s", 7, "level1"), 1);
    EXPECT_THAT(s_SystemLog, ::testing::ElementsAre("frame 7 of level1"));
}

namespace
{
std::vector<std::string> s_Previous;
// Adds the number of log lines present when it is called. "after 1" therefore proves that the
// shell logged the exception before passing it on.
void PreviousHandler(const ShellKit::UncaughtException& exception)
{
    s_Previous.push_back(exception.name + ": " + exception.reason + " after " + std::to_string(s_SystemLog.size()));
}
} // namespace

// The exception is logged once with name, reason and stack; a handler
// installed before the shell's still gets it, after the log line.
TEST(ShellUncaughtException, IsLoggedThenHandedToTheHandlerInstalledBefore)
{
    SystemLogCapture capture;
    const ShellKit::UncaughtExceptionHandler original = ShellKit::GetUncaughtExceptionHandler();
    // Runs once with no earlier handler and once with one, so the null case must log without
    // trying to pass the exception on.
    for (ShellKit::UncaughtExceptionHandler before : {ShellKit::UncaughtExceptionHandler(nullptr), &PreviousHandler})
    {
        s_SystemLog.clear();
        s_Previous.clear();
        ShellKit::SetUncaughtExceptionHandler(before);
        // Installed after the earlier handler is set, because it takes over whatever handler is in
        // place at that moment.
        KeltoInstallUncaughtExceptionHandler();
        EXPECT_EQ(ShellKit::GetUncaughtExceptionHandler(), &KeltoUncaughtExceptionHandler);
        ShellKit::UncaughtException exception;
        try
        {
            throw std::out_of_range("stage 99");
        }
        catch (...)
        {
            // Has to be called inside the catch block, where there is a current exception to
            // describe.
            ASSERT_TRUE(ShellKit::DescribeCurrentException(exception));
        }
        // Called by hand: the exception was caught, so the runtime would not call the handler
        // itself.
        ShellKit::GetUncaughtExceptionHandler()(exception);
        ASSERT_EQ(s_SystemLog.size(), 1u);
        EXPECT_THAT(s_SystemLog[0], ::testing::StartsWith("Uncaught exception: std::out_of_range: stage 99\n"));
        EXPECT_GT(exception.callStack.size(), 1u);
        if (before)
        {
            EXPECT_THAT(s_Previous, ::testing::ElementsAre("std::out_of_range: stage 99 after 1"));
        }
    }
    ResetUncaughtExceptionHandler();
    // Restored last, so the process ends up with the handler it had before the test, whatever the
    // reset above leaves installed.
    ShellKit::SetUncaughtExceptionHandler(original);
}

namespace
{
void ThrowBossWave() { throw std::runtime_error("boss wave"); }
// The death test's own catch must not see the exception.
void CallWithoutExceptions(void (*function)()) noexcept { function(); }
} // namespace

// The whole path in a child process: an exception nothing catches is logged
// by the shell's handler, then the process aborts.
TEST(ShellUncaughtException, EndsTheProcessAfterTheLogLine)
{
    // Leaving a noexcept function by an exception calls std::terminate, which brings the shell's
    // handler into play. The handler is installed only in the child process, so nothing has to be
    // undone here.
    EXPECT_DEATH(
        {
            KeltoInstallUncaughtExceptionHandler();
            CallWithoutExceptions(&ThrowBossWave);
        },
        "Uncaught exception: std::runtime_error: boss wave");
    EXPECT_DEATH(KeltoCrashNow(), "");
}
