/*
 * Starts and stops an engine that knows the particle classes, and builds seeded particle systems
 * and particles for tests. The engine must be started before a system is made, since the game
 * object is created by component class name. Systems join the global live list when made and are
 * taken off it at the stop, before the objects are destroyed. The time manager is made on the
 * first request for a fixed step and removed at the stop.
 */
#include "Runtime/Particles/Testing/ParticleSystemFixture.h"

#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

#include "Runtime/Rendering/Testing/RenderingTestSupport.h"

#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"

#include "Runtime/Core/Log/Log.h"

namespace
{
// Handed to StartRenderingEngine as a callback. TimeManager is added so that SetTestFixedTimeStep
// can create one.
void RegisterParticleTestClasses()
{
    RegisterParticleSystemClasses();
    RegisterClassCallbacks(TimeManager::kClassID, &TimeManager::RegisterClass, nullptr, nullptr, nullptr);
}
} // namespace

void RegisterParticleSystemClasses()
{
    RegisterClassCallbacks(ParticleSystem::kClassID, &ParticleSystem::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ParticleSystemRenderer::kClassID, &ParticleSystemRenderer::RegisterClass,
                           &ParticleSystemRenderer::InitializeClass, nullptr, &ParticleSystemRenderer::CleanupClass);
}

void StartParticlesEngine()
{
    StartRenderingEngine(&RegisterParticleTestClasses);
}

void StopParticlesEngine()
{
    DynamicArray<ParticleSystem*>& live = GetLiveParticleSystems();
    // Relies on RemoveFromLiveList shrinking the list; the loop would not end otherwise.
    while (!live.empty())
        live.back()->RemoveFromLiveList();
    if (TimeManager* time = GetTimeManager())
    {
        // The context lets go of the manager before it is destroyed, so GetTimeManager cannot
        // return a dead object.
        SetManagerInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(time);
    }
    StopRenderingEngine();
}

ParticleSystem& MakeTestParticleSystem(const char* name, uint32_t seed)
{
    Kelto::GameObject* gameObject = Kelto::CreateGameObject(name, {"Transform", "ParticleSystem"});
    if (!gameObject)
        ErrorString("The particle test fixture could not create its game object");
    ParticleSystem& system = *gameObject->QueryComponent<ParticleSystem>();
    system.GetSettings() = ParticleSystemSettings();
    system.GetState() = ParticleSystemState();
    system.GetState().playing = true;
    // Different seeds keep the modules from drawing the same random sequence, while one seed still
    // repeats the whole system.
    system.GetInitialModule().m_Random.SetSeed(seed);
    system.GetShapeModule().m_Random.SetSeed(seed + 1);
    system.GetForceModule().m_Random.SetSeed(seed + 2);
    system.AppendToLiveList();
    return system;
}

size_t SpawnTestParticles(ParticleSystem& system, size_t count, float time)
{
    ParticleBuffer& buffer = system.GetParticles();
    const size_t first = buffer.GetParticleCount();
    // When the buffer cannot grow, nothing is initialised and the result is the old count, the
    // same value as on success.
    if (!buffer.Resize(first + count))
        return first;
    ParticleSystemSettings& settings = system.GetSettings();
    ParticleSystemState& state = system.GetState();
    const Matrix4x4f matrix = settings.localSpace ? Matrix4x4f::Identity() : state.localToWorld;
    InitParticles(system.GetInitialModule(), settings, buffer, matrix, first, time);
    if (system.GetShapeModule().m_Enabled)
        EmitShape(system.GetShapeModule(), settings, state, buffer, matrix, first, time);
    // Comes after the shape step, as in the spawning order the header gives.
    ApplyStartSpeed(system.GetInitialModule(), settings, buffer, first, time, state.emitterVelocity);
    return first;
}

void SetTestFixedTimeStep(float step)
{
    TimeManager* time = GetTimeManager();
    if (!time)
    {
        // Created just once; later calls find it in the context and change its step.
        time = KELTO_NEW(TimeManager, kMemBaseObject)(kMemBaseObject, kRegisterNow);
        Object::AssignRuntimeInstanceID(time);
        time->ResetToDefaults();
        time->AwakeAfterLoad(kAwakePlain);
        SetManagerInContext(ManagerContext::kTimeManager, time);
    }
    time->SetFixedDeltaTime(step);
}
