// Enemy kind A: a whole life as a trace on the virtual clock, then its
// rules case by case: visits and exits, firing and breaking, the step
// clips, stuns and the start.
#include "Game/Enemies/Tests/EnemyKindsTestFixture.h"

#include "Game/Enemies/EnemyKindA.h"
#include "Game/Enemies/SpawnPoint.h"

#include "ScriptingApi/Core/Transform.h"

namespace EnemiesTest
{
namespace
{
using Game::EnemyKindA;
using KeltoEngine::Vector3;

class EnemyKindATest : public EnemyKindsTest
{
protected:
    void SetUp() override
    {
        EnemyKindsTest::SetUp();
        m_StateNames = {"Appear", "WalkIn", "WindUp", "Attack", "Broken", "Exit", "Leave", "Stunned"};
    }
    // Group 1: entry 0 and points 1, 2, 3 a few metres apart, the player beyond.
    void Route()
    {
        Point(1, 0, Vector3(0, 0, 0));
        Point(1, 1, Vector3(0, 0, 3));
        Point(1, 2, Vector3(3, 0, 3));
        Point(1, 3, Vector3(3, 0, 0));
        LoadScene();
        Player(Vector3(0, 1, 20));
    }
    // Appear clip pair 2, walk 4 m/s, wind-up 1 s, loops of 3 s, loops, exit
    // 4 m/s, visits, broken clip pair 8.
    static std::vector<float> Params(float loops, float visits)
    {
        return {2, 0, 4, 1, 3, loops, 0, 4, visits, 8};
    }
};

TEST_F(EnemyKindATest, LifeFromAppearanceToExit)
{
    Route();
    // Two visits of two loops. Wind-up: pair 6 faded in 0.1 s. Attack: pair
    // 4 (re-prepares when it ends), then the firing pair 0 firing a
    // projectile (mode 2) at 0.5 s with direct damage.
    Ref<EnemyKindA> enemy = Enemy<EnemyKindA>(Body(), 1, Params(2, 1), {{6, 0.1f, 0}},
                                               {{4, 0, 0}, {0, 0, 0, 0.5f, 2, 1}});
    // Enough damage once the first projectile flew: the visit breaks off.
    RunUntil([&] { return enemy->hitDone; }, 10);
    s_Broken = true;
    RunUntil([&] { return enemy->state == EnemyKindA::kWalkIn; }, 10);
    s_Broken = false;
    RunUntil([&] { return !enemy; }, 30);
    RunFor(1);
    // The appearance clip (pair 2 on side 1), the weapon readied as the walk
    // starts, the move and stand clips of the walk, the wind-up's clip faded
    // in, each loop's steps cross-faded at length 0, the firing step's
    // preparation, its one firing at 0.5 s with the enemy's attack power as
    // direct damage, the break in the frame after it (the broken clip, pair
    // 8, for its 2.5 s), the second visit at point 2 with the weapon readied
    // again, then the exit to point 1 (no wrap yet) and the one report.
    const std::vector<std::string> expected = {
        "t 0.06 state WalkIn 1",
        "t 0.06 clip c3 weight 1.00",
        "t 0.08 hand 1",
        "t 0.08 equip",
        "t 0.08 target player",
        "t 0.08 clip c7 weight 0.00",
        "t 0.74 state WindUp 1",
        "t 0.74 clip c3 weight 1.00",
        "t 0.76 clip c7 weight 0.00",
        "t 1.78 damage count reset",
        "t 1.78 state Attack 1",
        "t 1.80 clip c5 weight 1.00",
        "t 3.30 equip",
        "t 3.32 equip",
        "t 3.32 detach part",
        "t 3.32 clip c1 weight 1.00",
        "t 3.80 mode 2",
        "t 3.80 fire 0",
        "t 3.80 player damaged 30",
        "t 3.82 state Broken 1",
        "t 3.82 clip c9 weight 0.00",
        "t 6.34 state WalkIn 2",
        "t 6.36 hand 1",
        "t 6.36 equip",
        "t 6.36 target player",
        "t 6.36 clip c7 weight 0.00",
        "t 7.06 state WindUp 2",
        "t 7.06 clip c3 weight 0.00",
        "t 7.08 clip c7 weight 0.00",
        "t 8.10 damage count reset",
        "t 8.10 state Attack 2",
        "t 8.12 clip c5 weight 1.00",
        "t 9.62 equip",
        "t 9.64 equip",
        "t 9.64 detach part",
        "t 9.64 clip c1 weight 1.00",
        "t 10.12 mode 2",
        "t 10.12 fire 0",
        "t 10.12 player damaged 30",
        "t 11.16 clip c5 weight 1.00",
        "t 12.66 equip",
        "t 12.68 equip",
        "t 12.68 detach part",
        "t 12.68 clip c1 weight 1.00",
        "t 13.16 mode 2",
        "t 13.16 fire 0",
        "t 13.16 player damaged 30",
        "t 14.20 state Exit 1",
        "t 14.22 clip c6 weight 0.00",
        "t 14.80 state Leave 1",
        "t 14.80 clip c2 weight 0.00",
        "t 14.82 health -1",
        "t 14.82 removed enemy",
    };
    EXPECT_EQ(TakeTrace(), expected);
}

// The state lines of a trace without their times.
std::vector<std::string> States(const std::vector<std::string>& trace)
{
    std::vector<std::string> states;
    for (const std::string& line : EnemyKindsTest::Lines(trace, " state "))
        states.push_back(line.substr(line.find("state ")));
    return states;
}

TEST_F(EnemyKindATest, VisitsRouteAndExitByTheVisitLimit)
{
    const struct
    {
        float visits;
        std::vector<std::string> states;
    } kCases[] = {
        // One visit, before any wrap: the exit is the point after id 0.
        {0, {"state WalkIn 1", "state WindUp 1", "state Attack 1", "state Exit 1", "state Leave 1"}},
        // Three visits: 1, 2, back to 1 after the wrap, the exit at 3.
        {2,
         {"state WalkIn 1", "state WindUp 1", "state Attack 1", "state WalkIn 2", "state WindUp 2", "state Attack 2",
          "state WalkIn 1", "state WindUp 1", "state Attack 1", "state Exit 3", "state Leave 3"}},
    };
    Route();
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.visits);
        s_Health = 100;
        // No loops: each visit ends on the first frame of its attack.
        Ref<EnemyKindA> enemy = Enemy<EnemyKindA>(Body(), 1, Params(0, c.visits), {}, {{0, 0, 0, 0, 1, 1}});
        RunUntil([&] { return !enemy; }, 30);
        const std::vector<std::string> trace = TakeTrace();
        EXPECT_EQ(States(trace), c.states);
        EXPECT_TRUE(Lines(trace, "fire").empty());
        EXPECT_TRUE(Lines(trace, "clip c1").empty()) << "no attack step played";
        // The visit ends in the frame after the attack began.
        const std::vector<std::string> attacks = Lines(trace, "state Attack");
        for (size_t i = 0; i + 1 < trace.size(); ++i)
            if (trace[i].find("state Attack") != std::string::npos)
            {
                EXPECT_NEAR(std::stof(trace[i + 1].substr(2)) - std::stof(trace[i].substr(2)), kFrame, 0.001f)
                    << trace[i + 1];
            }
        EXPECT_EQ(Lines(trace, "removed").size(), 1u);
    }
}

