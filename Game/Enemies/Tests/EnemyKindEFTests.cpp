// Enemy kinds E (rises to fight, sinks to leave) and F (advances and stays
// to fight): their moves, steps, stuns and restarts as tables.
#include "Game/Enemies/Tests/EnemyKindsTestFixture.h"

#include "Game/Enemies/EnemyKindE.h"
#include "Game/Enemies/EnemyKindF.h"
#include "Game/Enemies/SpawnPoint.h"

#include "ScriptingApi/Core/Transform.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace EnemiesTest
{
namespace
{
using Game::EnemyKindE;
using Game::EnemyKindF;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

// The step clips a kind started between two of its states, for the tables
// every kind's steps share: a wind-up step's fade 0 is the engine's default
// (the clip fades in), an attack step's is 0 (on at once); a repeated pair
// restarts as a queued copy; a first step lasting the loop is queued.
struct StepClipCase
{
    const char* name;
    float loopTime;
    std::vector<Step> windUp, attack;
    std::vector<std::string> clips;
};
const StepClipCase kStepClipCases[] = {
    {"zero fades", 2, {{6, 0, 0}}, {{4, 0, 0}}, {"clip c7 weight 0.00", "clip c5 weight 1.00"}},
    {"repeated pair", 3, {}, {{8, 0, 0}, {8, 0, 0}}, {"clip c9 weight 1.00", "clip c9 queued weight 1.00"}},
    {"long first step", 1.5f, {}, {{4, 0, 0}}, {"clip c5 queued weight 1.00"}},
    {"short first step", 1.6f, {}, {{4, 0, 0}}, {"clip c5 weight 1.00"}},
};

class EnemyKindETest : public EnemyKindsTest
{
protected:
    void SetUp() override
    {
        EnemyKindsTest::SetUp();
        m_StateNames = {"Appear", "Rise", "WindUp", "Attack", "Sink", "Leave", "Stunned"};
        Player(Vector3(0, 1, 20));
    }
    // Appear pair 2, climbing at rise m/s, wind-up 1 s, loops of 1 s, loops,
    // sinking at sink m/s.
    static std::vector<float> Params(float loops, float rise = 4, float sink = 4)
    {
        return {2, 0, rise, 1, 1, loops, 0, sink};
    }
    // Group 1: entry below the ground, the fighting point, the sinking point.
    void Route(Vector3 entry = Vector3(0, -2, 0), Vector3 fight = Vector3(2, 0, 0), Vector3 sink = Vector3(2, -3, 3))
    {
        Point(1, 0, entry);
        Point(1, 1, fight);
        Point(1, 2, sink);
        LoadScene();
    }
};

TEST_F(EnemyKindETest, ClimbsAndSinksSlidingSidewaysForASecondArrivingByHeight)
{
    const struct
    {
        const char* name;
        Vector3 entry, fight;
        float rise;
        int32_t frames;        // frames of the climb, the arrival's included
        float xBeforeArrival;  // x in the frame before it (-1: none)
        int32_t slideFrames;   // frames until x is the point's
    } kCases[] = {
        // 2 m at 4 m/s: half a second, and x jumps from 0.92 to 2.
        {"fast climb", Vector3(0, -2, 0), Vector3(2, 0, 0), 4, 25, 0.92f, 25},
        // 2 m at 1 m/s: the slide is done after a second, then straight up.
        {"slow climb", Vector3(0, -2, 0), Vector3(2, 0, 0), 1, 100, 2.0f, 51},
        // Already above the point: arrived in the first frame.
        {"already above", Vector3(0, 1, 0), Vector3(2, 0, 0), 4, 1, -1, 1},
    };
    int32_t group = 1;
    for (const auto& c : kCases)
    {
        Point(group, 0, c.entry);
        Point(group, 1, c.fight);
        Point(group, 2, c.entry);
        ++group;
    }
    LoadScene();
    group = 1;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Ref<EnemyKindE> enemy = Enemy<EnemyKindE>(Body(), group++, Params(1, c.rise), {}, {});
        Ref<KeltoEngine::Transform> own = enemy->get_transform();
        NextFrame();
        EXPECT_EQ(Show(own->get_position()), Show(c.entry)) << "on its entry point exactly";
        std::vector<Vector3> climb;
        while (enemy->state == EnemyKindE::kRise && climb.size() < 200)
        {
            NextFrame();
            climb.push_back(own->get_position());
        }
        // Summed frame times may take one frame more.
        ASSERT_NEAR(static_cast<int32_t>(climb.size()), c.frames, 1);
        EXPECT_EQ(Show(climb.back()), Show(c.fight)) << "on the point exactly";
        if (c.frames > 1)
        {
            EXPECT_NEAR(climb[climb.size() - 2].x, c.xBeforeArrival, 0.01f);
        }
        int32_t slid = 0;
        while (climb[slid].x < c.fight.x - 1e-4f)
            ++slid;
        EXPECT_EQ(slid + 1, c.slideFrames);
        for (size_t i = 1; i < climb.size(); ++i)
            EXPECT_GE(climb[i].y, climb[i - 1].y) << "only up";
        DestroyNow(enemy->get_gameObject());
    }
}

TEST_F(EnemyKindETest, LoopsFireTheSpawnerThenItSinksToLeave)
{
    const struct
    {
        const char* name;
        float loops;
        Step step;
        std::vector<std::string> fired; // weapon and damage lines
    } kCases[] = {
        // No loops: it sinks right after the wind-up, without a shot.
        {"no loops", 0, {0, 0, 0, 0.2f, 3, 1}, {}},
        // Always fire variant 0; without the damage flag only the spawner.
        {"mode 3, no damage", 2, {0, 0, 0, 0.2f, 3, 0}, {"mode 3", "fire 0", "mode 3", "fire 0"}},
        {"mode 1, damage", 1, {0, 0, 0, 0.2f, 1, 1}, {"mode 1", "fire 0", "player damaged 30"}},
    };
    Route();
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        s_Health = 100;
        Ref<EnemyKindE> enemy = Enemy<EnemyKindE>(Body(), 1, Params(c.loops), {}, {c.step});
        RunUntil([&] { return !enemy; }, 20);
        const std::vector<std::string> trace = Untimed(TakeTrace());
        std::vector<std::string> states, fired;
        for (const std::string& line : trace)
        {
            if (line.rfind("state", 0) == 0)
                states.push_back(line);
            if (line.rfind("mode", 0) == 0 || line.rfind("fire", 0) == 0 || line.rfind("player", 0) == 0)
                fired.push_back(line);
        }
        const std::vector<std::string> expected = {"state Rise 1", "state WindUp 1", "state Attack 1",
                                                   "state Sink 2", "state Leave 2"};
        EXPECT_EQ(states, expected);
        EXPECT_EQ(fired, c.fired);
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "removed enemy"), 1);
    }
}

