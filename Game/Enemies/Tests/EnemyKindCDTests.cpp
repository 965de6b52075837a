// Enemy kinds C (a single stand, restartable) and D (attacks at every point
// but the last of its group, walking or flying).
#include "Game/Enemies/Tests/EnemyKindsTestFixture.h"

#include "Game/Enemies/EnemyKindC.h"
#include "Game/Enemies/EnemyKindD.h"
#include "Game/Enemies/SpawnPoint.h"

#include "ScriptingApi/Core/Transform.h"

namespace EnemiesTest
{
namespace
{
using Game::EnemyKindC;
using Game::EnemyKindD;
using KeltoEngine::Vector3;

// Runs kind C over short point routes and compares the trace lines it leaves. The loop count given
// to Params decides how much fighting there is: with 0 the attack goes to the exit in its first
// frame, with 2 a firing step shoots twice.
class EnemyKindCTest : public EnemyKindsTest
{
protected:
    void SetUp() override
    {
        EnemyKindsTest::SetUp();
        // Each name stands at the index of its state number, so the order has to follow the state
        // constants of EnemyKindC, or the trace lines would name the wrong states.
        m_StateNames = {"Appear", "WalkIn", "WindUp", "Attack", "Exit", "Leave", "Stunned"};
        Player(Vector3(0, 1, 20));
    }
    // Appear clip pair 2, walk 4 m/s, wind-up 1 s, loops of 3 s, loops, exit 4 m/s.
    static std::vector<float> Params(float loops) { return {2, 0, 4, 1, 3, loops, 0, 4}; }
};

TEST_F(EnemyKindCTest, FightsOnceAndLeavesByThePointAfter)
{
    const struct
    {
        const char* name;
        std::vector<Vector3> route; // ids 0, 1, ...
        // The number after a state is the id of the point it is bound to: the exit goes on from 1
        // to 2 when point 2 exists, and to 0 when 1 is the highest.
        std::vector<std::string> states;
    } kCases[] = {
        {"a point after", {Vector3(0, 0, 0), Vector3(0, 0, 3), Vector3(3, 0, 3)},
         {"state WalkIn 1", "state WindUp 1", "state Attack 1", "state Exit 2", "state Leave 2"}},
        // Fighting at the highest id: back to the entry point to leave.
        {"the highest id", {Vector3(0, 0, 0), Vector3(0, 0, 3)},
         {"state WalkIn 1", "state WindUp 1", "state Attack 1", "state Exit 0", "state Leave 0"}},
    };
    // Each case's route is the group of its point count.
    for (const auto& c : kCases)
        for (size_t i = 0; i < c.route.size(); ++i)
            Point(static_cast<int32_t>(c.route.size()), static_cast<int32_t>(i), c.route[i]);
    // Both routes are registered before this one load, as groups 3 and 2. A new case needs a point
    // count of its own, or its points would land in another case's group under the same ids.
    LoadScene();
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The health is shared and outlives a case, so it is set back before the next enemy. The
        // kind E tests show why: an enemy that reaches Leave with -1 stays there, and the wait for
        // its removal would not end as expected.
        s_Health = 100;
        // No loops: the attack's first frame goes to the exit.
        Ref<EnemyKindC> enemy =
            Enemy<EnemyKindC>(Body(), static_cast<int32_t>(c.route.size()), Params(0), {}, {{0, 0, 0, 0, 1, 1}});
        RunUntil([&] { return !enemy; }, 20);
        const std::vector<std::string> trace = TakeTrace();
        std::vector<std::string> states;
        // Lines has to filter before Untimed strips the time, because the pattern " state " begins
        // with the space that follows the time stamp.
        for (const std::string& line : Untimed(Lines(trace, " state ")))
            states.push_back(line);
        EXPECT_EQ(states, c.states);
        EXPECT_TRUE(Lines(trace, "fire").empty());
        EXPECT_EQ(Lines(trace, "removed").size(), 1u);
    }
}

TEST_F(EnemyKindCTest, ArrivingOnTheFirstFrameStillReadiesTheWeapon)
{
    // Point 1 within the arrive distance of the entry point.
    Point(1, 0, Vector3(0, 0, 0));
    Point(1, 1, Vector3(0, 0, 0.2f));
    LoadScene();
    Ref<EnemyKindC> enemy = Enemy<EnemyKindC>(Body(), 1, Params(1), {}, {});
    RunFor(3 * kFrame);
    const std::vector<std::string> trace = TakeTrace();
    // The two stamps are one frame of 0.02 s apart: the walk begins at 0.06 and ends at 0.08.
    // Within that later frame the hand, equip and target lines must come before the change to
    // WindUp.
    const std::vector<std::string> expected = {"t 0.06 state WalkIn 1", "t 0.08 hand 1",        "t 0.08 equip",
                                               "t 0.08 target player",  "t 0.08 state WindUp 1"};
    std::vector<std::string> wanted;
    // Only clip lines are dropped, so any other extra line in these frames fails the comparison.
    for (const std::string& line : trace)
        if (line.find("clip") == std::string::npos)
            wanted.push_back(line);
    EXPECT_EQ(wanted, expected);
}

TEST_F(EnemyKindCTest, FiresByModeAndNeverBreaks)
{
    const struct
    {
        float mode;
        const char* fired;
    } kCases[] = {{2, "fire 0"}, {3, "fire 1"}, {1, "fire 1"}};
    Point(1, 0, Vector3(0, 0, 0));
    Point(1, 1, Vector3(0, 0, 3));
    LoadScene();
    // Holds for every case: even so, both loops must fire and do damage, and no reset of the
    // damage count may be traced.
    s_Broken = true;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mode);
        // Two loops of one firing step give two shots and two hits. The weapon is readied three
        // times: once on arriving at the point and once for the firing step of each loop.
        Ref<EnemyKindC> enemy = Enemy<EnemyKindC>(Body(), 1, Params(2), {}, {{0, 0, 0, 0.2f, c.mode, 1}});
        RunUntil([&] { return enemy->state == EnemyKindC::kExit; }, 20);
        const std::vector<std::string> trace = TakeTrace();
        const std::vector<std::string> fired = Untimed(Lines(trace, "fire"));
        EXPECT_EQ(fired, std::vector<std::string>(2, c.fired)) << "once per loop";
        EXPECT_EQ(Lines(trace, "player damaged 30").size(), 2u);
        EXPECT_TRUE(Lines(trace, "damage count reset").empty());
        // The firing step is prepared with the plain form.
        EXPECT_EQ(Untimed(Lines(trace, "equip")), std::vector<std::string>(3, "equip"));
        // The enemy has only got as far as its exit walk. Left alive, it would go on writing into
        // the trace of the next case.
        DestroyNow(enemy->get_gameObject());
    }
}