TEST_F(EnemyKindATest, AnEnemyAlreadyCountedOnlyLogsAtItsExit)
{
    Route();
    SetDebugBuild(true);
    s_Health = -1;
    Ref<EnemyKindA> enemy = Enemy<EnemyKindA>(Body(), 1, Params(0, 0), {}, {});
    RunUntil([&] { return enemy->state == EnemyKindA::kLeave; }, 10);
    RunFor(0.1f);
    EXPECT_TRUE(enemy) << "it stays";
    EXPECT_TRUE(Lines(TakeTrace(), "removed").empty());
    EXPECT_NE(Log().Text().find("enemy has already left the battle"), std::string::npos);
}

TEST_F(EnemyKindATest, ProjectileModesMakeTheVisitBreakable)
{
    const struct
    {
        float mode;
        const char* fired;
        bool breakable;
    } kCases[] = {{2, "fire 0", true}, {3, "fire 1", true}, {1, "fire 1", false}, {4, "fire 1", false}};
    Route();
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mode);
        Ref<EnemyKindA> enemy = Enemy<EnemyKindA>(Body(), 1, Params(2, 0), {}, {{0, 0, 0, 0.5f, c.mode, 0}});
        RunUntil([&] { return enemy->hitDone; }, 10);
        EXPECT_EQ(enemy->breakable, c.breakable);
        const std::vector<std::string> fired = Lines(TakeTrace(), "fire");
        ASSERT_EQ(fired.size(), 1u);
        EXPECT_NE(fired[0].find(c.fired), std::string::npos) << fired[0];
        // Breakable stays until the next visit.
        RunUntil([&] { return enemy->loopCount == 1; }, 10);
        EXPECT_EQ(enemy->breakable, c.breakable);
        Ref<KeltoEngine::GameObject> body = enemy->get_gameObject();
        DestroyNow(body);
    }
}