TEST_F(EnemyKindETest, SinkingToAPointAboveArrivesAtOnce)
{
    Route(Vector3(0, -2, 0), Vector3(0, 0, 0), Vector3(3, 2, 3));
    Ref<EnemyKindE> enemy = Enemy<EnemyKindE>(Body(), 1, Params(0, 10), {}, {});
    RunUntil([&] { return enemy->state == EnemyKindE::kSink; }, 10);
    NextFrame();
    EXPECT_EQ(enemy->state, EnemyKindE::kLeave);
    EXPECT_EQ(Show(enemy->get_transform()->get_position()), Show(Vector3(3, 2, 3)));
}

TEST_F(EnemyKindETest, StepClipsCrossFadeOrQueue)
{
    Route();
    for (const StepClipCase& c : kStepClipCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> params = Params(1);
        params[EnemyKindE::kLoopTime] = c.loopTime;
        Ref<EnemyKindE> enemy = Enemy<EnemyKindE>(Body(), 1, params, c.windUp, c.attack);
        RunUntil([&] { return enemy->state == EnemyKindE::kWindUp; }, 10);
        TakeTrace();
        RunUntil([&] { return enemy->state > EnemyKindE::kAttack; }, 10);
        EXPECT_EQ(Untimed(Lines(TakeTrace(), "clip c")), c.clips);
        DestroyNow(enemy->get_gameObject());
    }
}