TEST_F(EnemyKindCTest, TryRestartGoesBackToTheWindUp)
{
    Point(1, 0, Vector3(0, 0, 0));
    Point(1, 1, Vector3(0, 0, 3));
    LoadScene();
    Ref<EnemyKindC> enemy =
        Enemy<EnemyKindC>(Body(), 1, Params(3), {{6, 0.1f, 0}, {8, 0.1f, 0}}, {{4, 0, 0}, {0, 0, 0, 0.2f, 1, 0}});
    RunUntil([&] { return enemy->state == EnemyKindC::kWalkIn; }, 10);
    EXPECT_FALSE(enemy->TryRestart()) << "walking";

    // Waiting until the timer is past 0.5 makes the reset to 0 visible. The step index is noted
    // first because a restart resets the state timer but keeps the step.
    RunUntil([&] { return enemy->state == EnemyKindC::kWindUp && enemy->stateTimer > 0.5f; }, 10);
    const int32_t windUpStep = enemy->stepIndex;
    EXPECT_TRUE(enemy->TryRestart());
    EXPECT_EQ(enemy->state, EnemyKindC::kWindUp);
    EXPECT_EQ(enemy->stateTimer, 0);
    EXPECT_EQ(enemy->stepIndex, windUpStep);

    // In the attack: back to the wind-up with the attack's step index, phase
    // and timer, which the wind-up then plays on step list 1.
    RunUntil([&] { return enemy->state == EnemyKindC::kAttack && enemy->stepIndex == 1 && enemy->stepPhase == 1; }, 10);
    // Read before the restart, since the step timer and the loop count must come through it
    // unchanged; only the state and its timer go back.
    const float stepTimer = enemy->stepTimer;
    const int32_t loops = enemy->loopCount;
    EXPECT_TRUE(enemy->TryRestart());
    EXPECT_EQ(enemy->state, EnemyKindC::kWindUp);
    EXPECT_EQ(enemy->stateTimer, 0);
    EXPECT_EQ(enemy->stepIndex, 1);
    EXPECT_EQ(enemy->stepPhase, 1);
    EXPECT_EQ(enemy->stepTimer, stepTimer);
    EXPECT_EQ(enemy->loopCount, loops);

    // Stunned: refused.
    enemy->Stun(3);
    // Stun takes hold in the next frame, not within the call. Without this frame the enemy would
    // still be in its wind-up, where a restart is accepted.
    NextFrame();
    ASSERT_EQ(enemy->state, EnemyKindC::kStunned);
    EXPECT_FALSE(enemy->TryRestart());
}

