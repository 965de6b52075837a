// The player controller's firing (cool-down, magazine, rays by weapon code
// with spread, the charge weapon, the special weapon, the records) with the
// rays recorded instead of cast, and the reload and weapon-switch sequences
// run as coroutines on the virtual clock.
#include "Game/Battle/Player/Tests/PlayerTestFixture.h"

#include "Game/Battle/Player/RaycastHitDistanceComparer.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Physics/RaycastHit.h"

#include <cmath>
#include <limits>

#include <sstream>

namespace PlayerTest
{
namespace
{
using Game::PlayerController;
using PlayerTestClasses::Calls;
using PlayerTestClasses::Shots;

// Fires, reloads and switches weapons through the player controller, then checks the profile's
// round counts, the HUD state and a log of named calls. Rig builds a begun player with an empty
// log and elapsed shot timers; rounds and equipment are set up before it, single fields of the
// player after it. With Shots().fakeSequences left on, a reload or switch just leaves its
// routine's name in the log. Tests that need the real sequence turn it off before the player is
// built, then advance it frame by frame.
class PlayerFiringTest : public PlayerTest
{
protected:
    // Begin runs before the log is cleared, so a test that compares the whole log sees nothing
    // from start-up. Call it after Rounds and Equip.
    Ref<PlayerController> Rig()
    {
        Ref<PlayerController> player = Build({.recordShots = true});
        Begin();
        Calls().clear();
        // Past every cool-down.
        for (int32_t i = 0; i < 3; ++i)
            player->shotTimer[i] = 10;
        return player;
    }
    // Picks out the log entries that begin with "Ray " and keeps their order, so index i is the
    // i-th ray cast since the log was last cleared.
    static std::vector<std::string> Rays()
    {
        std::vector<std::string> rays;
        for (const std::string& call : Calls())
            if (call.rfind("Ray ", 0) == 0)
                rays.push_back(call);
        return rays;
    }
    // Matches a whole log entry, not a prefix: "Launch" alone would not find "Launch lobbed".
    static bool Called(const std::string& call)
    {
        return std::find(Calls().begin(), Calls().end(), call) != Calls().end();
    }
    // Frames until the reload no longer runs (at most limit seconds of real
    // time); the real seconds it took.
    float RunReload(float limit)
    {
        float real = 0;
        // specialOnly stands for as long as a reload holds the weapons. The limit ends the loop
        // when the reload cannot finish, as at time scale 0; the caller then has to check
        // specialOnly, since the return value alone does not tell the two endings apart.
        while (m_Player->specialOnly && real < limit)
        {
            Frame(kFrame, {});
            real += kFrame;
        }
        return real;
    }
};

TEST_F(PlayerFiringTest, ASecondPullWithinTheIntervalFiresNothing)
{
    Ref<PlayerController> player = Rig();
    EXPECT_TRUE(player->Fire());
    EXPECT_EQ(m_Profile->loadedRounds[0], 29);
    // 0.05 s is short of the 0.11 s interval, so this pull must be refused without a ray, a spent
    // round or a timer reset.
    player->shotTimer[0] = 0.05f;
    EXPECT_FALSE(player->Fire()) << "main weapon 0 waits 0.11 s";
    EXPECT_EQ(player->shotTimer[0], 0.05f) << "a refused pull leaves the clock";
    EXPECT_EQ(Rays().size(), 1u);
    EXPECT_EQ(m_Profile->loadedRounds[0], 29);
    EXPECT_EQ(player->ammoTexts[0]->get_text()->ToUtf8(), "29 / 90");
}

TEST_F(PlayerFiringTest, TheLastBulletStartsTheReloadOrForThePrimaryTheSwitch)
{
    struct Row
    {
        int32_t button, loaded, reserve;
        std::vector<std::string> started;
        bool message;
    };
    // Button 2 is the primary (slot 0) and 3 the secondary (slot 1). Firing the one loaded round
    // empties the magazine: with 5 in reserve either slot reloads, while with 0 the primary
    // switches away and shows message 2 and the secondary starts nothing.
    const Row rows[] = {
        {2, 1, 5, {"ReloadRoutine"}, false},
        {2, 1, 0, {"SwitchWeaponRoutine"}, true},
        {3, 1, 5, {"ReloadRoutine"}, false},
        {3, 1, 0, {}, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "entry " << row.button << ", reserve " << row.reserve);
        // Both slots get the same counts, so a row works for whichever button it selects.
        Rounds({row.loaded, row.loaded, 10}, {row.reserve, row.reserve, 0});
        Ref<PlayerController> player = Rig();
        player->selectedWeaponButton = row.button;
        EXPECT_TRUE(player->Fire()) << "the last bullet still leaves";
        // The log also holds the shot's own entries, so just the routine names are kept for the
        // comparison.
        std::vector<std::string> started;
        for (const std::string& call : Calls())
            if (call.find("Routine") != std::string::npos)
                started.push_back(call);
        EXPECT_EQ(started, row.started);
        EXPECT_EQ(player->messageShown, row.message);
        if (row.message)
        {
            EXPECT_EQ(player->messageText->get_text()->ToUtf8(), player->messageTexts[2]->ToUtf8());
        }
    }
}

TEST_F(PlayerFiringTest, TheWeaponCodeSetsTheRaysTheLaunchAndAutomaticFire)
{
    struct Row
    {
        int32_t code;
        size_t rays;
        const char* launch;
        bool automatic;
    };
    // The code is not simply the ray count: 3, 5, 51 and 61 cast that many, but the automatic
    // codes 52, 55 and 60 cast 50 fewer (2, 5 and 10). Codes 100 to 102 launch a projectile and
    // cast no ray.
    const Row rows[] = {
        {0, 1, nullptr, false}, {1, 1, nullptr, true},   {2, 1, nullptr, false}, {3, 3, nullptr, false},
        {4, 1, nullptr, true},  {5, 5, nullptr, false},  {51, 51, nullptr, false}, {52, 2, nullptr, true},
        {55, 5, nullptr, true}, {60, 10, nullptr, true}, {61, 61, nullptr, false}, {100, 0, "Launch direct", false},
        {101, 0, "Launch lobbed", true}, {102, 0, "Launch lobbed", false},
    };
    Ref<PlayerController> player = Rig();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.code);
        Calls().clear();
        player->weaponKind[0] = row.code;
        // The kind was written straight into the array, so the flag derived from it is refreshed
        // before it is read.
        player->UpdateAutomaticFlag();
        EXPECT_EQ(player->autoFire, row.automatic);
        // The rows share one player, so without this the previous row's shot could still hold back
        // the next.
        player->shotTimer[0] = 10;
        ASSERT_TRUE(player->Fire());
        EXPECT_EQ(Rays().size(), row.rays);
        // The && keeps a null launch from reaching Called, which would build a std::string from a
        // null pointer.
        EXPECT_EQ(row.launch != nullptr, row.launch && Called(row.launch));
        // The effect at the last ray's offset, the aim point after a launch.
        EXPECT_TRUE(Calls().back().rfind("Effect ", 0) == 0) << Calls().back();
        if (row.launch)
        {
            EXPECT_EQ(Calls().back(), "Effect 0 0");
        }
    }
}