TEST_F(EnemyKindETest, StunsOutsideTheFightOnlyCountDown)
{
    const struct
    {
        const char* name;
        int32_t state;
    } kCases[] = {{"appear", EnemyKindE::kAppear},
                  {"rise", EnemyKindE::kRise},
                  {"sink", EnemyKindE::kSink},
                  {"leave", EnemyKindE::kLeave}};
    Route();
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Already counted: it stays in Leave, logging.
        s_Health = c.state == EnemyKindE::kLeave ? -1 : 100;
        // Slow moves that outlast the stun.
        Ref<EnemyKindE> enemy = Enemy<EnemyKindE>(Body(), 1, Params(0, 0.5f, 0.5f), {}, {});
        if (c.state != EnemyKindE::kAppear)
            RunUntil([&] { return enemy->state == c.state; }, 30);
        TakeTrace();
        enemy->Stun(0);
        RunFor(1);
        // Appearing lasts its one frame, then the climb goes on as ever.
        EXPECT_EQ(enemy->state, c.state == EnemyKindE::kAppear ? EnemyKindE::kRise : c.state);
        EXPECT_TRUE(enemy->stunned);
        EXPECT_NEAR(enemy->stunTimer, 1.0f, 0.03f) << "counting down";
        EXPECT_TRUE(Lines(TakeTrace(), "c13").empty()) << "no stun clip";
        DestroyNow(enemy->get_gameObject());
    }

    // A stun from the climb still running when the wind-up begins: stunned
    // a frame later, with the stun clip then.
    s_Health = 100;
    Ref<EnemyKindE> enemy = Enemy<EnemyKindE>(Body(), 1, Params(0, 10), {{6, 0.1f, 0}}, {});
    RunUntil([&] { return enemy->state == EnemyKindE::kRise; }, 10);
    enemy->Stun(0);
    RunUntil([&] { return enemy->state == EnemyKindE::kWindUp; }, 10);
    TakeTrace();
    NextFrame();
    EXPECT_EQ(enemy->state, EnemyKindE::kStunned);
    EXPECT_EQ(Untimed(Lines(TakeTrace(), "clip")), std::vector<std::string>{"clip c13 weight 0.00"});
}

TEST_F(EnemyKindETest, AStunInTheAttackCountsItsLoopAsDone)
{
    Route();
    std::vector<float> params = Params(2);
    params[EnemyKindE::kLoopTime] = 3;
    Ref<EnemyKindE> enemy = Enemy<EnemyKindE>(Body(), 1, params, {}, {{4, 0, 0}, {0, 0, 0, 0.1f, 2, 0}});
    RunUntil([&] { return enemy->state == EnemyKindE::kAttack && enemy->stepIndex == 1; }, 10);
    TakeTrace();
    enemy->Stun(0);
    NextFrame();
    EXPECT_EQ(enemy->state, EnemyKindE::kStunned);
    EXPECT_EQ(enemy->loopCount, 1);
    EXPECT_EQ(Untimed(Lines(TakeTrace(), "cancel")), std::vector<std::string>{"cancel shot"});
    RunUntil([&] { return !enemy->stunned; }, 10);
    // Back in the attack at the first step of the next loop.
    EXPECT_EQ(enemy->state, EnemyKindE::kAttack);
    EXPECT_EQ(enemy->stepIndex, 0);
    // A stun in the last loop: the enemy sinks once it ends.
    enemy->Stun(0);
    NextFrame();
    EXPECT_EQ(enemy->loopCount, 2);
    RunUntil([&] { return !enemy->stunned; }, 10);
    NextFrame();
    EXPECT_EQ(enemy->state, EnemyKindE::kSink);
}

