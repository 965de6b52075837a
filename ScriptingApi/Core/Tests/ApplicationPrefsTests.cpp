// KeltoEngine.Application and KeltoEngine.PlayerPrefs as scripts call them:
// player facts, level loads through the player's hooks, quitting, URLs, the
// log callback with entries of other threads, and preferences that keep
// their mapped keys across a restart.
#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/AsyncOperation.h"
#include "ScriptingApi/Core/PlayerPrefs.h"

#include "ScriptingApi/Tests/ApiServicesScope.h"

#include "Runtime/Scripting/Bindings/ApplicationBindings.h"
#include "Runtime/Serialization/AsyncOperation.h"

#include "Runtime/PlatformServices/PlayerPrefs.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/UserDefaults.h"

#include "Runtime/Core/Files/DataPaths.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>

using namespace Aotrun;
using ApiTest::RaisedBy;
using KeltoEngine::Application;
using KeltoEngine::LogCallback;
using ScriptLogType = KeltoEngine::LogType;
using ScriptPrefs = KeltoEngine::PlayerPrefs;

namespace
{
// What the fake player hooks saw.
struct LevelRequest
{
    std::string name;
    // The requests expected below carry -1 here when a level is asked for by name, and an empty
    // name when it is asked for by index.
    int32_t index;
    bool additive;
    bool mustCompleteNextFrame;
    // Lets a test compare the whole list of requests, order included, in one expectation.
    bool operator==(const LevelRequest&) const = default;
};
// These records have file scope because the hook lambdas capture nothing; SetUp clears them so
// that no test sees another's calls.
std::vector<LevelRequest> s_LevelRequests;
std::vector<int32_t> s_FrameRates;
int s_Resumes = 0;
int s_Releases = 0;

// A queued level load: released by its script wrapper, or at once by a
// synchronous load.
class FakeLevelLoad : public AsyncOperation
{
public:
    // Counting in the destructor shows when the scripting layer really gives a load back,
    // whichever path deletes it.
    ~FakeLevelLoad() override { ++s_Releases; }
    // The load stays unfinished, so a release seen by a test cannot be put down to its completion.
    bool IsDone() const override { return false; }
    float GetProgress() const override { return 0.5f; }
};

// Builds hooks that answer with fixed, distinct values and record what they are asked, so a test
// can tell which hook a script call reached.
ApplicationPlayerHooks FakePlayerHooks()
{
    ApplicationPlayerHooks hooks;
    hooks.getLoadedLevel = [] { return int32_t{2}; };
    hooks.getLoadedLevelName = [] { return std::string("Arena"); };
    hooks.getLevelCount = [] { return int32_t{5}; };
    hooks.loadLevel = [](const std::string& name, int32_t index, bool additive,
                         bool mustComplete) -> AsyncOperation* {
        // Recorded before the level is checked, so refused requests appear in the list as well.
        s_LevelRequests.push_back(LevelRequest{name, index, additive, mustComplete});
        // The two levels that do not exist, one by name and one by index. Both log an error and
        // return null, so no FakeLevelLoad is created or counted as released.
        if (name == "Nowhere" || index == 9)
        {
            LogWithMode("Level not in the build", kModeError, 0, __LINE__);
            return nullptr;
        }
        // Ownership passes to the caller; the fake keeps no pointer and relies on the release
        // count to show that the load was deleted.
        return new FakeLevelLoad();
    };
    hooks.setTargetFrameRate = [](int32_t rate) { s_FrameRates.push_back(rate); };
    hooks.resumePlayer = [] { ++s_Resumes; };
    return hooks;
}

class ApplicationApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_LevelRequests.clear();
        s_FrameRates.clear();
        s_Resumes = 0;
        s_Releases = 0;
        // Saved before the fakes are installed, so that TearDown can put the former hooks back.
        m_SavedHooks = GetApplicationPlayerHooks();
        SetApplicationPlayerHooks(FakePlayerHooks());
    }
    void TearDown() override
    {
        // Undoes process-wide state while the fake hooks are still installed. Removing the
        // callback keeps entries logged by later tests from reaching a script handler of this one.
        Application::set_runInBackground(false);
        Application::RegisterLogCallback(nullptr);
        SetApplicationPlayerHooks(m_SavedHooks);
    }

    // As a member it exists before SetUp and outlives TearDown, so the Application calls in both
    // run within its lifetime.
    ApiTest::ApiServicesScope m_Scope;
    ApplicationPlayerHooks m_SavedHooks;
};