TEST_F(PlayerFiringTest, LaterPelletsSpreadWider)
{
    Ref<PlayerController> player = Rig();
    player->weaponKind[0] = 55;
    player->spread[0] = 3;
    // The 300 shots below would run a normal magazine dry and start a reload.
    m_Profile->loadedRounds[0] = 1000;
    // The starting values lie far outside any expected offset, so the first sample replaces both.
    std::vector<int> lowest(5, 1000), highest(5, -1000);
    // Both axes of a ray feed the same extremes, giving 600 samples per ray. The widest, ray 4,
    // has 24 possible values (-12 to 11), about 25 samples for each if drawn evenly, so missing an
    // end by chance is very unlikely.
    for (int shot = 0; shot < 300; ++shot)
    {
        Calls().clear();
        player->shotTimer[0] = 10;
        ASSERT_TRUE(player->Fire());
        const std::vector<std::string> rays = Rays();
        ASSERT_EQ(rays.size(), 5u);
        for (int i = 0; i < 5; ++i)
        {
            // Dropping the four characters of "Ray " leaves the code and the two offsets to parse.
            std::istringstream line(rays[size_t(i)].substr(4));
            int code = 0;
            float x = 0, y = 0;
            line >> code >> x >> y;
            EXPECT_EQ(code, player->weaponCol10[0]);
            for (float v : {x, y})
            {
                lowest[size_t(i)] = std::min(lowest[size_t(i)], int(v));
                highest[size_t(i)] = std::max(highest[size_t(i)], int(v));
            }
        }
    }
    // Ray 0 is the aim point itself (no recoil component: no offset);
    // ray i draws each axis from -3i to 3i - 1.
    EXPECT_EQ(lowest[0], 0);
    EXPECT_EQ(highest[0], 0);
    for (int i = 1; i < 5; ++i)
    {
        EXPECT_EQ(lowest[size_t(i)], -3 * i) << i;
        EXPECT_EQ(highest[size_t(i)], 3 * i - 1) << i;
    }
}