TEST_F(EnemyKindETest, TryRestartOnlyFromTheWindUpOrTheAttack)
{
    Route();
    s_Health = -1; // stays in Leave
    Ref<EnemyKindE> enemy = Enemy<EnemyKindE>(Body(), 1, Params(1, 4, 0.5f), {{6, 0.1f, 0}}, {{4, 0, 0}});
    const std::function<bool()> kRefused[] = {
        [&] { return enemy->state == EnemyKindE::kAppear; },
        [&] { return enemy->state == EnemyKindE::kRise; },
        [&] { return enemy->state == EnemyKindE::kSink; },
        [&] { return enemy->state == EnemyKindE::kLeave; },
    };
    EXPECT_FALSE(enemy->TryRestart());
    for (size_t i = 1; i < std::size(kRefused); ++i)
    {
        SCOPED_TRACE(i);
        RunUntil(kRefused[i], 20);
        const float stateTimer = enemy->stateTimer;
        EXPECT_FALSE(enemy->TryRestart());
        EXPECT_EQ(enemy->stateTimer, stateTimer);
        if (i == 1)
        {
            // Wind-up and attack go back to the wind-up's start, the
            // steps and loops kept.
            RunUntil([&] { return enemy->state == EnemyKindE::kWindUp && enemy->stateTimer > 0.5f; }, 10);
            EXPECT_TRUE(enemy->TryRestart());
            EXPECT_EQ(enemy->stateTimer, 0);
            RunUntil([&] { return enemy->state == EnemyKindE::kAttack && enemy->stateTimer > 0.5f; }, 10);
            const int32_t step = enemy->stepIndex;
            EXPECT_TRUE(enemy->TryRestart());
            EXPECT_EQ(enemy->state, EnemyKindE::kWindUp);
            EXPECT_EQ(enemy->stepIndex, step);
            EXPECT_EQ(enemy->loopCount, 0);
            // Stunned: refused.
            enemy->Stun(0);
            NextFrame();
            ASSERT_EQ(enemy->state, EnemyKindE::kStunned);
            EXPECT_FALSE(enemy->TryRestart());
        }
    }
}

class EnemyKindFTest : public EnemyKindsTest
{
protected:
    void SetUp() override
    {
        EnemyKindsTest::SetUp();
        m_StateNames = {"Appear", "WalkIn", "WindUp", "Advance", "Attack", "Stunned"};
        Player(Vector3(0, 1, 20));
    }
    // Appear pair 2, walking on pair 6 at 4 m/s, wind-up 1 s, advancing on
    // pair 8 at advance m/s, loops of 1 s.
    static std::vector<float> Params(float advance = 4) { return {2, 6, 4, 1, 8, advance, 1}; }
    // Group 1: entry, the wind-up point, the point it advances to.
    void Route(float advanceZ = 9)
    {
        Point(1, 0, Vector3(0, 0, 0));
        Point(1, 1, Vector3(0, 0, 3));
        Point(1, 2, Vector3(0, 0, advanceZ));
        LoadScene();
    }
};

TEST_F(EnemyKindFTest, AdvancesThenAttacksForGood)
{
    Route();
    Ref<GameObject> body = Body();
    body->get_transform()->set_position(Vector3(0, -3, 0));
    Ref<EnemyKindF> enemy = Enemy<EnemyKindF>(body, 1, Params(), {{6, 0.1f, 0}}, {{0, 0, 0, 0.2f, 0, 1}});
    NextFrame();
    EXPECT_FLOAT_EQ(enemy->arriveDistance, 0.8f);
    EXPECT_EQ(Show(body->get_transform()->get_position()), Show(Vector3(0, 1, 0))) << "lifted to 1";
    RunFor(10);
    const std::vector<std::string> trace = Untimed(TakeTrace());
    const std::vector<std::string> expected = {"state WalkIn 1", "state WindUp 1", "state Advance 2",
                                               "state Attack 2"};
    std::vector<std::string> states;
    for (const std::string& line : trace)
        if (line.rfind("state", 0) == 0)
            states.push_back(line);
    EXPECT_EQ(states, expected);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "equip"), 1) << "prepared once, nothing armed";
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "detach part"), 0);
    // A loop a second, each hitting then showing the fire effect.
    const auto hits = std::count(trace.begin(), trace.end(), "player damaged 30");
    EXPECT_GE(hits, 6);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "fire effect"), hits);
    const auto first = std::find(trace.begin(), trace.end(), "player damaged 30");
    ASSERT_NE(first + 1, trace.end());
    EXPECT_EQ(*(first + 1), "fire effect");
    EXPECT_TRUE(Lines(trace, "removed").empty());
}