// The entries a script's log callback received, with the thread it ran on.
struct ReceivedEntry
{
    std::string condition;
    ScriptLogType type;
    bool onMainThread;
};
std::vector<ReceivedEntry> s_Received;

// Makes a callback that stores what it receives and notes the thread at the moment it runs, not
// the thread that logged. A null condition is stored as "(null)" so that it shows up in a failed
// comparison.
Ref<LogCallback> RecordingCallback()
{
    return LogCallback::FromLambda([](Ref<System::String> condition, Ref<System::String>, ScriptLogType type) {
        s_Received.push_back(ReceivedEntry{condition ? condition->ToUtf8() : std::string("(null)"), type,
                                           Thread::CurrentThreadIsMainThread()});
    });
}

// Joins before returning, so the entry has been logged by then. This fixes the order between
// worker and main entries and keeps the test free of concurrent access to s_Received.
void LogFromWorker(const char* text)
{
    std::thread worker([text] { LogWithMode(text, kModeWarning, 0, __LINE__); });
    worker.join();
}
} // namespace

TEST_F(ApplicationApiTest, PlayerFactsAreThoseOfTheIPhonePlayer)
{
    EXPECT_EQ(Application::get_keltoVersion(), "3.8.2p3"_s);
    EXPECT_FALSE(Application::get_isEditor());
    EXPECT_FALSE(Application::get_isWebPlayer());
    EXPECT_TRUE(Application::get_isPlaying());
    EXPECT_EQ(Application::get_platform(), 8);
    EXPECT_TRUE(Application::IsHandheldPlatform());
    EXPECT_EQ(Application::get_dataPath()->ToUtf8(), GetDataFolder());
    EXPECT_EQ(Application::get_absoluteURL(), ""_s);
    EXPECT_EQ(Application::get_loadedLevel(), 2);
    EXPECT_EQ(Application::get_loadedLevelName(), "Arena"_s);
    EXPECT_EQ(Application::get_levelCount(), 5);
    // Depends on the network of the machine running the test, so only the range 0 to 2 is checked.
    const int32_t reachability = Application::get_internetReachability();
    EXPECT_TRUE(reachability >= 0 && reachability <= 2) << reachability;
    // The language depends on the machine too; the check is that two reads agree.
    EXPECT_EQ(Application::get_systemLanguage(), Application::get_systemLanguage());
    EXPECT_EQ(Application::GetUserAuthorizationRequestMode(), 0);
    Application::ReplyToUserAuthorizationRequest(true); // nothing pending: nothing happens
}

// Sends six requests through the hooks and follows who owns the four loads that result: three are
// given back by the calls themselves, one is held by the script's operation.
TEST_F(ApplicationApiTest, LevelLoadsPassNameIndexAndFlagsAndUnknownLevelsLoadNothing)
{
    ConsoleCapture console;
    Application::LoadLevel(3);
    Application::LoadLevel("Arena"_s);
    Application::LoadLevelAdditive("Extra"_s);
    // The script's operation holds the queued load until it is finalized.
    Ref<KeltoEngine::AsyncOperation> async = As<KeltoEngine::AsyncOperation>(Application::LoadLevelAsync("Arena"_s));
    ASSERT_NE(async, nullptr);
    // The value comes from FakeLevelLoad, which shows that the wrapper reads the queued load
    // itself.
    EXPECT_EQ(async->get_progress(), 0.5f);
    Application::LoadLevel("Nowhere"_s);
    Application::LoadLevel(9);
    // LoadLevel and LoadLevelAdditive ask for completion by the next frame, LoadLevelAsync does
    // not; the additive flag is set for LoadLevelAdditive alone.
    const std::vector<LevelRequest> expected = {
        {"", 3, false, true},         {"Arena", -1, false, true}, {"Extra", -1, true, true},
        {"Arena", -1, false, false}, {"Nowhere", -1, false, true}, {"", 9, false, true},
    };
    EXPECT_EQ(s_LevelRequests, expected);
    // The loads without a handle give theirs back at once (a player quitting
    // before any collection must not keep them); the held one goes back when
    // its holder lets go, and a collection releases nothing twice.
    EXPECT_EQ(s_Releases, 3);
    // The local reference still holds the operation, so neither the collection nor the finalizers
    // may change the count.
    aotrun_gc_collect();
    aotrun_gc_run_finalizers();
    EXPECT_EQ(s_Releases, 3);
    // Called directly, so the fourth release does not depend on when a collector would find the
    // object.
    async->Finalize();
    EXPECT_EQ(s_Releases, 4);
    EXPECT_EQ(console.Count("Level not in the build"), 2);
}