TEST_F(PlayerFiringTest, TheSecondaryAlwaysCastsOneRay)
{
    Ref<PlayerController> player = Rig();
    player->selectedWeaponButton = 3;
    // Kind 55 casts five rays from the primary slot; in slot 1 it must still give a single ray
    // with no offset.
    player->weaponKind[1] = 55;
    ASSERT_TRUE(player->Fire());
    EXPECT_EQ(Rays(), (std::vector<std::string>{"Ray " + std::to_string(player->weaponCol10[1]) + " 0 0"}));
    EXPECT_EQ(m_Profile->loadedRounds[1], 14);
}

TEST_F(PlayerFiringTest, TheSpecialWeaponSpendsNothingDuringATutorial)
{
    Ref<PlayerController> player = Rig();
    for (const int32_t step : {14, 19})
    {
        SCOPED_TRACE(step);
        Calls().clear();
        // Read anew in each pass, because step 19 does spend a round while step 14 does not.
        const int32_t before = m_Profile->loadedRounds[2];
        TutorialStep() = step;
        player->shotTimer[2] = 10;
        player->FireSpecial();
        EXPECT_EQ(m_Profile->loadedRounds[2], step == 19 ? before - 1 : before);
        EXPECT_EQ(Calls(), (std::vector<std::string>{"Launch lobbed"})) << "explosive 0 is thrown";
        // The special weapon fires without becoming the selected one.
        EXPECT_EQ(player->selectedWeaponButton, 2);
    }
}

TEST_F(PlayerFiringTest, TheChargeWeaponFiresOnlyOnceFullyCharged)
{
    Equip(19, 0, 0);
    Ref<PlayerController> player = Rig();
    ASSERT_TRUE(player->HasChargeWeapon());
    player->shotTimer[0] = 0;
    // Stays -1 if no pull fires within the 40 frames, which then fails the lower bound below. At
    // 0.02 s a pull, 0.3 s takes 15 pulls, so the earliest shot is at zero-based frame 14; float
    // rounding may make it later.
    int32_t firstShot = -1;
    for (int32_t frame = 0; frame < 40 && firstShot < 0; ++frame)
    {
        Step({});
        const bool fired = player->Fire();
        if (!Rays().empty())
            firstShot = frame;
        // The log is not cleared between pulls, but the loop ends at the first shot, so a ray in
        // it belongs to this pull. A pull that merely charges must return false.
        EXPECT_EQ(fired, !Rays().empty());
    }
    // 0.02 s of charge per pull: the shot waits for 0.3 s of it.
    EXPECT_GE(firstShot, 14);
    EXPECT_FLOAT_EQ(player->frameHold, 0.3f);
    EXPECT_EQ(m_Profile->loadedRounds[0], 29) << "one bullet, for the one shot";
}

TEST_F(PlayerFiringTest, ABetterShotRaisesTheRecord)
{
    Ref<PlayerController> player = Rig();
    m_Profile->battleRecordA = 2;
    // Sets how many defeats the recorded rays report: 3 beats the record of 2, and the later 1
    // must not lower it.
    Shots().rayDefeats = 3;
    ASSERT_TRUE(player->Fire());
    EXPECT_EQ(m_Profile->battleRecordA, 3);
    Shots().rayDefeats = 1;
    player->shotTimer[0] = 10;
    ASSERT_TRUE(player->Fire());
    EXPECT_EQ(m_Profile->battleRecordA, 3);
}