TEST_F(EnemyKindFTest, FallingOutOfTheLevelRemovesItOnceInAnyState)
{
    const struct
    {
        const char* name;
        int32_t state;
        bool stun;
    } kCases[] = {{"walking in", EnemyKindF::kWalkIn, false},  {"winding up", EnemyKindF::kWindUp, false},
                  {"advancing", EnemyKindF::kAdvance, false},  {"attacking", EnemyKindF::kAttack, false},
                  {"stunned", EnemyKindF::kStunned, true}};
    Route();
    SetDebugBuild(true);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        s_Health = 100;
        Ref<EnemyKindF> enemy = Enemy<EnemyKindF>(Body(), 1, Params(), {{6, 0.1f, 0}}, {{4, 0, 0}});
        RunUntil([&] { return enemy->state == (c.stun ? EnemyKindF::kWindUp : c.state); }, 20);
        if (c.stun)
        {
            enemy->Stun(0);
            NextFrame();
            ASSERT_EQ(enemy->state, EnemyKindF::kStunned);
        }
        TakeTrace();
        enemy->get_transform()->set_position(Vector3(0, -10.5f, 3));
        RunUntil([&] { return !enemy; }, 1);
        RunFor(0.1f);
        const std::vector<std::string> trace = Untimed(TakeTrace());
        const std::vector<std::string> expected = {"health -1", "removed enemy"};
        EXPECT_EQ(trace, expected);
    }
    EXPECT_NE(Log().Text().find("enemy fell out of the level"), std::string::npos);
}

TEST_F(EnemyKindFTest, AnAdvanceToANearPointEndsInItsFirstFrame)
{
    // It stops within 0.8 before point 1, at about z 2.25: point 2 is nearer.
    Route(2.6f);
    Ref<EnemyKindF> enemy = Enemy<EnemyKindF>(Body(), 1, Params(), {}, {});
    RunUntil([&] { return enemy->state == EnemyKindF::kAdvance; }, 10);
    ASSERT_LT(std::abs(enemy->get_transform()->get_position().z - 2.6f), 0.8f);
    NextFrame();
    EXPECT_EQ(enemy->state, EnemyKindF::kAttack);
}

TEST_F(EnemyKindFTest, StunsPauseOnlyTheWindUpAndTheAdvance)
{
    Route(15);
    // Walking in and attacking: the stun counts down, nothing else changes.
    Ref<EnemyKindF> enemy = Enemy<EnemyKindF>(Body(), 1, Params(2), {{6, 0.1f, 0}}, {{4, 0, 0}});
    RunUntil([&] { return enemy->state == EnemyKindF::kWalkIn; }, 10);
    enemy->Stun(0);
    NextFrame();
    EXPECT_EQ(enemy->state, EnemyKindF::kWalkIn);
    EXPECT_TRUE(enemy->stunned);

    // Advancing: the walk stops until the stun ends, then goes on.
    RunUntil([&] { return enemy->state == EnemyKindF::kAdvance && enemy->get_transform()->get_position().z > 5; }, 10);
    ASSERT_FALSE(enemy->stunned);
    TakeTrace();
    enemy->Stun(0);
    NextFrame();
    EXPECT_EQ(enemy->state, EnemyKindF::kStunned);
    const float z = enemy->get_transform()->get_position().z;
    RunUntil([&] { return !enemy->stunned; }, 10);
    EXPECT_EQ(enemy->state, EnemyKindF::kAdvance);
    EXPECT_NEAR(enemy->get_transform()->get_position().z, z, 0.1f) << "stood through the stun";
    RunUntil([&] { return enemy->state == EnemyKindF::kAttack; }, 10);
    const std::vector<std::string> clips = Untimed(Lines(TakeTrace(), "clip c1"));
    EXPECT_EQ(clips.size(), 2u) << "the stun (c13) and recover (c15) clips";

    enemy->Stun(0);
    RunFor(0.5f);
    EXPECT_EQ(enemy->state, EnemyKindF::kAttack);
    EXPECT_TRUE(Lines(TakeTrace(), "c13").empty()) << "no stun clip while attacking";
}

