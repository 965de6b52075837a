#pragma once
// The physics tests' engine: the object model with the classes of the
// serialization, player-manager, mesh and physics areas, the message tables,
// a time manager on a virtual clock and the physics manager in their slots.
// Fixed steps run the loop's physics hooks in the loop's order.

#include "Runtime/Physics/PhysicsManager.h"

#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Time/VirtualClock.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

class Collider;
class Rigidbody;

class PhysicsTest : public ::testing::Test
{
public:

    // An active game object at position with the named components (after a
    // Transform).
    static Kelto::GameObject& NewObject(const char* name, const Vector3f& position,
                                        std::initializer_list<const char*> components);
    template<class T>
    static T& Get(Kelto::GameObject& gameObject)
    {
        return *gameObject.QueryComponent<T>();
    }
    // A static floor: a box of size (20, 1, 20) whose top is at y 0.
    static Kelto::GameObject& NewFloor();
protected:
    void SetUp() override;
    void TearDown() override;

    // One fixed step through the loop's hooks: restore (first step of a
    // frame only), then the step.
    void FixedStep(bool firstOfFrame = true);
    void FixedSteps(int count);

    PhysicsManager& Manager() { return *GetPhysicsManagerPtr(); }
    TimeManager& Time() { return *GetTimeManager(); }

    VirtualClock m_Clock;
    std::unique_ptr<ScopedMonotonicClock> m_ClockScope;
};