TEST_F(ApplicationApiTest, QuitFrameRateAndRunningInBackgroundReachThePlayer)
{
    // Checked first, so that the expectation after Quit shows a change and not a state left over.
    EXPECT_FALSE(m_Scope.Input().GetQuitRequested());
    Application::Quit();
    EXPECT_TRUE(m_Scope.Input().GetQuitRequested());

    Application::set_targetFrameRate(30);
    EXPECT_EQ(s_FrameRates, (std::vector<int32_t>{30}));

    // Set twice on purpose: the player is resumed on the change from false to true, so the repeat
    // adds nothing and the count stays 1. Turning it off below resumes nothing either.
    Application::set_runInBackground(true);
    Application::set_runInBackground(true);
    EXPECT_EQ(s_Resumes, 1);
    EXPECT_TRUE(GetApplicationRunInBackground());
    Application::set_runInBackground(false);
    EXPECT_EQ(s_Resumes, 1);
    EXPECT_FALSE(GetApplicationRunInBackground());
}

// Only web addresses reach the system's opener; nothing reaches a shell.
TEST_F(ApplicationApiTest, OpenURLHandsOnlyWebAddressesToTheSystem)
{
    ShellKit::ApplicationDelegate delegate;
    ShellKit::Application application(delegate);
    ConsoleCapture console;
    // Covers other schemes, a web scheme with no host, empty text, a line break inside an
    // otherwise valid address, and plain text.
    const char* const kRefused[] = {"file:///etc/passwd", "javascript:alert(1)", "tel:123", "http://", "",
                                    "https://a.example/\n; rm -rf /", "itms-apps://x", "x"};
    for (const char* url : kRefused)
        Application::OpenURL(System::String::New(url));
    // Null is refused like the others and logs the same message, which is the one added to the
    // count at the end: 8 + 1 = 9.
    Application::OpenURL(nullptr);
    Application::OpenURL("https://kelto.example/games?id=1"_s);
    // The scheme is matched without regard to case, and the address is handed on as written, not
    // lowered.
    Application::OpenURL("HTTP://kelto.example/"_s);
    EXPECT_EQ(application.GetOpenedURLs(),
              (std::vector<std::string>{"https://kelto.example/games?id=1", "HTTP://kelto.example/"}));
    EXPECT_EQ(console.Count("OpenURL: not opened"), static_cast<int>(std::size(kRefused)) + 1);
}

// Goes through three states in turn: a callback for main-thread entries, one for entries of any
// thread, and none. The list is cleared between them so the sizes count one state at a time.
TEST_F(ApplicationApiTest, LogCallbacksRunOnTheMainThreadForEntriesOfEveryThread)
{
    ConsoleCapture console;
    s_Received.clear();
    Application::RegisterLogCallback(RecordingCallback());
    LogWithMode("main entry", kModeLog, 0, __LINE__);
    // The plain registration does not cover other threads, so this entry is left out and the size
    // below stays 1.
    LogFromWorker("worker entry, not threaded");
    ASSERT_EQ(s_Received.size(), 1u);
    EXPECT_EQ(s_Received[0].condition, "main entry");
    EXPECT_EQ(s_Received[0].type, ScriptLogType::Log);

    s_Received.clear();
    Application::RegisterLogCallbackThreaded(RecordingCallback());
    LogFromWorker("worker entry 1");
    LogFromWorker("worker entry 2");
    EXPECT_TRUE(s_Received.empty()); // queued: no script code on the worker
    // Logged from the main thread while two worker entries are waiting; it must not overtake them.
    LogWithMode("main entry 2", kModeError, 0, __LINE__);
    LogFromWorker("worker entry 3");
    DeliverQueuedLogCallbacks();
    ASSERT_EQ(s_Received.size(), 4u);
    // The order of logging, across both threads. The main-thread check beside it shows that worker
    // entries were carried over, not run where they were logged.
    const char* const kOrder[] = {"worker entry 1", "worker entry 2", "main entry 2", "worker entry 3"};
    for (size_t i = 0; i < s_Received.size(); ++i)
    {
        EXPECT_EQ(s_Received[i].condition, kOrder[i]);
        EXPECT_TRUE(s_Received[i].onMainThread) << kOrder[i];
    }
    EXPECT_EQ(s_Received[0].type, ScriptLogType::Warning);
    EXPECT_EQ(s_Received[2].type, ScriptLogType::Error);

    s_Received.clear();
    // Queued while the threaded callback is still registered. Removing the callback discards it,
    // so the delivery that follows has nothing to hand out.
    LogFromWorker("dropped with the callback");
    Application::RegisterLogCallback(nullptr);
    DeliverQueuedLogCallbacks();
    LogWithMode("after removal", kModeLog, 0, __LINE__);
    EXPECT_TRUE(s_Received.empty());
}

