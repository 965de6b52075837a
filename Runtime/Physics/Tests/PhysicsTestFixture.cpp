/*
 * Gives each physics test its own engine and steps physics by calling the player loop's hooks
 * directly. The clock scope opens before the engine starts and closes after it stops, so the
 * engine spends its whole life on the virtual clock.
 */
#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Tests/PhysicsTestEngine.h"

#include "Runtime/Managers/PlayerLoopCallbacks.h"

#include "Runtime/Objects/GameObjectUtility.h"

#include <string>

void PhysicsTest::SetUp()
{
    m_ClockScope = std::make_unique<ScopedMonotonicClock>(m_Clock);
    StartPhysicsTestEngine();
}

void PhysicsTest::TearDown()
{
    StopPhysicsTestEngine();
    m_ClockScope.reset();
}

Kelto::GameObject& PhysicsTest::NewObject(const char* name, const Vector3f& position,
                                          std::initializer_list<const char*> components)
{
    return NewPhysicsTestObject(name, position, components);
}

Kelto::GameObject& PhysicsTest::NewFloor()
{
    Kelto::GameObject& floor = NewObject("floor", Vector3f(0, -0.5f, 0), {"BoxCollider"});
    Get<BoxCollider>(floor).SetSize(Vector3f(20, 1, 20));
    return floor;
}

void PhysicsTest::FixedStep(bool firstOfFrame)
{
    // A hook that is not set is skipped. FixedSteps relies on the default argument, so each of its
    // steps counts as the first of a frame.
    PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    if (firstOfFrame && hooks.PhysicsRestoreInterpolatedTransforms)
        hooks.PhysicsRestoreInterpolatedTransforms();
    if (hooks.PhysicsFixedUpdate)
        hooks.PhysicsFixedUpdate();
}

void PhysicsTest::FixedSteps(int count)
{
    for (int i = 0; i < count; ++i)
        FixedStep();
}