// Runs kind D along its points, where each arrival leads either to an attack or, at the last
// point, to leaving. Attacks are bounded by a time here, not by a loop count as in kind C.
class EnemyKindDTest : public EnemyKindsTest
{
protected:
    void SetUp() override
    {
        EnemyKindsTest::SetUp();
        // States 1 and 4 are named by their bare numbers to keep the later names at their indices;
        // no expected trace here contains them.
        m_StateNames = {"Begin", "1", "WalkIn", "Attack", "4", "Leave", "Stunned"};
        Player(Vector3(0, 1, 20));
    }
    // Walking (or flying) at 4 m/s, attacking attackTime at each point.
    static std::vector<float> Params(float flying, float attackTime) { return {flying, 0, 4, attackTime}; }
};

TEST_F(EnemyKindDTest, AttacksAtEveryPointButTheLast)
{
    const struct
    {
        const char* name;
        int32_t points; // ids 0 .. points - 1, in the group of that number
        std::vector<std::string> states;
    } kCases[] = {
        {"three points", 3, {"state WalkIn 1", "state Attack 1", "state WalkIn 2", "state Leave 2"}},
        // Only the entry point: the first waypoint is the entry itself.
        {"only the entry", 1, {"state WalkIn 0", "state Leave 0"}},
    };
    // The points lie 3 m apart, well beyond the walking arrive distance of 0.5, so each one takes
    // a real walk. With a single point, 0 is also the last, so the enemy leaves without an attack.
    for (const auto& c : kCases)
        for (int32_t i = 0; i < c.points; ++i)
            Point(c.points, i, Vector3(0, 0, 3.0f * static_cast<float>(i)));
    LoadScene();
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        s_Health = 100;
        Ref<EnemyKindD> enemy = Enemy<EnemyKindD>(Body(), c.points, Params(0, 0.5f), {{2, 0, 0, 0}});
        RunUntil([&] { return !enemy; }, 20);
        const std::vector<std::string> trace = TakeTrace();
        EXPECT_EQ(Untimed(Lines(trace, " state ")), c.states);
        EXPECT_EQ(Lines(trace, "removed").size(), 1u);
        // The effect is readied once, on the first frame of the walk.
        EXPECT_EQ(Untimed(Lines(trace, "equip")), std::vector<std::string>{"equip"});
    }
}