TEST_F(EnemyKindFTest, StepClipsCrossFadeOrQueueAndFiringNeedsTheDamageFlag)
{
    Route();
    for (const StepClipCase& c : kStepClipCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> params = Params();
        params[EnemyKindF::kLoopTime] = c.loopTime;
        Ref<EnemyKindF> enemy = Enemy<EnemyKindF>(Body(), 1, params, c.windUp, c.attack);
        RunUntil([&] { return enemy->state == EnemyKindF::kWindUp; }, 10);
        TakeTrace();
        RunUntil([&] { return enemy->state == EnemyKindF::kAttack; }, 10);
        // The attack never ends: one loop's clips.
        RunFor(c.loopTime - kFrame);
        std::vector<std::string> clips = Untimed(Lines(TakeTrace(), "clip c"));
        // The walk's stand clip (pair 2) and the advance's move clip (pair
        // 8, faded in) are not steps.
        clips.erase(std::remove_if(clips.begin(), clips.end(),
                                   [](const std::string& line) {
                                       return line == "clip c3 weight 1.00" || line == "clip c9 weight 0.00";
                                   }),
                    clips.end());
        EXPECT_EQ(clips, c.clips);
        DestroyNow(enemy->get_gameObject());
    }
    // A firing step without the damage flag does nothing at all.
    Ref<EnemyKindF> enemy = Enemy<EnemyKindF>(Body(), 1, Params(), {}, {{0, 0, 0, 0.2f, 2, 0}});
    RunUntil([&] { return enemy->state == EnemyKindF::kAttack; }, 10);
    RunFor(3);
    EXPECT_TRUE(enemy->hitDone || enemy->stepIndex > 0);
    const std::vector<std::string> trace = TakeTrace();
    EXPECT_TRUE(Lines(trace, "player").empty());
    EXPECT_TRUE(Lines(trace, "fire").empty());
    EXPECT_TRUE(Lines(trace, "mode").empty());
}

TEST_F(EnemyKindFTest, TryRestartOnlyFromTheWindUpOrTheAttack)
{
    Route();
    std::vector<float> params = Params(2);
    params[EnemyKindF::kLoopTime] = 3;
    Ref<EnemyKindF> enemy = Enemy<EnemyKindF>(Body(), 1, params, {{6, 0.1f, 0}}, {{4, 0, 0}, {6, 0, 0}});
    EXPECT_FALSE(enemy->TryRestart()) << "appearing";
    RunUntil([&] { return enemy->state == EnemyKindF::kWalkIn; }, 10);
    EXPECT_FALSE(enemy->TryRestart());
    RunUntil([&] { return enemy->state == EnemyKindF::kWindUp && enemy->stateTimer > 0.5f; }, 10);
    EXPECT_TRUE(enemy->TryRestart());
    EXPECT_EQ(enemy->stateTimer, 0);
    RunUntil([&] { return enemy->state == EnemyKindF::kAdvance; }, 10);
    EXPECT_FALSE(enemy->TryRestart());
    enemy->Stun(0);
    NextFrame();
    ASSERT_EQ(enemy->state, EnemyKindF::kStunned);
    EXPECT_FALSE(enemy->TryRestart());
    RunUntil([&] { return enemy->state == EnemyKindF::kAttack && enemy->stepIndex == 1; }, 10);
    EXPECT_TRUE(enemy->TryRestart());
    EXPECT_EQ(enemy->state, EnemyKindF::kWindUp);
    EXPECT_EQ(enemy->stepIndex, 1) << "the steps kept";
    // From the wind-up it advances to the point after the one it stands on.
    RunUntil([&] { return enemy->state == EnemyKindF::kAdvance; }, 10);
    EXPECT_EQ(enemy->waypointId, 0);
}
} // namespace
} // namespace EnemiesTest
