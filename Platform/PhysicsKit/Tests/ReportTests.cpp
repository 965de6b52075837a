// Contact and trigger reports: order, content, the trigger sequence, quiet
// sleeping pairs, released shapes, and stepping misuse.
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"

#include <algorithm>
#include <cmath>

namespace KitTest
{
namespace
{
using Reports = KitFixture;

class ReportOrder : public KitFixture
{
protected:
    // Returns one list per step. The lines are cleared before each step so that nothing carries
    // over, but pairs and points keep growing.
    std::vector<std::vector<std::string>> Run(int steps)
    {
        std::vector<std::vector<std::string>> out;
        for (int i = 0; i < steps; ++i)
        {
            m_Reports.lines.clear();
            Step();
            out.push_back(m_Reports.lines);
        }
        return out;
    }
};

// The boxes start with gaps of 0.2 and 1.0 to the ground. At 9.81 they need about 0.2 s and 0.45 s
// to fall, so both land well within the 0.8 s of 40 steps.
TEST_F(ReportOrder, TwoBoxesLandingInTurnReportInTheirShapesCreationOrder)
{
    StaticBox(At(0, -0.5f, 0), Vec3{10, 0.5f, 10}, 1);
    DynamicBox(At(-2, 0.7f, 0), Vec3{0.5f, 0.5f, 0.5f}, 2, 2);  // lands first
    DynamicBox(At(2, 1.5f, 0), Vec3{0.5f, 0.5f, 0.5f}, 2, 3);   // lands later
    const std::vector<std::vector<std::string>> steps = Run(40);

    std::vector<std::string> all;
    for (const std::vector<std::string>& step : steps)
        all.insert(all.end(), step.begin(), step.end());
    const auto first = std::find(all.begin(), all.end(), "start 1-2");
    const auto second = std::find(all.begin(), all.end(), "start 1-3");
    // Both searches must succeed first: a missing line gives end(), which would make the
    // comparison of positions meaningless.
    ASSERT_NE(first, all.end());
    ASSERT_NE(second, all.end());
    EXPECT_LT(first, second);
    // Once both touch, every step names the ground's pair with the first box first.
    bool sawBoth = false;
    for (const std::vector<std::string>& step : steps)
    {
        const auto a = std::find(step.begin(), step.end(), "touch 1-2");
        // Matches any event of the second pair, so the step in which it starts touching is checked
        // as well.
        const auto b = std::find_if(step.begin(), step.end(), [](const std::string& line) { return line.ends_with("1-3"); });
        if (a != step.end() && b != step.end())
        {
            sawBoth = true;
            EXPECT_LT(a, b);
        }
    }
    // Without this, a run in which the pairs never shared a step would pass with no order checked.
    EXPECT_TRUE(sawBoth);
    EXPECT_EQ(std::count(all.begin(), all.end(), "end 1-2"), 0);
}

TEST_F(Reports, AContactNamesItsShapesPointsNormalAndForces)
{
    Actor* ground = StaticBox(At(0, -0.5f, 0), Vec3{10, 0.5f, 10}, 1);
    Actor* box = DynamicBox(At(0, 0.5f, 0), Vec3{0.5f, 0.5f, 0.5f}, 2, 2);
    // The box starts exactly on the ground, so ten steps serve to settle the contact forces and
    // not to fall.
    Step(0.02f, 10);
    ASSERT_FALSE(m_Reports.pairs.empty());
    const ContactPair& pair = m_Reports.pairs.back();
    EXPECT_EQ(pair.actors[0], ground);
    EXPECT_EQ(pair.actors[1], box);
    EXPECT_EQ(pair.shapePairCount, 1u);
    // The last points belong to the last pair, since the recorder adds one entry to each per
    // report.
    const std::vector<ContactPoint>& points = m_Reports.points.back();
    ASSERT_GE(points.size(), 3u);
    for (const ContactPoint& point : points)
    {
        // From the box (shapes[1]) towards the ground (shapes[0]).
        EXPECT_NEAR(point.normal.y, -1.0f, 1e-4f);
        EXPECT_NEAR(point.point.y, 0.0f, 0.03f);
        EXPECT_LE(point.separation, 0.025f);
    }
    // The ground holds the box up: on the ground, the box's weight.
    EXPECT_NEAR(pair.sumNormalForce.y, -2 * 9.81f, 2.0f);
}

// The box's half width of 0.25 and the trigger's radius of 1 make them overlap from x = -1.25 to
// 1.25. Starting at -2, the box gets there after about 7.5 steps and is out after about 32.5, so
// 40 steps cover the whole passage.
TEST_F(Reports, ATriggerReportsEnterThenStayEveryStepThenLeave)
{
    TriggerSphere(At(0, 0, 0), 1, 5);
    Actor* box = DynamicBox(At(-2, 0, 0), Vec3{0.25f, 0.25f, 0.25f}, 1, 6);
    // With gravity on, the box would drop away from the line through the trigger's centre.
    box->raiseBodyFlag(kDisableGravity);
    box->setLinearVelocity(Vec3{5, 0, 0}); // 0.1 m per step
    std::vector<std::string> all;
    for (int i = 0; i < 40; ++i)
    {
        m_Reports.lines.clear();
        Step();
        all.insert(all.end(), m_Reports.lines.begin(), m_Reports.lines.end());
    }
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all.front(), "enter 5<6");
    EXPECT_EQ(all.back(), "leave 5<6");
    // Inside for about 2.5 m at 0.1 m per step.
    EXPECT_EQ(std::count(all.begin(), all.end(), "stay 5<6"), int64_t(all.size()) - 2);
    EXPECT_GE(all.size(), 20u);
    EXPECT_LE(all.size(), 28u);
}

TEST_F(Reports, ATriggerReportsOnlyTheStatusesItsFlagsAsk)
{
    Actor* trigger = TriggerSphere(At(0, 0, 0), 1, 5);
    // Turns off one status of the three. The lines are not cleared during the 40 steps, so the
    // comparison covers the whole passage.
    trigger->getShapes()[0]->setFlag(kTriggerOnStay, false);
    Actor* box = DynamicBox(At(-2, 0, 0), Vec3{0.25f, 0.25f, 0.25f}, 1, 6);
    box->raiseBodyFlag(kDisableGravity);
    box->setLinearVelocity(Vec3{5, 0, 0});
    Step(0.02f, 40);
    EXPECT_EQ(m_Reports.lines, (std::vector<std::string>{"enter 5<6", "leave 5<6"}));
}

TEST_F(Reports, SleepingPairsAreQuietUntilWokenAndReleasedShapesReportNothingMore)
{
    StaticBox(At(0, -0.5f, 0), Vec3{10, 0.5f, 10}, 1);
    Actor* box = DynamicBox(At(0, 0.5f, 0), Vec3{0.5f, 0.5f, 0.5f}, 1, 2);
    Step(0.02f, 100);
    ASSERT_TRUE(box->isSleeping());
    // Drops the lines from settling, so that anything recorded afterwards comes from the sleeping
    // pair.
    m_Reports.lines.clear();
    Step(0.02f, 5);
    EXPECT_TRUE(m_Reports.lines.empty());
    box->wakeUp(0.4f);
    Step(0.02f, 1);
    // The pair is remembered through sleep: waking continues it with a touch instead of a new
    // start.
    EXPECT_EQ(m_Reports.lines, (std::vector<std::string>{"touch 1-2"}));

    m_Reports.lines.clear();
    // The pair was touching in the last step, yet removing its shape must not produce an end line.
    box->releaseShape(*box->getShapes()[0]);
    Step(0.02f, 2);
    EXPECT_EQ(m_Reports.lines, std::vector<std::string>{});
}

TEST_F(Reports, AReleasedActorEndsNothingAndSteppingMisuseIsRefused)
{
    StaticBox(At(0, -0.5f, 0), Vec3{10, 0.5f, 10}, 1);
    Actor* box = DynamicBox(At(0, 0.5f, 0), Vec3{0.5f, 0.5f, 0.5f}, 1, 2);
    Step(0.02f, 2);
    m_Reports.lines.clear();
    m_Scene->releaseActor(*box);
    Step(0.02f, 2);
    EXPECT_TRUE(m_Reports.lines.empty());

    // With no step pending, the fetch returns false but records no error; the two codes expected
    // below come from the simulate calls.
    EXPECT_FALSE(m_Scene->fetchResults());
    m_Scene->simulate(0.02f);
    m_Scene->simulate(0.02f);  // the first was not fetched
    // A step is still pending here too, yet the expected code is the one for a bad parameter, so
    // the time is judged before the pending step.
    m_Scene->simulate(-1.0f);
    // The refused calls leave the first step intact, and it can still be fetched.
    EXPECT_TRUE(m_Scene->fetchResults());
    EXPECT_EQ(m_Output.codes, (std::vector<ErrorCode>{ErrorCode::kInvalidOperation, ErrorCode::kInvalidParameter}));
}
} // namespace
} // namespace KitTest
