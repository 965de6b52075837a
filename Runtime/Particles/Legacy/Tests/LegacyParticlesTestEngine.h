#pragma once
// The legacy particle tests' engine: the physics tests' engine with the
// legacy particle classes added and a delayed-call manager in its slot,
// playing. The frame delta is set by hand. Main thread only.

#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"

#include <gtest/gtest.h>

#include <initializer_list>

class LegacyParticlesTest : public ::testing::Test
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
    // The frame clock moves by dt (the current delta time becomes dt).
    static void SetDeltaTime(float dt);
    // dt, then one legacy particle update.
    static void Frame(float dt);
    // The three generators as a level load leaves them.
    static void ReseedAll();

protected:
    void SetUp() override;
    void TearDown() override;
};