TEST_F(PlayerFiringTest, AReloadRunsOnScaledTimeAndRefillsFromTheReserve)
{
    Shots().fakeSequences = false;
    // The primary has room for 23 more rounds but just 10 in reserve, so the refill takes them
    // all: 7 + 10 = 17, leaving 0.
    Rounds({7, 15, 10}, {10, 45, 0});
    Ref<PlayerController> player = Rig();
    // This column holds the reload time in game seconds; the same 2 is passed to the gauge.
    player->weaponCol7[0] = 2;
    KeltoEngine::Time::set_timeScale(0.5f);
    player->PressReload();
    EXPECT_TRUE(player->specialOnly);
    EXPECT_TRUE(player->reloadIndicator->get_activeSelf());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Gauge 2"}));
    EXPECT_FALSE(player->Fire()) << "only the special weapon fires while reloading";
    EXPECT_NEAR(RunReload(10), 4.0f, 0.05f) << "2 game seconds at half speed";
    EXPECT_FALSE(player->reloadIndicator->get_activeSelf());
    EXPECT_EQ(m_Profile->loadedRounds[0], 17);
    EXPECT_EQ(m_Profile->reserveRounds[0], 0);
    EXPECT_EQ(player->ammoTexts[0]->get_text()->ToUtf8(), "17 / 0");

    // At time scale 0 it does not progress.
    m_Profile->reserveRounds[0] = 20;
    KeltoEngine::Time::set_timeScale(0);
    player->PressReload();
    // Uses up the full 3 real seconds, since a stopped clock never completes the reload. The 20
    // rounds put in reserve above are what let it start at all.
    RunReload(3);
    EXPECT_TRUE(player->specialOnly);
    EXPECT_EQ(m_Profile->loadedRounds[0], 17);
}

TEST_F(PlayerFiringTest, TheSecondaryAndTheTutorialReloadForFree)
{
    Shots().fakeSequences = false;
    Rounds({7, 3, 10}, {10, 45, 0});
    Ref<PlayerController> player = Rig();
    player->selectedWeaponButton = 3;
    player->PressReload();
    RunReload(10);
    // Filled from 3 to the full 15 while the reserve of 45 stays untouched.
    EXPECT_EQ(m_Profile->loadedRounds[1], 15);
    EXPECT_EQ(m_Profile->reserveRounds[1], 45) << "the weapon-B slot's reserve is not used up";
    player->selectedWeaponButton = 2;
    TutorialStep() = 9;
    player->PressReload();
    RunReload(10);
    // Free does not mean full: the refill is still capped by the reserve, so 7 + 10 gives 17
    // rather than 30, and the 10 are not deducted.
    EXPECT_EQ(m_Profile->loadedRounds[0], 17);
    EXPECT_EQ(m_Profile->reserveRounds[0], 10) << "nor in the tutorial";
}

TEST_F(PlayerFiringTest, AFullMagazineOrAnEmptyReserveReloadsNothing)
{
    Shots().fakeSequences = false;
    // The first pair has a full magazine with rounds in reserve, the second room in the magazine
    // but nothing to fill it with.
    for (const auto& [loaded, reserve] : {std::pair{30, 10}, std::pair{7, 0}})
    {
        SCOPED_TRACE(loaded);
        Rounds({loaded, 15, 10}, {reserve, 45, 0});
        Ref<PlayerController> player = Rig();
        player->PressReload();
        Frame(kFrame, {});
        EXPECT_FALSE(player->specialOnly);
        EXPECT_FALSE(player->reloadIndicator->get_activeSelf());
        EXPECT_TRUE(Calls().empty()) << "no gauge, no sound";
        EXPECT_EQ(m_Profile->loadedRounds[0], loaded);
    }
}

TEST_F(PlayerFiringTest, ASwitchDuringAReloadCancelsTheRefill)
{
    Shots().fakeSequences = false;
    Rounds({7, 15, 10}, {10, 45, 0});
    Ref<PlayerController> player = Rig();
    player->PressReload();
    for (int i = 0; i < 10; ++i)
        Frame(kFrame, {});
    // Pressed mid-reload, the button requests cancellation and the switch then waits until the
    // reload has let go of the weapons.
    player->PressWeaponButton();
    EXPECT_TRUE(player->cancelReload);
    EXPECT_EQ(player->selectedWeaponButton, 2) << "the switch waits for the reload";
    // The reload has to end first; the two extra frames let the waiting switch notice that and
    // change the weapon.
    RunReload(5);
    Frame(kFrame, {});
    Frame(kFrame, {});
    EXPECT_EQ(player->selectedWeaponButton, 3);
    EXPECT_EQ(m_Profile->loadedRounds[0], 7) << "cancelled: no refill";
    EXPECT_EQ(m_Profile->reserveRounds[0], 10);
    // The next reload starts with the request cleared.
    m_Profile->loadedRounds[1] = 1;
    // Button 3 is now selected, so this reloads slot 1. Had the old request survived, the magazine
    // would stay at 1 instead of reaching 15.
    player->PressReload();
    EXPECT_FALSE(player->cancelReload);
    RunReload(5);
    EXPECT_EQ(m_Profile->loadedRounds[1], 15);
}

