// The leaderboard and achievement service end to end: scripts call the
// social platform, the fake game service answers on its worker thread, and
// every answer reaches the managed side on the main thread through the
// per-frame update.
#include "Runtime/IPhone/GameCenterService.h"

#include "Runtime/PlatformServices/Tests/ServicesTestFolder.h"

#include "ScriptingApi/KeltoEngineImage.h"
#include "ScriptingApi/Social/GameCenterPlatform.h"
#include "ScriptingApi/Social/GcLeaderboard.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Services/GameService.h"

#include "Runtime/Scripting/AotrunManager.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Managers/PlayerManagerClasses.h"
#include "Runtime/Textures/PNGEncoding.h"
#include "Runtime/Image/PixelImage.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureClasses.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Testing/WaitFor.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using namespace Aotrun;
using namespace KeltoEngine::SocialPlatforms;
using namespace KeltoEngine::SocialPlatforms::GameCenter;

namespace
{
// Brings up the object system and the scripting runtime once for the whole program, because the
// global environment's SetUp runs before the first test. There is no TearDown, so everything made
// here stays up while the tests run.
class GameCenterEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // GoogleTest runs this and the test bodies on the same thread, the one that later calls
        // ProcessGameCenterCallbacks. That is why the expected calls below carry true for the main
        // thread.
        Thread::SetMainThreadID(Thread::GetCurrentThreadID());
        RegisterObjectsInitCleanup();
        RunInitCallbacks();
        RegisterObjectsClasses();
        RegisterPlayerManagerClasses();
        RegisterScriptingClasses();
        RegisterTextureClasses();
        RegisterAllClasses();
        InitializeMessageHandlers();
        InitializeManagerContextClassIDs();
        RunClassInitHooks();
        RunClassPostInitHooks();
        BuildMessageHandlers();

        RegisterKeltoEngineImage();
        const char* const arguments[] = {""};
        InitializeScriptingRuntime("/kelto/config/Managed", "/kelto/Data/Managed", 1, arguments);
        auto* manager = KELTO_NEW(AotrunManager, kMemBaseObject)(kMemBaseObject, kRegisterNow);
        Object::AssignRuntimeInstanceID(manager);
        manager->ResetToDefaults();
        SetManagerInContext(ManagerContext::kAotrunManager, manager);
        // Set after ResetToDefaults, so the reset cannot overwrite the list, and before
        // AwakeAfterLoad, so the list is in place when the manager awakes.
        manager->GetAssemblyNames() = {"KeltoEngine.dll"};
        ConsoleCapture swallowMissingClasses; // engine classes this program does not build
        manager->AwakeAfterLoad(kAwakePlain);
        InstallGameCenterService();
    }
};

::testing::Environment* const s_GameCenterEnvironment =
    ::testing::AddGlobalTestEnvironment(new GameCenterEnvironment);

// ---- what the managed side was called with ----

struct ObservedCall
{
    std::string method;
    // What it holds depends on the method: for a load of three friends ClearFriends passes the
    // count 3, SetFriends and SetFriendImage pass the indices 0 to 2, and the closing wrapper
    // passes 1 for success.
    int32_t argument;
    bool onMainThread;
    // Compares method, argument and thread together, so a whole sequence can be checked with one
    // EXPECT_EQ on two vectors.
    bool operator==(const ObservedCall&) const = default;
};

// Guards s_Observed because the observer has to be able to record a call from the wrong thread as
// well. The answer records below take no lock, which holds only as long as the callbacks run on
// the test's own thread.
std::mutex s_ObservedMutex;
std::vector<ObservedCall> s_Observed;

void ObserveGameCenterCall(const char* method, int32_t argument, bool onMainThread)
{
    std::lock_guard<std::mutex> lock(s_ObservedMutex);
    s_Observed.push_back({method, argument, onMainThread});
}

// Returns a copy made under the lock, so the caller can compare it without holding the mutex.
std::vector<ObservedCall> ObservedCalls()
{
    std::lock_guard<std::mutex> lock(s_ObservedMutex);
    return s_Observed;
}

// The answers the callbacks received, in order.
std::vector<int> s_Answers;
std::vector<int32_t> s_ArrayLengths;
// The last array delivered, kept as a plain Object so that one variable serves every element type;
// a test casts it back. ClearObserved leaves it alone, so after a clear it still names the array
// of an earlier load until the next one arrives.
Handle<System::Object> s_LastArray;

// Appends to the list rather than storing one value, so a request that is answered twice shows up
// as two entries.
Ref<BoolCallback> RecordBool()
{
    return BoolCallback::FromLambda([](bool value) { s_Answers.push_back(value ? 1 : 0); });
}