TEST_F(EnemyKindDTest, AnUnregisteredGroupAttacksOnEveryArrival)
{
    // Only group 1 gets a point, while the enemy below asks for group 7.
    Point(1, 0, Vector3(0, 0, 0));
    LoadScene();
    Ref<EnemyKindD> enemy = Enemy<EnemyKindD>(Body(), 7, Params(0, 0.2f), {{2, 0, 0, 0}});
    RunFor(2);
    const std::vector<std::string> states = Untimed(Lines(TakeTrace(), " state "));
    // No point to go to: it stays at its goal, attacking on each arrival.
    ASSERT_GE(states.size(), 5u);
    // Walk and attack alternate, starting with the walk, so even indices are walks. The goal stays
    // 0 throughout, and the enemy must still exist afterwards because no last point ever lets it
    // leave.
    for (size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ(states[i], i % 2 == 0 ? "state WalkIn 0" : "state Attack 0") << i;
    EXPECT_TRUE(enemy);
}

TEST_F(EnemyKindDTest, FlyingStartsExactlyOnTheEntry)
{
    // Only the value 1 means flying; 2 walks just as 0 does. A flyer takes the entry's full
    // position, height 3 included, while a walker takes its x and z but stands at height 1.
    const struct
    {
        float flying;
        float arriveDistance;
        Vector3 start;
    } kCases[] = {{1, 1.2f, Vector3(2, 3, 4)}, {0, 0.5f, Vector3(2, 1, 4)}, {2, 0.5f, Vector3(2, 1, 4)}};
    Point(1, 0, Vector3(2, 3, 4));
    Point(1, 1, Vector3(2, 3, 9));
    LoadScene();
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.flying);
        Ref<KeltoEngine::GameObject> body = Body();
        // Differs from the entry in x, y and z, so each coordinate checked below shows whether it
        // was taken over.
        body->get_transform()->set_position(Vector3(0, 1, 0));
        Ref<EnemyKindD> enemy = Enemy<EnemyKindD>(body, 1, Params(c.flying, 1), {{2, 0, 0, 0}});
        NextFrame();
        EXPECT_EQ(enemy->flying, c.flying == 1);
        EXPECT_FLOAT_EQ(enemy->arriveDistance, c.arriveDistance);
        EXPECT_EQ(Show(body->get_transform()->get_position()), Show(c.start));
        DestroyNow(body);
    }
}

TEST_F(EnemyKindDTest, StepsFireAtTheirEventTimeOncePerStep)
{
    const struct
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> fired;
    } kCases[] = {
        {"event time 0", {{0, 0, 0, 0, 2}}, {}},
        {"mode 2", {{0, 0, 0, 0.1f, 2}}, {"mode 2", "fire 0"}},
        {"mode 3", {{0, 0, 0, 0.1f, 3}}, {"mode 3", "fire 1"}},
    };
    Point(1, 0, Vector3(0, 0, 0));
    Point(1, 1, Vector3(0, 0, 3));
    // The third point is what makes point 1 an attack: were 1 the last, the enemy would leave from
    // there and the wait for kAttack would fail.
    Point(1, 2, Vector3(0, 0, 6));
    LoadScene();
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // One pass of the 0.5 s step in a 0.6 s attack.
        Ref<EnemyKindD> enemy = Enemy<EnemyKindD>(Body(), 1, Params(0, 0.6f), c.steps);
        RunUntil([&] { return enemy->state == EnemyKindD::kAttack; }, 10);
        TakeTrace();
        RunUntil([&] { return enemy->state != EnemyKindD::kAttack; }, 10);
        std::vector<std::string> fired;
        // Searching backwards from position 0 is a test for a prefix, so only lines that begin
        // with the word are kept, in trace order: the mode is set before the shot.
        for (const std::string& line : Untimed(TakeTrace()))
            if (line.rfind("mode", 0) == 0 || line.rfind("fire", 0) == 0)
                fired.push_back(line);
        EXPECT_EQ(fired, c.fired);
        DestroyNow(enemy->get_gameObject());
    }
}

TEST_F(EnemyKindDTest, AttackOfZeroLengthEndsOnItsSecondFrame)
{
    Point(1, 0, Vector3(0, 0, 0));
    Point(1, 1, Vector3(0, 0, 3));
    Point(1, 2, Vector3(0, 0, 6));
    LoadScene();
    Ref<EnemyKindD> enemy = Enemy<EnemyKindD>(Body(), 1, Params(0, 0), {{2, 0, 0, 0}});
    // Stops on the frame that switched to the attack, so the two frames that follow are the
    // attack's own first and second. Kind C without loops already leaves in the first.
    RunUntil([&] { return enemy->state == EnemyKindD::kAttack; }, 10);
    NextFrame();
    EXPECT_EQ(enemy->state, EnemyKindD::kAttack);
    NextFrame();
    EXPECT_EQ(enemy->state, EnemyKindD::kWalkIn);
}