TEST_F(PlayerFiringTest, ASwitchThatCannotHappenSaysWhy)
{
    Shots().fakeSequences = false;
    struct Row
    {
        const char* name;
        int32_t secondary, loaded, reserve;
        bool allowKind2;
        int32_t message;
    };
    const Row rows[] = {
        {"no weapon in the other slot", -1, 15, 45, true, 0},
        {"the other weapon is empty", 0, 0, 0, true, 1},
        {"no switching here", 0, 15, 45, false, 4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Equip(0, row.secondary, 0);
        Rounds({30, row.loaded, 10}, {90, row.reserve, 0});
        // Rig is not used here because allowKind2 has to be set between Build and Begin.
        Ref<PlayerController> player = Build({.recordShots = true});
        player->allowKind2 = row.allowKind2;
        Begin();
        player->PressWeaponButton();
        Frame(kFrame, {});
        EXPECT_EQ(player->selectedWeaponButton, 2);
        EXPECT_EQ(player->messageText->get_text()->ToUtf8(), player->messageTexts[row.message]->ToUtf8());
    }
}

TEST_F(PlayerFiringTest, AReloadStoppedWithThePlayerLeavesNoWeaponLocked)
{
    Shots().fakeSequences = false;
    Rounds({7, 15, 10}, {10, 45, 0});
    Ref<PlayerController> player = Rig();
    player->PressReload();
    Frame(kFrame, {});
    ASSERT_TRUE(player->specialOnly);
    // Deactivation interrupts the reload before it can finish, so both flags must be cleared at
    // this point; a leftover specialOnly would block the primary and keep a switch waiting.
    m_Object->SetActive(false);
    EXPECT_FALSE(player->specialOnly);
    EXPECT_FALSE(player->cancelReload);
    m_Object->SetActive(true);
    player->shotTimer[0] = 10;
    EXPECT_TRUE(player->Fire()) << "the primary fires again";
    player->PressWeaponButton();
    for (int i = 0; i < 3; ++i)
        Frame(kFrame, {});
    EXPECT_EQ(player->selectedWeaponButton, 3) << "and the switch does not wait for ever";
}
TEST_F(PlayerFiringTest, HitsSortNearestFirstWithNaNBeforeEveryDistance)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Covers a duplicate, an infinity and a NaN, which compares false with everything and needs a
    // fixed place for the sort order to be consistent.
    const float distances[] = {3, 1, nan, inf, 2, 1};
    Ref<Array<KeltoEngine::RaycastHit>> hits = Array<KeltoEngine::RaycastHit>::New(6);
    for (int32_t i = 0; i < 6; ++i)
        hits[i].distance = distances[i];
    Ref<Game::RaycastHitDistanceComparer> comparer = New<Game::RaycastHitDistanceComparer>();
    System::Array::Sort(static_cast<System::Array*>(hits.Get()),
                        As<System::Collections::IComparer>(Ref<System::Object>(comparer)).Get());
    std::vector<std::string> order;
    // NaN is tested first because fmin(NaN, 99) returns 99 and would pass for infinity. Infinity
    // itself is capped to 99, as converting it to int is undefined.
    for (int32_t i = 0; i < 6; ++i)
        order.push_back(std::isnan(hits[i].distance) ? "NaN" : std::to_string(int(std::fmin(hits[i].distance, 99))));
    EXPECT_EQ(order, (std::vector<std::string>{"NaN", "1", "1", "2", "3", "99"}));

    KeltoEngine::RaycastHit near{}, far{};
    near.distance = 1;
    far.distance = 5;
    EXPECT_EQ(comparer->Compare(BoxValue(near), BoxValue(far)), -1);
    EXPECT_EQ(comparer->Compare(BoxValue(far), BoxValue(near)), 1);
    EXPECT_EQ(comparer->Compare(BoxValue(far), BoxValue(far)), 0);
    far.distance = inf;
    // Subtracting the distances would give NaN here, so equality cannot rest on a difference of
    // zero.
    EXPECT_EQ(comparer->Compare(BoxValue(far), BoxValue(far)), 0) << "two infinities are equal";
    // A boxed int or a null compares as equal instead of throwing.
    EXPECT_EQ(comparer->Compare(BoxValue(near), BoxValue(5)), 0) << "not a hit";
    EXPECT_EQ(comparer->Compare(nullptr, BoxValue(near)), 0);
}
} // namespace
} // namespace PlayerTest