TEST_F(EnemyKindATest, BreakComesAfterTheFiringFrameOrFromAnEarlierLoop)
{
    Route();
    // Broken from the start: the firing frame itself neither breaks nor ends
    // the step; the next frame breaks.
    s_Broken = true;
    Ref<EnemyKindA> enemy = Enemy<EnemyKindA>(Body(), 1, Params(3, 0), {}, {{0, 0, 0, 0.5f, 2, 0}});
    RunUntil([&] { return enemy->hitDone; }, 10);
    EXPECT_EQ(enemy->state, EnemyKindA::kAttack);
    NextFrame();
    EXPECT_EQ(enemy->state, EnemyKindA::kBroken);
    EXPECT_EQ(enemy->loopCount, 0) << "the loop is not finished";
    EXPECT_EQ(enemy->visitCount, 0);
    RunUntil([&] { return enemy->state != EnemyKindA::kBroken; }, 10);
    EXPECT_EQ(enemy->visitCount, 1) << "the broken clip's end counts the visit";
    DestroyNow(enemy->get_gameObject());
    TakeTrace();

    // Breakable from loop 1: loop 2 breaks before its fire time.
    s_Broken = false;
    enemy = Enemy<EnemyKindA>(Body(), 1, Params(3, 0), {}, {{0, 0, 0, 0.4f, 2, 0}});
    RunUntil([&] { return enemy->loopCount == 1; }, 10);
    s_Broken = true;
    RunUntil([&] { return enemy->state == EnemyKindA::kBroken; }, 10);
    EXPECT_FALSE(enemy->hitDone);
    EXPECT_EQ(Lines(TakeTrace(), "fire").size(), 1u) << "only loop 1 fired";
}

TEST_F(EnemyKindATest, StepClipsCrossFadeOrQueue)
{
    const struct
    {
        const char* name;
        float loopTime;
        std::vector<Step> windUp, attack;
        std::vector<std::string> clips; // the step clips in order
    } kCases[] = {
        // A wind-up step's length 0 is the default fade; an attack step's 0 is 0.
        {"zero fades", 3, {{6, 0, 0}}, {{4, 0, 0}}, {"clip c7 weight 0.00", "clip c5 weight 1.00"}},
        // The same pair again restarts as a queued copy.
        {"repeated pair", 3, {}, {{8, 0, 0}, {8, 0, 0}}, {"clip c9 weight 1.00", "clip c9 queued weight 1.00"}},
        // A first step as long as the loop is queued; a shorter one is not.
        {"long first step", 1.5f, {}, {{4, 0, 0}}, {"clip c5 queued weight 1.00"}},
        {"short first step", 1.6f, {}, {{4, 0, 0}}, {"clip c5 weight 1.00"}},
    };
    Route();
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> params = Params(1, 0);
        params[3] = 1;
        params[4] = c.loopTime;
        Ref<EnemyKindA> enemy = Enemy<EnemyKindA>(Body(), 1, params, c.windUp, c.attack);
        RunUntil([&] { return enemy->state == EnemyKindA::kWindUp; }, 10);
        TakeTrace();
        RunUntil([&] { return enemy->state > EnemyKindA::kAttack; }, 10);
        std::vector<std::string> clips;
        for (const std::string& line : Lines(TakeTrace(), "clip c"))
            clips.push_back(line.substr(line.find("clip")));
        EXPECT_EQ(clips, c.clips);
        DestroyNow(enemy->get_gameObject());
    }
}