// D is the callback type and T the element type of the array it receives. Neither can be deduced
// from an argument, so the caller has to name both.
template<class D, class T>
Ref<D> RecordArray()
{
    return D::FromLambda([](Ref<Array<T>> values) {
        // A null array is recorded as -1, which keeps it apart from an empty one, recorded as 0.
        s_ArrayLengths.push_back(values ? values->get_Length() : -1);
        s_LastArray = Handle<System::Object>(Ref<System::Object>(values.Get()));
    });
}

// Encodes a picture 4 pixels wide. The tests use that width to tell a decoded photo from the
// placeholder, which is 76 wide.
std::string TinyPng()
{
    uint8_t pixels[4 * 2 * 4] = {};
    for (size_t i = 0; i < sizeof(pixels); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7);
    PixelImage image(4, 2, 16, 4, pixels); // RGBA32
    std::vector<uint8_t> png;
    EXPECT_TRUE(WritePNGToMemory(image, png));
    return std::string(png.begin(), png.end());
}

// A fixed clock makes stored dates predictable: 1700000000 seconds after the epoch is 14 November
// 2023, 22:13:20 UTC, the date the progress test expects for a report.
int64_t GameCenterTestNow() { return 1700000000; }

// The folder is the only thing that varies. Two services built on the same folder start from the
// same players and seeds and also share whatever the first one stored, which the restart test
// relies on.
Services::GameServiceConfig TestWorld(const std::string& folder)
{
    Services::GameServiceConfig config;
    config.localPlayer = {"G:1", "Ada", true, false, TinyPng()};
    // Bea, Cid and Dot are friends of the local player and Eve is not, so a friends load has to
    // give exactly three profiles, and Eve can only come from a load by user ID.
    config.players = {{"G:2", "Bea", false, true, TinyPng()},
                      {"G:3", "Cid", false, true, ""},
                      {"G:4", "Dot", false, true, TinyPng()},
                      {"G:5", "Eve", false, false, TinyPng()}};
    config.descriptions = {{"first.win", "First win", "Won", "Win once", false, 10, TinyPng()},
                           {"secret", "Secret", "Found", "?", true, 50, ""}};
    config.leaderboardTitles = {{"board", "Board"}};
    // 3000000000 lies above the signed 32-bit maximum of 2147483647 but below 4294967296. Split in
    // two, it has a high half of 0 and a low half that reads as -1294967296 when taken as signed.
    config.seedScores = {{"board", 500, "G:2", GameCenterTestNow(), "", 0},
                         {"board", 3000000000, "G:5", GameCenterTestNow(), "", 0}};
    config.storageFolder = folder;
    config.now = &GameCenterTestNow;
    return config;
}

class GameCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The service and the managed statics outlive a test, so both are reset before the new
        // backend goes in. The records at file level outlive it too, hence ClearObserved.
        ResetGameCenterService();
        GameCenterPlatform::ResetForTests();
        SetGameCenterBackend(std::make_unique<Services::GameService>(TestWorld(m_Folder.Path())));
        SetGameCenterCallObserver(&ObserveGameCenterCall);
        ClearObserved();
        m_Platform = Handle<GameCenterPlatform>(New<GameCenterPlatform>());
    }
    void TearDown() override
    {
        // The observer is removed first, so that nothing the resets below may call is recorded.
        SetGameCenterCallObserver(nullptr);
        GameCenterPlatform::ResetForTests();
        ResetGameCenterService();
        s_LastArray.Reset();
    }

    // Call this once earlier requests have been answered. RunFramesUntilAnswers counts from here,
    // and a late answer to an old request would be taken for the answer to the next one.
    static void ClearObserved()
    {
        std::lock_guard<std::mutex> lock(s_ObservedMutex);
        s_Observed.clear();
        s_Answers.clear();
        s_ArrayLengths.clear();
    }
    // Looks the backend up on each call, so it follows a replacement made in the middle of a test.
    // It must not be used after the backend was set to null.
    Services::GameService& Service() { return *GetGameCenterBackend(); }
    Ref<GameCenterPlatform> Platform() { return m_Platform.Get(); }

    // Runs frames until the condition holds (each frame delivers what the
    // service has answered by then).
    template<class Condition>
    bool RunFramesUntil(Condition condition)
    {
        // Each try runs a frame before it checks, so a condition that already holds can still let
        // one frame deliver something.
        return WaitFor([&] {
            ProcessGameCenterCallbacks();
            return condition();
        });
    }
    bool RunFramesUntilAnswers(size_t count)
    {
        // Adds both kinds of answer and counts from the last ClearObserved, not from this call.
        // After a reset that was already answered, the next request therefore has to wait for 2.
        // Extra answers pass here, so tests compare the exact lists afterwards.
        return RunFramesUntil([count] { return s_Answers.size() + s_ArrayLengths.size() >= count; });
    }
    // Leaves the records empty, so a test sees only what follows the login. The ASSERT macros
    // return from this helper alone: after a failure here the calling test still goes on.
    void Authenticate()
    {
        Platform()->Authenticate(nullptr, RecordBool());
        ASSERT_TRUE(RunFramesUntilAnswers(1)) << "the authentication was never answered";
        ASSERT_EQ(s_Answers, std::vector<int>{1});
        ClearObserved();
    }

    // Members are destroyed after TearDown has run, so the folder still exists while the service
    // is being reset.
    ServicesTestFolder m_Folder;
    Handle<GameCenterPlatform> m_Platform;
};

