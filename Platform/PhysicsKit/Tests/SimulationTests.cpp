// Stepping the kit alone: falling, resting, sleeping, zero steps, same bits
// from the same calls, and the body operations.
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"

#include <cmath>

namespace KitTest
{
namespace
{
class Simulation : public KitFixture
{
protected:
    // A ground box topped at y 0 and a sphere of radius 0.5 dropped from 5 m.
    Actor* DropSphere()
    {
        StaticBox(At(0, -0.5f, 0), Vec3{10, 0.5f, 10}, 1);
        return DynamicSphere(At(0, 5, 0), 0.5f, 1, 2);
    }
};

TEST_F(Simulation, DroppedSphereComesToRestOnTheBoxWithinTheSkinAndSleeps)
{
    Actor* sphere = DropSphere();
    ASSERT_NE(sphere, nullptr);
    Step(0.02f, 250);
    const Vec3 position = sphere->getGlobalPosition();
    EXPECT_NEAR(position.y, 0.5f, m_Sdk->getParameter(kSkinWidth));
    EXPECT_NEAR(position.x, 0.0f, 1e-4f);
    EXPECT_NEAR(position.z, 0.0f, 1e-4f);
    EXPECT_TRUE(sphere->isSleeping());
    EXPECT_TRUE(m_Output.codes.empty());
}

TEST_F(Simulation, TwoRunsOfTheSameCallsGiveOnePoseHash)
{
    uint64_t hashes[2];
    for (uint64_t& hash : hashes)
    {
        m_Sdk->releaseScene(*m_Scene);
        m_Scene = m_Sdk->createScene(SceneDesc{});
        StaticBox(At(0, -0.5f, 0), Vec3{10, 0.5f, 10}, 1);
        for (int i = 0; i < 12; ++i)
        {
            Actor* box = DynamicBox(Turned(0.1f * float(i % 3), 1 + 1.1f * float(i), 0.05f * float(i), Vec3{0, 0, 1}, 0.3f * float(i)),
                                    Vec3{0.5f, 0.25f, 0.4f}, 1 + float(i), i + 10);
            box->setAngularVelocity(Vec3{0.1f * float(i), 0, 0});
        }
        Step(0.02f, 120);
        hash = PoseHash();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

TEST_F(Simulation, ZeroStepMovesNothingAndReportsANewOverlap)
{
    Actor* ground = StaticBox(At(0, -0.5f, 0), Vec3{10, 0.5f, 10}, 1);
    ASSERT_NE(ground, nullptr);
    // Created sinking into the ground, asleep: a real step would push it out.
    Actor* box = DynamicBox(At(0, 0.45f, 0), Vec3{0.5f, 0.5f, 0.5f}, 1, 2);
    const uint64_t before = PoseHash();
    Step(0.0f);
    EXPECT_EQ(PoseHash(), before);
    EXPECT_EQ(m_Reports.lines, (std::vector<std::string>{"start 1-2"}));
    EXPECT_EQ(box->getLinearVelocity().y, 0.0f);
}
} // namespace
} // namespace KitTest