// The handler logs "echo" while it is running. Were that entry delivered, the handler would call
// itself again and the sizes below would exceed 1 and 2.
TEST_F(ApplicationApiTest, AHandlerThatLogsDoesNotReceiveItsOwnEntry)
{
    ConsoleCapture console;
    s_Received.clear();
    Application::RegisterLogCallback(LogCallback::FromLambda([](Ref<System::String> condition, Ref<System::String>,
                                                                ScriptLogType type) {
        // The thread is not examined in this test, so the flag is simply set to true.
        s_Received.push_back(ReceivedEntry{condition->ToUtf8(), type, true});
        LogWithMode("echo", kModeLog, 0, __LINE__);
    }));
    LogWithMode("first", kModeLog, 0, __LINE__);
    ASSERT_EQ(s_Received.size(), 1u);
    EXPECT_EQ(s_Received[0].condition, "first");
    // Shows that the suppression ends with the handler: a later entry is delivered again.
    LogWithMode("second", kModeLog, 0, __LINE__);
    ASSERT_EQ(s_Received.size(), 2u);
    EXPECT_EQ(s_Received[1].condition, "second");
}

namespace
{
// Gives each test a preference file in a new temporary folder, so stored keys neither come from
// nor reach another test or the user's own preferences.
class PlayerPrefsApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place and returns a
        // pointer to the same buffer.
        char pattern[] = "/tmp/kelto-prefs-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        // Stops here on failure, since building a std::string from a null pointer is undefined.
        ASSERT_NE(made, nullptr);
        m_Folder = made;
        m_StorePath = m_Folder + "/prefs.plist";
        ShellKit::UserDefaults::SetStandardPath(m_StorePath);
    }
    void TearDown() override
    {
        // The store is pointed away from the file before its folder is deleted.
        ShellKit::UserDefaults::SetStandardPath(std::string());
        // With an error code remove_all reports failure without throwing, so a folder that cannot
        // be removed does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }
    // A new process reads the store's file again.
    void Restart() { ShellKit::UserDefaults::SetStandardPath(m_StorePath); }

    std::string m_Folder;
    std::string m_StorePath;
};
} // namespace

// Stored files rely on "@" becoming "_": "a@b" and "a_b" are one key.
TEST_F(PlayerPrefsApiTest, KeysWithAtSignsAreTheirUnderscoreFormsAcrossARestart)
{
    ScriptPrefs::SetInt("best@stage1"_s, 1200);
    ScriptPrefs::SetString("name@"_s, "Ann"_s);
    ScriptPrefs::SetInt("a_b"_s, 1);
    ScriptPrefs::SetInt("a@b"_s, 2); // the same preference
    ::PlayerPrefs::Sync();
    // Comes after Sync, so the reads below are answered from the file and show that the mapped
    // keys were written there.
    Restart();

    // A value is found under either spelling because reads map the key as writes do.
    EXPECT_EQ(ScriptPrefs::GetInt("best_stage1"_s), 1200);
    EXPECT_EQ(ScriptPrefs::GetInt("best@stage1"_s), 1200);
    EXPECT_EQ(ScriptPrefs::GetString("name_"_s), "Ann"_s);
    EXPECT_EQ(ScriptPrefs::GetInt("a_b"_s), 2);
    EXPECT_TRUE(ScriptPrefs::HasKey("a@b"_s));
    // Four writes leave three keys: "a@b" was stored over "a_b", changing its value from 1 to 2.
    // Keys are listed in the order they were first written.
    EXPECT_EQ(ShellKit::UserDefaults::Standard().AllKeys(),
              (std::vector<std::string>{"best_stage1", "name_", "a_b"}));
}

