#pragma once
// ParticleSystem (class 198): a component that simulates particles through a
// fixed set of modules. It has no registration, factory, serialization or
// script binding in the player, so no scene, asset or script creates one;
// only a sub-emitter of a running system could start another. Tests make
// systems with the fixture in Testing/.
//
// LiveParticleSystems is the list of systems the frame update visits; it
// changes only on the main thread while no update job runs.

#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/ForceModule.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/Modules/LimitVelocityModule.h"
#include "Runtime/Particles/Modules/ShapeModule.h"
#include "Runtime/Particles/Modules/VelocityModule.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleSystemState.h"

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ObjectDefines.h"

#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstdint>
#include <memory>

class ParticleSystem : public Kelto::Component
{
    KELTO_DECLARE_OBJECT_WITH_ID(ParticleSystem, Component, 198, false)

    ParticleSystem(MemLabel label, ObjectCreationMode mode);
    ~ParticleSystem() override;

    // When the game object is active: sets playing and stopEmitting (a system
    // started this way is a sub-emitter child: it plays but never emits by
    // itself) and lists the system unless it is listed already.
    void AddToLiveList();
    // Unlists the system (the last entry takes its slot); nothing when unlisted.
    void RemoveFromLiveList();
    // Appends the system to the list unless it is listed, touching no state:
    // the list half of AddToLiveList, for code that starts a system itself.
    void AppendToLiveList();
    int32_t GetLiveIndex() const { return m_LiveIndex; }

    size_t GetParticleCount() const { return m_Particles.GetParticleCount(); }

    ParticleBuffer& GetParticles() { return m_Particles; }
    ParticleBuffer& GetStagingParticles() { return m_StagingParticles; }
    ParticleSystemSettings& GetSettings() { return *m_Settings; }
    ParticleSystemState& GetState() { return *m_State; }

    InitialModule& GetInitialModule() { return m_InitialModule; }
    ShapeModule& GetShapeModule() { return m_ShapeModule; }
    EmissionModule& GetEmissionModule() { return m_EmissionModule; }
    VelocityModule& GetVelocityModule() { return *m_VelocityModule; }
    ForceModule& GetForceModule() { return *m_ForceModule; }
    LimitVelocityModule& GetLimitVelocityModule() { return *m_LimitVelocityModule; }

    // The frame update's per-system values.
    float m_FrameDeltaTime = 0.0f;
    int32_t m_LastCollisionQuality = 0;
    int32_t m_RaycastInterval = 0;
    int32_t m_RaycastCountdown = 0;
    int32_t m_RaycastBudget = 0;

private:
    ParticleBuffer m_Particles;        // simulated and drawn
    ParticleBuffer m_StagingParticles; // emitted from outside the system's own step
    std::unique_ptr<ParticleSystemSettings> m_Settings;
    std::unique_ptr<ParticleSystemState> m_State;
    InitialModule m_InitialModule;
    ShapeModule m_ShapeModule;
    EmissionModule m_EmissionModule;
    std::unique_ptr<VelocityModule> m_VelocityModule;
    std::unique_ptr<ForceModule> m_ForceModule;
    std::unique_ptr<LimitVelocityModule> m_LimitVelocityModule;
    int32_t m_LiveIndex = -1;
};

// The systems the frame update visits, in list order.
DynamicArray<ParticleSystem*>& GetLiveParticleSystems();