TEST_F(EnemyKindATest, HitsStunTheWindUpAndAttackButNotTheWalk)
{
    Route();
    // A slow walk (1 m/s) that outlasts the 2 s stun.
    std::vector<float> params = Params(3, 0);
    params[2] = 1;
    Ref<EnemyKindA> enemy = Enemy<EnemyKindA>(Body(), 1, params, {{6, 0.1f, 0}}, {{0, 0, 0, 0.4f, 2, 0}});
    RunUntil([&] { return enemy->state == EnemyKindA::kWalkIn; }, 10);
    // Walking: the base stun runs down, nothing else changes.
    enemy->Stun(0);
    RunFor(0.2f);
    EXPECT_TRUE(enemy->stunned);
    RunUntil([&] { return !enemy->stunned; }, 10);
    EXPECT_EQ(enemy->state, EnemyKindA::kWalkIn);
    RunUntil([&] { return enemy->state == EnemyKindA::kAttack && enemy->hitDone; }, 10);
    EXPECT_TRUE(Lines(TakeTrace(), "c13").empty()) << "no stun clip while walking";

    // Attacking with a projectile out: the loop is abandoned (and counted),
    // the projectile removed, the stun clip (pair 12) then the recover clip
    // (pair 14) played; the attack resumes with the clip it had, and as its
    // loop restarted, the firing step starts again in that frame.
    ASSERT_FALSE(enemy->stunned);
    enemy->Stun(3);
    NextFrame();
    EXPECT_EQ(enemy->state, EnemyKindA::kStunned);
    EXPECT_EQ(enemy->loopCount, 1);
    EXPECT_FALSE(enemy->hitDone);
    RunUntil([&] { return !enemy->stunned; }, 10);
    EXPECT_EQ(enemy->state, EnemyKindA::kAttack);
    std::vector<std::string> lines;
    for (const std::string& line : TakeTrace())
        lines.push_back(line.substr(line.find(' ', 2) + 1));
    const std::vector<std::string> expected = {"cancel shot",          "state Stunned 1", "clip c13 weight 0.00",
                                               "clip c15 weight 0.00", "equip",           "detach part",
                                               "state Attack 1",       "clip c1 weight 1.00"};
    EXPECT_EQ(lines, expected);
}

TEST_F(EnemyKindATest, StartsAboveTheGroundAndCopesWithoutCompanions)
{
    Point(1, 0, Vector3(2, 0, 2));
    Point(1, 1, Vector3(2, 0, 5));
    LoadScene();
    Player(Vector3(0, 1, 20));
    SetDebugBuild(true);
    Ref<KeltoEngine::GameObject> body = Body(16, false, false);
    body->get_transform()->set_position(Vector3(0, -3, 0));
    // Without a spawner nothing is readied or fired, without a health
    // component nothing breaks; both are reported once.
    Ref<EnemyKindA> enemy = Enemy<EnemyKindA>(body, 1, Params(1, 0), {}, {{0, 0, 0, 0.1f, 2, 0}});
    NextFrame();
    EXPECT_EQ(Show(body->get_transform()->get_position()), Show(Vector3(2, 1, 2)));
    EXPECT_NE(Log().Text().find("enemy misses its EffectSpawner or EffectAttachment"), std::string::npos);
    s_Broken = true;
    RunUntil([&] { return enemy->state == EnemyKindA::kExit; }, 10);
    const std::vector<std::string> trace = TakeTrace();
    EXPECT_TRUE(Lines(trace, "equip").empty());
    EXPECT_TRUE(Lines(trace, "fire").empty());
    EXPECT_TRUE(Lines(trace, "Broken").empty());
}
} // namespace
} // namespace EnemiesTest