// Drops the arguments and threads, for tests that care only about which calls came and in what
// order.
std::vector<std::string> MethodsOf(const std::vector<ObservedCall>& calls)
{
    std::vector<std::string> methods;
    for (const ObservedCall& call : calls)
        methods.push_back(call.method);
    return methods;
}
} // namespace

TEST_F(GameCenterTest, AuthenticationFillsTheLocalUserAndAnswersOnTheMainThread)
{
    Ref<SocialLocalUser> user = GameCenterPlatform::GetLocalUser();
    EXPECT_FALSE(user->get_authenticated());
    // Before authentication the picture is a new placeholder each time.
    ScriptingObjectPtr first = KELTO_ICALL(System::Object* (*)(),
                                           "KeltoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::"
                                           "Internal_UserImage()")();
    Texture2D* placeholder = static_cast<Texture2D*>(GetCachedPtrFromScriptingObject(first));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->GetImageWidth(), 76);
    EXPECT_NE(KELTO_ICALL(System::Object* (*)(),
                          "KeltoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage()")(),
              first);

    Authenticate();
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_EQ(user->get_userName()->ToUtf8(), "Ada");
    EXPECT_EQ(user->get_id()->ToUtf8(), "G:1");
    EXPECT_TRUE(user->get_underage());
    Texture2D* photo = static_cast<Texture2D*>(GetCachedPtrFromScriptingObject(user->get_image().Get()));
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->GetImageWidth(), 4); // the PNG's own size
    // Once authenticated, the same picture each time.
    EXPECT_EQ(KELTO_ICALL(System::Object* (*)(),
                          "KeltoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage()")(),
              user->get_image().Get());

    // Already authenticated: answered before the call returns, no request.
    Platform()->Authenticate(nullptr, RecordBool());
    // Authenticate() ended by clearing the records and no frame has run since, so this single 1
    // can only come from the second request, answered inside the call.
    EXPECT_EQ(s_Answers, std::vector<int>{1});
    EXPECT_EQ(ObservedCalls(), (std::vector<ObservedCall>{{"AuthenticateCallbackWrapper", 1, true}}));
}