TEST_F(EnemyKindDTest, RepeatedClipsQueueWithinAPassAndEachPassCrossFades)
{
    Point(1, 0, Vector3(0, 0, 0));
    Point(1, 1, Vector3(0, 0, 3));
    Point(1, 2, Vector3(0, 0, 6));
    LoadScene();
    // Two 2.5 s steps of pair 8 per pass, two passes in the attack.
    Ref<EnemyKindD> enemy = Enemy<EnemyKindD>(Body(), 1, Params(0, 10.1f), {{8, 0, 0, 0}, {8, 0, 0, 0}});
    RunUntil([&] { return enemy->state == EnemyKindD::kAttack; }, 10);
    TakeTrace();
    RunUntil([&] { return enemy->state != EnemyKindD::kAttack; }, 20);
    const std::vector<std::string> clips = Untimed(Lines(TakeTrace(), "clip c9"));
    // Pair 8 shows up as clip c9. The third line is the telling one: the second pass begins with
    // the pair that ended the first, yet it is not queued. Only the repeat inside a pass is.
    const std::vector<std::string> expected = {"clip c9 weight 1.00", "clip c9 queued weight 1.00",
                                               "clip c9 weight 1.00", "clip c9 queued weight 1.00"};
    EXPECT_EQ(clips, expected);
}

TEST_F(EnemyKindDTest, AStunPausesTheAttackButNotTheWalk)
{
    Point(1, 0, Vector3(0, 0, 0));
    // At 4 m/s these 12 m take about 3 s, long enough for the first stun to run out while the
    // enemy is still walking.
    Point(1, 1, Vector3(0, 0, 12));
    Point(1, 2, Vector3(0, 0, 15));
    LoadScene();
    Ref<EnemyKindD> enemy = Enemy<EnemyKindD>(Body(), 1, Params(0, 3), {{4, 0, 0, 0}});
    RunUntil([&] { return enemy->state == EnemyKindD::kWalkIn; }, 10);
    enemy->Stun(0);
    RunUntil([&] { return !enemy->stunned; }, 10);
    EXPECT_EQ(enemy->state, EnemyKindD::kWalkIn);
    EXPECT_TRUE(Lines(TakeTrace(), "c13").empty()) << "no stun clip while walking";

    RunUntil([&] { return enemy->state == EnemyKindD::kAttack && enemy->stateTimer > 0.5f; }, 10);
    TakeTrace();
    // Noted before the stun as the values the attack has to resume from; by now both are clearly
    // past 0, so a restart of the attack would show.
    const float stateTimer = enemy->stateTimer, stepTimer = enemy->stepTimer;
    enemy->Stun(0);
    NextFrame();
    EXPECT_EQ(enemy->state, EnemyKindD::kStunned);
    RunUntil([&] { return !enemy->stunned; }, 10);
    EXPECT_EQ(enemy->state, EnemyKindD::kAttack);
    // The timers stood still through the stun; the frame that ended it
    // went on with the attack.
    EXPECT_NEAR(enemy->stateTimer, stateTimer + kFrame, 1e-4f);
    EXPECT_NEAR(enemy->stepTimer, stepTimer + kFrame, 1e-4f);
    EXPECT_EQ(enemy->stepIndex, 0);
    const std::vector<std::string> clips = Untimed(Lines(TakeTrace(), "clip"));
    // The stun clip c13 and the recovery clip c15 fade in from 0. Then the interrupted step's own
    // clip c5 is started again at full weight, although the step's timer carries on from where it
    // stood.
    const std::vector<std::string> expected = {"clip c13 weight 0.00", "clip c15 weight 0.00", "clip c5 weight 1.00"};
    EXPECT_EQ(clips, expected);
}
} // namespace
} // namespace EnemiesTest