TEST_F(PlayerPrefsApiTest, ReadsOfTheOtherTypeOrOfMissingKeysGiveTheDefault)
{
    ScriptPrefs::SetInt("count"_s, -7);
    ScriptPrefs::SetString("text"_s, "42"_s);
    ScriptPrefs::SetString(nullptr, nullptr); // the empty key, the empty text
    // The stored text "42" is not parsed as a number; the type differs, so the caller's 5 comes
    // back.
    EXPECT_EQ(ScriptPrefs::GetInt("text"_s, 5), 5);
    EXPECT_EQ(ScriptPrefs::GetString("count"_s, "none"_s), "none"_s);
    EXPECT_EQ(ScriptPrefs::GetString("count"_s), ""_s);
    EXPECT_EQ(ScriptPrefs::GetInt("missing"_s), 0);
    // A null default is returned as empty text, not as null.
    EXPECT_EQ(ScriptPrefs::GetString("missing"_s, nullptr), ""_s);
    EXPECT_TRUE(ScriptPrefs::HasKey(""_s));
    // The null key stands for the empty key, which holds the empty text stored above, so that
    // value wins over the default "x".
    EXPECT_EQ(ScriptPrefs::GetString(nullptr, "x"_s), ""_s);

    ScriptPrefs::DeleteAll();
    // Includes the empty key, which DeleteAll has to remove like the others.
    for (const char* key : {"count", "text", ""})
        EXPECT_FALSE(ScriptPrefs::HasKey(System::String::New(key))) << key;
}

// Looks up each call under both forms the runtime accepts, with and without the parameter list, so
// a renamed or unregistered call fails here and not when a script first uses it.
TEST(ApplicationPrefsRegistration, EveryCallIsRegisteredUnderItsManagedName)
{
    const char* const kSignatures[] = {
        "KeltoEngine.Application::Quit()",
        "KeltoEngine.Application::get_loadedLevel()",
        "KeltoEngine.Application::get_loadedLevelName()",
        "KeltoEngine.Application::LoadLevelAsync(System.String,System.Int32,System.Boolean,System.Boolean)",
        "KeltoEngine.Application::get_levelCount()",
        "KeltoEngine.Application::get_isPlaying()",
        "KeltoEngine.Application::get_isEditor()",
        "KeltoEngine.Application::get_isWebPlayer()",
        "KeltoEngine.Application::get_platform()",
        "KeltoEngine.Application::set_runInBackground(System.Boolean)",
        "KeltoEngine.Application::get_dataPath()",
        "KeltoEngine.Application::get_persistentDataPath()",
        "KeltoEngine.Application::get_absoluteURL()",
        "KeltoEngine.Application::get_keltoVersion()",
        "KeltoEngine.Application::OpenURL(System.String)",
        "KeltoEngine.Application::set_targetFrameRate(System.Int32)",
        "KeltoEngine.Application::get_systemLanguage()",
        "KeltoEngine.Application::SetLogCallbackDefined(System.Boolean,System.Boolean)",
        "KeltoEngine.Application::get_internetReachability()",
        "KeltoEngine.Application::ReplyToUserAuthorizationRequest(System.Boolean,System.Boolean)",
        "KeltoEngine.Application::GetUserAuthorizationRequestMode_Internal()",
        "KeltoEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)",
        "KeltoEngine.PlayerPrefs::TrySetSetString(System.String,System.String)",
        "KeltoEngine.PlayerPrefs::GetInt(System.String,System.Int32)",
        "KeltoEngine.PlayerPrefs::GetString(System.String,System.String)",
        "KeltoEngine.PlayerPrefs::HasKey(System.String)",
        "KeltoEngine.PlayerPrefs::DeleteAll()",
    };
    for (const char* signature : kSignatures)
    {
        // Takes the characters before the parenthesis: "KeltoEngine.Application::Quit()" gives
        // "KeltoEngine.Application::Quit". An entry added to the list must therefore contain one.
        const std::string name(signature, std::strchr(signature, '(') - signature);
        EXPECT_NE(aotrun_resolve_internal_call(name.c_str()), nullptr) << name;
        EXPECT_NE(aotrun_resolve_internal_call(signature), nullptr) << signature;
    }
}