TEST_F(GameCenterTest, UnauthenticatedRequestsAnswerAtOnce)
{
    ConsoleCapture console;
    Platform()->ReportScore(10, "board"_s, RecordBool());
    Platform()->ReportProgress("first.win"_s, 5.0, RecordBool());
    Platform()->LoadScores("board"_s, RecordArray<ScoresCallback, SocialScore>());
    Platform()->LoadUsers(Array<System::String>::New({"G:2"_s}), RecordArray<ProfilesCallback, SocialUserProfile>());
    Platform()->LoadFriends(nullptr, RecordBool());
    EXPECT_EQ(s_Answers, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(s_ArrayLengths, (std::vector<int32_t>{0, 0}));
    // Five requests were made but four messages are expected: one of the requests gives its answer
    // without logging.
    EXPECT_EQ(console.Count("Not authenticated with the leaderboard service"), 4);
    // Nothing waits for a frame, because the answers above were given inside the calls themselves.
    EXPECT_EQ(GetPendingGameCenterCallCount(), 0);

    // A system without the service answers authentication with false at once.
    SetGameCenterBackend(nullptr);
    Platform()->Authenticate(nullptr, RecordBool());
    EXPECT_EQ(s_Answers, (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(GameCenterTest, FriendsBatchOfThreeGivesTheExactCallSequenceOnTheMainThread)
{
    Authenticate();
    Platform()->LoadFriends(nullptr, RecordBool());
    ASSERT_TRUE(RunFramesUntilAnswers(1)) << "the friends were never delivered";
    EXPECT_EQ(s_Answers, std::vector<int>{1});
    // The count comes first, then all profiles by index, then all pictures, and the closing call
    // last, so the callback finds a finished list. Index 1 gets its picture call as well, although
    // Cid has no photo of his own.
    const std::vector<ObservedCall> expected = {
        {"ClearFriends", 3, true},   {"SetFriends", 0, true},     {"SetFriends", 1, true},
        {"SetFriends", 2, true},     {"SetFriendImage", 0, true}, {"SetFriendImage", 1, true},
        {"SetFriendImage", 2, true}, {"TriggerFriendsCallbackWrapper", 1, true},
    };
    EXPECT_EQ(ObservedCalls(), expected);

    Ref<Array<SocialUserProfile>> friends = GameCenterPlatform::GetLocalUser()->get_friends();
    ASSERT_EQ(friends->get_Length(), 3);
    const char* const kNames[] = {"Bea", "Cid", "Dot"};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(friends[i]->get_userName()->ToUtf8(), kNames[i]);
        EXPECT_TRUE(friends[i]->get_isFriend());
        EXPECT_EQ(friends[i]->get_state(), UserState::Offline);
        Texture2D* image = static_cast<Texture2D*>(GetCachedPtrFromScriptingObject(friends[i]->get_image().Get()));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetImageWidth(), i == 1 ? 76 : 4); // Cid has no photo: the placeholder
    }
}

TEST_F(GameCenterTest, UsersLoadsAnswerWithTheirProfilesOrTheExistingArray)
{
    Authenticate();
    // No player in TestWorld has the ID G:9. An unknown ID is left out without failing the load,
    // so two IDs give one profile.
    Platform()->LoadUsers(Array<System::String>::New({"G:5"_s, "G:9"_s}),
                          RecordArray<ProfilesCallback, SocialUserProfile>());
    ASSERT_TRUE(RunFramesUntilAnswers(1));
    EXPECT_EQ(MethodsOf(ObservedCalls()), (std::vector<std::string>{"ClearUsers", "SetUser", "SetUserImage",
                                                                     "TriggerUsersCallbackWrapper"}));
    Ref<Array<SocialUserProfile>> users = Cast<Array<SocialUserProfile>>(s_LastArray.Get());
    ASSERT_EQ(users->get_Length(), 1);
    EXPECT_EQ(users[0]->get_userName()->ToUtf8(), "Eve");
    EXPECT_FALSE(users[0]->get_isFriend());

    // No IDs: only the end of the batch; the callback gets the users kept.
    ClearObserved();
    Platform()->LoadUsers(Array<System::String>::New(0), RecordArray<ProfilesCallback, SocialUserProfile>());
    ASSERT_TRUE(RunFramesUntilAnswers(1));
    EXPECT_EQ(MethodsOf(ObservedCalls()), std::vector<std::string>{"TriggerUsersCallbackWrapper"});
    EXPECT_EQ(s_ArrayLengths, std::vector<int32_t>{1});
}

TEST_F(GameCenterTest, EndOfOperationCallsArriveOnePerFrameInTheOrderTheyFinished)
{
    Authenticate();
    Service().SetHeld(true);
    Platform()->ReportScore(100, "board"_s, RecordBool());
    Service().SetHeld(false);
    // Waits for the worker without running a frame, so the first answer stays queued. The second
    // report is made only after that, which fixes the order in which the two finish.
    ASSERT_TRUE(Service().WaitUntilIdle(kTestWaitSeconds));
    // Set while the service is idle, so that it affects the second report and not the first. The
    // two answers then differ, 1 and 0, and their order can be seen.
    Service().SetFailures(Services::kFailReportScore);
    Service().SetHeld(true);
    Platform()->ReportScore(200, "board"_s, RecordBool());
    Service().SetHeld(false);
    ASSERT_TRUE(Service().WaitUntilIdle(kTestWaitSeconds));
    ASSERT_EQ(GetPendingGameCenterCallCount(), 2);

    ProcessGameCenterCallbacks();
    EXPECT_EQ(s_Answers, std::vector<int>{1});
    ProcessGameCenterCallbacks();
    EXPECT_EQ(s_Answers, (std::vector<int>{1, 0}));
    // With both answers delivered, a third frame must add nothing.
    ProcessGameCenterCallbacks();
    EXPECT_EQ(s_Answers, (std::vector<int>{1, 0}));
}

TEST_F(GameCenterTest, EachAnswerGoesToTheRequestItBelongsTo)
{
    Authenticate();
    // A first load builds the cache, so the report goes out at once.
    Platform()->LoadAchievements(RecordArray<AchievementsCallback, SocialAchievement>());
    ASSERT_TRUE(RunFramesUntilAnswers(1));
    ClearObserved();
    // Holding the service lets all three requests go out before any is answered. If a new request
    // replaced the callback of an older one, the lengths and the count of answers below would come
    // out wrong.
    Service().SetHeld(true);
    Platform()->LoadAchievements(RecordArray<AchievementsCallback, SocialAchievement>());
    Platform()->ReportProgress("first.win"_s, 40.0, RecordBool());
    Platform()->LoadAchievements(RecordArray<AchievementsCallback, SocialAchievement>());
    Service().SetHeld(false);
    ASSERT_TRUE(RunFramesUntilAnswers(3));
    // The first load saw no achievement, the second the one reported between.
    EXPECT_EQ(s_ArrayLengths, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(s_Answers, std::vector<int>{1});
}

TEST_F(GameCenterTest, ProgressReportsFollowTheCachedPercentages)
{
    Authenticate();
    const struct
    {
        const char* id;
        double percent;
        uint32_t failures;
        int answer;
    } kSteps[] = {
        {"first.win", 50.0, 0, 1},  // no cache yet: loaded, created, reported
        {"first.win", 40.0, 0, 0},  // not above the cached percentage
        {"first.win", 50.0, 0, 0},  // equal
        {"first.win", 100.0, 0, 1}, // raised to complete
        {"first.win", 100.0, 0, 0}, // complete is never reported again
        {"secret", 10.0, 0, 1},
        {"other", 5.0, Services::kFailReportAchievement, 0},
    };
    // The rows build on each other and cannot be reordered: the cached value goes to 50, refuses
    // 40 and 50, rises to 100 and then refuses a second 100. Failures are set anew for each row,
    // so only the last one meets a failing service.
    for (const auto& step : kSteps)
    {
        ClearObserved();
        Service().SetFailures(step.failures);
        Platform()->ReportProgress(System::String::New(step.id), step.percent, RecordBool());
        ASSERT_TRUE(RunFramesUntilAnswers(1)) << step.id << " " << step.percent;
        // Exactly one answer per report.
        ASSERT_TRUE(Service().WaitUntilIdle(kTestWaitSeconds));
        // Closing calls are delivered one per frame, so these extra frames give a second, unwanted
        // answer the chance to appear before the comparison.
        ProcessGameCenterCallbacks();
        ProcessGameCenterCallbacks();
        EXPECT_EQ(s_Answers, std::vector<int>{step.answer}) << step.id << " " << step.percent;
    }
    // The last row left its failure switched on, and the report after the reset is expected to
    // succeed.
    Service().SetFailures(0);

    // A reset clears the cache with the service's records: a low report goes out again.
    ClearObserved();
    GameCenterPlatform::ResetAllAchievements(RecordBool());
    ASSERT_TRUE(RunFramesUntilAnswers(1));
    // 5 is below the 10 that "secret" had reached, so this report can succeed only if the cached
    // value is gone.
    Platform()->ReportProgress("secret"_s, 5.0, RecordBool());
    ASSERT_TRUE(RunFramesUntilAnswers(2));
    EXPECT_EQ(s_Answers, (std::vector<int>{1, 1}));

    ClearObserved();
    Platform()->LoadAchievements(RecordArray<AchievementsCallback, SocialAchievement>());
    ASSERT_TRUE(RunFramesUntilAnswers(1));
    Ref<Array<SocialAchievement>> achievements = Cast<Array<SocialAchievement>>(s_LastArray.Get());
    // Only the report made after the reset is left: the reset removed "first.win", and the report
    // for "other" had failed.
    ASSERT_EQ(achievements->get_Length(), 1);
    EXPECT_EQ(achievements[0]->get_id()->ToUtf8(), "secret");
    EXPECT_EQ(achievements[0]->get_percentCompleted(), 5.0);
    EXPECT_TRUE(achievements[0]->get_hidden());
    EXPECT_EQ(achievements[0]->get_lastReportedDate(), System::DateTime::Make(2023, 11, 14, 22, 13, 20, 0));
}

TEST_F(GameCenterTest, DescriptionsArriveWithTheirImagesBeforeTheBatchEnds)
{
    Authenticate();
    Platform()->LoadAchievementDescriptions(RecordArray<DescriptionsCallback, SocialAchievementDescription>());
    ASSERT_TRUE(RunFramesUntilAnswers(1));
    // "secret" has no image: skipped, and the batch still ends.
    EXPECT_EQ(MethodsOf(ObservedCalls()),
              (std::vector<std::string>{"ClearAchievementDescriptions", "SetAchievementDescription",
                                        "SetAchievementDescription", "SetAchievementDescriptionImage",
                                        "TriggerAchievementDescriptionCallback"}));
    Ref<Array<SocialAchievementDescription>> descriptions =
        Cast<Array<SocialAchievementDescription>>(s_LastArray.Get());
    ASSERT_EQ(descriptions->get_Length(), 2);
    // The text gives the points before the hidden flag, the reverse of their order in the
    // TestWorld row.
    EXPECT_EQ(descriptions[0]->ToString()->ToUtf8(), "first.win - First win - Won - Win once - 10 - False");
    EXPECT_TRUE(descriptions[0]->get_image());
    EXPECT_FALSE(descriptions[1]->get_image());

    // A failed load: the cleared descriptions and the end, both deferred.
    ClearObserved();
    ConsoleCapture console;
    Service().SetFailures(Services::kFailDescriptions);
    Platform()->LoadAchievementDescriptions(RecordArray<DescriptionsCallback, SocialAchievementDescription>());
    ASSERT_TRUE(RunFramesUntilAnswers(1));
    // The load before this one delivered two descriptions, so a length of 0 shows that a failure
    // does not hand out the old ones.
    EXPECT_EQ(s_ArrayLengths, std::vector<int32_t>{0});
    EXPECT_TRUE(console.Contains("Failed to load achievement descriptions"));
}

TEST_F(GameCenterTest, LeaderboardLoadFillsTheQuery)
{
    Authenticate();
    // Puts the local player between the two seeded scores. The board then reads 3000000000 for
    // Eve, 700 for Ada and 500 for Bea, which gives the three scores and the local score checked
    // below.
    Platform()->ReportScore(700, "board"_s, RecordBool());
    ASSERT_TRUE(RunFramesUntilAnswers(1));
    ClearObserved();

    Ref<SocialLeaderboard> board = Platform()->NewLeaderboard();
    board->set_id("board"_s);
    EXPECT_FALSE(Platform()->IsLeaderboardLoading(Cast<ILeaderboard>(board))); // never loaded
    // Held so that the load cannot finish before IsLeaderboardLoading is asked about it.
    Service().SetHeld(true);
    Platform()->LoadScores(Cast<ILeaderboard>(board), RecordBool());
    EXPECT_TRUE(Platform()->IsLeaderboardLoading(Cast<ILeaderboard>(board)));
    Service().SetHeld(false);
    ASSERT_TRUE(RunFramesUntilAnswers(1));
    EXPECT_EQ(s_Answers, std::vector<int>{1});
    EXPECT_FALSE(Platform()->IsLeaderboardLoading(Cast<ILeaderboard>(board)));
    EXPECT_EQ(MethodsOf(ObservedCalls()), (std::vector<std::string>{"SetScores", "SetLocalScore", "SetMaxRange",
                                                                     "SetTitle", "LeaderboardCallbackWrapper"}));
    Ref<Array<SocialScore>> scores = board->get_scores();
    ASSERT_EQ(scores->get_Length(), 3);
    // A value above 32 bits with its low half's top bit set survives the split.
    EXPECT_EQ(scores[0]->get_value(), 3000000000);
    EXPECT_EQ(scores[0]->get_userID()->ToUtf8(), "G:5");
    // Ranks start at 1, so the entry at index 1 has rank 2.
    EXPECT_EQ(scores[1]->get_rank(), 2);
    EXPECT_EQ(board->get_localUserScore()->get_value(), 700);
    EXPECT_EQ(board->get_maxRange(), 3u);
    EXPECT_EQ(board->get_title()->ToUtf8(), "Board");

    // The top score of all time only.
    ClearObserved();
    Platform()->LoadScores("board"_s, RecordArray<ScoresCallback, SocialScore>());
    ASSERT_TRUE(RunFramesUntilAnswers(1));
    EXPECT_EQ(s_ArrayLengths, std::vector<int32_t>{1});

    // A failed load delivers an empty array, never unfilled records.
    ClearObserved();
    Service().SetFailures(Services::kFailLoadScores);
    Platform()->LoadScores("board"_s, RecordArray<ScoresCallback, SocialScore>());
    ASSERT_TRUE(RunFramesUntilAnswers(1));
    EXPECT_EQ(s_ArrayLengths, std::vector<int32_t>{0});
}

TEST_F(GameCenterTest, LeaderboardDisposedDuringItsLoadCompletesWithoutTouchingIt)
{
    Authenticate();
    Ref<SocialLeaderboard> board = Platform()->NewLeaderboard();
    board->set_id("board"_s);
    Service().SetHeld(true);
    Platform()->LoadScores(Cast<ILeaderboard>(board), RecordBool());
    // The platform keeps the request object it made for a load in this list. No other load has
    // been started in this test, so index 0 is the one in flight.
    Ref<GcLeaderboard> request = GameCenterPlatform::Statics().m_GcBoards[0];
    request->Dispose();
    request->Dispose(); // nothing the second time
    // Collecting while the load is still held gives objects that nobody refers to any more the
    // chance to go before the answer arrives.
    ScriptingGCCollect();
    Service().SetHeld(false);
    ASSERT_TRUE(RunFramesUntilAnswers(1));
    // The callback is still called exactly once, but with false, and the board keeps its empty
    // list.
    EXPECT_EQ(s_Answers, std::vector<int>{0});
    EXPECT_EQ(board->get_scores()->get_Length(), 0);

    // The record of a request that never loaded is refused, not read.
    ConsoleCapture console;
    Ref<GcLeaderboard> unloaded = New<GcLeaderboard>(board);
    EXPECT_FALSE(unloaded->Loading());
    EXPECT_TRUE(console.Contains("asked before its load started"));
    unloaded->Dispose();

    // A second load on one request would overwrite its record: refused, and
    // the first load goes on.
    Ref<GcLeaderboard> twice = New<GcLeaderboard>(board);
    Service().SetHeld(true);
    twice->Internal_LoadScores("board"_s, 1, 10, 0, 2);
    twice->Internal_LoadScores("board"_s, 1, 10, 0, 2);
    EXPECT_TRUE(console.Contains("A leaderboard load was refused"));
    EXPECT_TRUE(twice->Loading());
    Service().SetHeld(false);
    // This can hold at once, because the queue is also empty while the worker has not answered
    // yet. The wait for an idle service and the second round of frames are what make sure the load
    // has really ended.
    ASSERT_TRUE(RunFramesUntil([] { return GetPendingGameCenterCallCount() == 0; }));
    ASSERT_TRUE(Service().WaitUntilIdle(kTestWaitSeconds));
    ASSERT_TRUE(RunFramesUntil([&] { return !twice->Loading() && GetPendingGameCenterCallCount() == 0; }));
    // Only the two seeded scores exist, since the local player has reported none in this test.
    EXPECT_EQ(board->get_scores()->get_Length(), 2);
    twice->Dispose();
}

TEST_F(GameCenterTest, UserFilteredLoadsAskForTheFirstTenAndScreensAreRefused)
{
    Authenticate();
    Ref<SocialLeaderboard> board = Platform()->NewLeaderboard();
    board->set_id("board"_s);
    // A range starting at 5 would leave nothing of a two-player result, so the two scores found
    // below show that it was not applied.
    board->set_range(Range::Make(5, 1)); // not used with a user filter
    board->SetUserFilter(Array<System::String>::New({"G:2"_s, "G:5"_s}));
    Platform()->LoadScores(Cast<ILeaderboard>(board), RecordBool());
    ASSERT_TRUE(RunFramesUntilAnswers(1));
    EXPECT_EQ(s_Answers, std::vector<int>{1});
    ASSERT_EQ(board->get_scores()->get_Length(), 2);
    // The result is ordered by score and not by the filter: G:2 was named first, but its 500 comes
    // after the 3000000000 of G:5.
    EXPECT_EQ(board->get_scores()[1]->get_userID()->ToUtf8(), "G:2");

    // The system's screens do not exist here: each request is logged.
    ConsoleCapture console;
    GameCenterPlatform::ShowDefaultAchievementBanner(true);
    Platform()->ShowAchievementsUI();
    Platform()->ShowLeaderboardUI();
    GameCenterPlatform::ShowSpecificLeaderboardUI("board"_s, TimeScope::Week);
    // Four calls but three messages: the banner setting opens no screen and is not counted.
    EXPECT_EQ(console.Count("screen is not available on this system"), 3);
    EXPECT_TRUE(console.Contains("(board, time scope 1)"));
}

TEST_F(GameCenterTest, ScoresAndAchievementsPersistAcrossARestartOfTheService)
{
    Authenticate();
    // Above 4294967296, so the high half is not zero: the value splits into 1 and 705032704. It
    // also beats Eve's 3000000000, so the top score after the restart has to be the stored one.
    Platform()->ReportScore(5000000000, "board"_s, RecordBool());
    Platform()->ReportProgress("first.win"_s, 75.0, RecordBool());
    ASSERT_TRUE(RunFramesUntilAnswers(2));
    EXPECT_EQ(s_Answers, (std::vector<int>{1, 1}));

    SetGameCenterBackend(std::make_unique<Services::GameService>(TestWorld(m_Folder.Path())));
    // Clears the managed statics as well, so the values read below have to come from the new
    // service and the files in the folder.
    GameCenterPlatform::ResetForTests();
    ClearObserved();
    Authenticate();
    Platform()->LoadScores("board"_s, RecordArray<ScoresCallback, SocialScore>());
    ASSERT_TRUE(RunFramesUntilAnswers(1));
    Ref<Array<SocialScore>> top = Cast<Array<SocialScore>>(s_LastArray.Get());
    ASSERT_EQ(top->get_Length(), 1);
    EXPECT_EQ(top[0]->get_value(), 5000000000);
    EXPECT_EQ(top[0]->get_userID()->ToUtf8(), "G:1");

    ClearObserved();
    Platform()->LoadAchievements(RecordArray<AchievementsCallback, SocialAchievement>());
    ASSERT_TRUE(RunFramesUntilAnswers(1));
    Ref<Array<SocialAchievement>> achievements = Cast<Array<SocialAchievement>>(s_LastArray.Get());
    ASSERT_EQ(achievements->get_Length(), 1);
    EXPECT_EQ(achievements[0]->get_percentCompleted(), 75.0);
}

// Needs the scripting runtime from the environment but no service or login, hence a plain TEST
// without the fixture.
TEST(SocialDataObjects, DefaultsAndTextForms)
{
    Ref<SocialLeaderboard> board = New<SocialLeaderboard>();
    EXPECT_EQ(board->get_range().from, 1);
    EXPECT_EQ(board->get_range().count, 10);
    EXPECT_EQ(board->get_userScope(), UserScope::Global);
    EXPECT_EQ(board->get_timeScope(), TimeScope::AllTime);
    EXPECT_EQ(board->ToString()->ToUtf8(), "ID: 'Invalid' Title: 'Invalid' Loading: 'False' Range: [1,10] MaxRange: "
                                           "'0' Scores: '0' UserScope: 'Global' TimeScope: 'AllTime' UserFilter: '0");

    Ref<SocialScore> score = New<SocialScore>("board"_s, int64_t{42});
    // A score made from only a board and a value has no place yet: its rank is -1 and its user ID
    // is the text "0", not an empty one.
    EXPECT_EQ(score->get_rank(), -1);
    EXPECT_EQ(score->get_formattedValue()->ToUtf8(), "");
    EXPECT_EQ(score->get_userID()->ToUtf8(), "0");

    Ref<SocialAchievement> achievement = New<SocialAchievement>();
    EXPECT_EQ(achievement->get_percentCompleted(), 0.0);
    EXPECT_FALSE(achievement->get_completed());
    EXPECT_EQ(achievement->get_lastReportedDate().get_Ticks(), 0);

    Ref<SocialUserProfile> profile = New<SocialUserProfile>();
    EXPECT_EQ(profile->get_state(), UserState::Offline);
    EXPECT_FALSE(profile->get_isFriend());

    // Record dates: 0 is the epoch, negative ones lie before it; the 64-bit
    // value joins its halves, the low one taken unsigned.
    const struct
    {
        // The cast turns 3000000000 into -1294967296. Joined as unsigned it gives 3000000000
        // again, while a sign-extended low half would make the whole value negative. Halves of 1
        // and 1 give 4294967297, and -1 and -1 give -1.
        int32_t low;
        int32_t high;
        // Counted in seconds from the start of 1970. As 1969 had 365 days, going back 366 lands on
        // 31 December 1968, and going forward 365 gives 1 January 1971.
        int32_t date;
        int64_t value;
        int32_t year;
    } kRecords[] = {
        {0, 0, 0, 0, 1970},
        {static_cast<int32_t>(3000000000u), 0, -86400 * 366, 3000000000, 1968},
        {-1, -1, 86400 * 365, -1, 1971},
        {1, 1, 0, (int64_t{1} << 32) + 1, 1970},
    };
    for (const auto& r : kRecords)
    {
        // The braces zero the whole record, so the fields not set below have a defined value when
        // ToScore reads them.
        GcScoreData record{};
        record.valueLow = r.low;
        record.valueHigh = r.high;
        record.date = r.date;
        Ref<SocialScore> converted = record.ToScore();
        EXPECT_EQ(converted->get_value(), r.value);
        EXPECT_EQ(converted->get_date().get_Year(), r.year);
    }
}
