// The constant-velocity mover through the physics step: its fixed update
// pushes or clamps the body, then the step integrates.
#include "Game/Battle/Tests/BattleTestFixture.h"

#include "Game/Battle/ConstantVelocityMover.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Rigidbody.h"

namespace BattleTest
{
namespace
{
using Game::ConstantVelocityMover;
using KeltoEngine::GameObject;
using KeltoEngine::Rigidbody;
using KeltoEngine::Vector3;

class ConstantVelocityMoverTest : public BattleTest
{
};

TEST_F(ConstantVelocityMoverTest, HoldsTheLaunchSpeedAlongX)
{
    const struct
    {
        const char* name;
        float speed;
        Vector3 knockedTo; // the body's velocity just after the launch
        bool stop;
        int frames;
        float expectedX;
    } kCases[] = {
        // Launch(0) zeroes the velocity once; later steps leave the body alone.
        {"speed 0", 0, Vector3(1, 0, 0), false, 5, 1},
        // Slowed to 1: accelerated by (4, 0, 0) per second until 4, then held.
        {"slowed", 4, Vector3(1, 0, 0), false, 60, 4},
        // Pushed past the speed the other way: back to the launch velocity.
        {"pushed", -4, Vector3(-6, 0, 0), false, 1, -4},
        // Stopped: nothing drives the body any more.
        {"stopped", 4, Vector3(1, 0, 0), true, 10, 1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Ref<GameObject> object = NewObject(c.name, Vector3(0, 10, 0), {"Rigidbody"});
        Ref<Rigidbody> body = object->GetComponent<Rigidbody>();
        body->set_useGravity(false);
        Ref<ConstantVelocityMover> mover = object->AddComponent<ConstantVelocityMover>();
        mover->Launch(c.speed);
        EXPECT_EQ(Show(body->get_velocity()), Show(Vector3(c.speed, 0, 0)));
        if (c.stop)
            mover->Stop();
        body->set_velocity(c.knockedTo);
        float previousX = c.knockedTo.x;
        for (int frame = 0; frame < c.frames; ++frame)
        {
            PhysicsFrame({object});
            const float x = body->get_velocity().x;
            // Below the speed each step adds 4 x 0.02; never past 4 + that.
            if (c.speed > 0 && !c.stop && previousX < c.speed)
            {
                EXPECT_NEAR(x, previousX + 0.08f, 1e-4f);
            }
            previousX = x;
        }
        EXPECT_NEAR(body->get_velocity().x, c.expectedX, 1e-5f);
        EXPECT_EQ(body->get_velocity().y, 0);
    }
}

TEST_F(ConstantVelocityMoverTest, TheLaunchFollowsTheRightAxisAndGravityActsAfterStop)
{
    Ref<GameObject> object = NewObject("turned", Vector3(0, 10, 0), {"Rigidbody"});
    object->get_transform()->set_eulerAngles(Vector3(0, 90, 0)); // right is world -z
    Ref<Rigidbody> body = object->GetComponent<Rigidbody>();
    Ref<ConstantVelocityMover> mover = object->AddComponent<ConstantVelocityMover>();
    mover->Launch(3);
    EXPECT_NEAR(mover->velocity.x, 0.0f, 1e-6f);
    EXPECT_NEAR(mover->velocity.z, -3.0f, 1e-6f);
    mover->Stop();
    PhysicsFrame({object});
    EXPECT_LT(body->get_velocity().y, 0.0f);
    EXPECT_NEAR(body->get_velocity().z, -3.0f, 1e-5f);
}
} // namespace
} // namespace BattleTest
