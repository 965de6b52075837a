/*
 * Starts and stops the engine around each legacy particle test and gives the tests their clock.
 * SetUp adds the particle classes to the physics test engine, installs the delayed-call manager,
 * turns playing on and reseeds the generators; TearDown undoes this in reverse. A test then calls
 * Frame, which moves the clock and updates the emitters.
 */
#include "Runtime/Particles/Legacy/Tests/LegacyParticlesTestEngine.h"

#include "Runtime/Particles/Legacy/LegacyParticlesClassList.h"

#include "Runtime/Physics/Tests/PhysicsTestEngine.h"

#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ManagerContext.h"

void LegacyParticlesTest::SetUp()
{
    StartPhysicsTestEngine(&RegisterLegacyParticlesClasses);
    SetManagerInContext(ManagerContext::kDelayedCallManager, CreateGameManagerFromCode(ClassID::DelayedCallManager));
    SetIsPlaying(true);
    // Gives each test the same random sequence, whichever tests ran before it in the process.
    ReseedAll();
}

void LegacyParticlesTest::TearDown()
{
    SetIsPlaying(false);
    StopPhysicsTestEngine();
}

Kelto::GameObject& LegacyParticlesTest::NewObject(const char* name, const Vector3f& position,
                                                  std::initializer_list<const char*> components)
{
    return NewPhysicsTestObject(name, position, components);
}

void LegacyParticlesTest::SetDeltaTime(float dt)
{
    TimeManager* time = GetTimeManager();
    // SetFrameTime takes a point in time, not a delta, so dt is added to the current time.
    time->SetFrameTime(time->GetCurTime() + double(dt));
}

void LegacyParticlesTest::Frame(float dt)
{
    // The update takes no delta of its own, so the clock has to move first.
    SetDeltaTime(dt);
    ParticleEmitter::UpdateAllEmitters();
}

void LegacyParticlesTest::ReseedAll()
{
    ParticleEmitter::ReseedRandom();
    EllipsoidParticleEmitter::ReseedRandom();
    ParticleAnimator::ReseedRandom();
}
