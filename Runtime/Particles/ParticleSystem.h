#pragma once
// ParticleSystem (class 198): a component that simulates particles through a
// fixed set of modules. It has no registration, factory, serialization or
// script binding in the player, so no scene, asset or script creates one;
// only a sub-emitter of a running system could start another. Tests make
// systems with the fixture in Testing/.
//
// LiveParticleSystems is the list of systems the frame update visits; it
// changes only on the main thread while no update job runs.

#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/Modules/ColorModule.h"
#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/ExternalForcesModule.h"
#include "Runtime/Particles/Modules/ForceModule.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/Modules/LimitVelocityModule.h"
#include "Runtime/Particles/Modules/RotationModule.h"
#include "Runtime/Particles/Modules/ShapeModule.h"
#include "Runtime/Particles/Modules/SizeModule.h"
#include "Runtime/Particles/Modules/SubEmittersModule.h"
#include "Runtime/Particles/Modules/TextureSheetModule.h"
#include "Runtime/Particles/Modules/VelocityModule.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleSystemState.h"

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ObjectDefines.h"

#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstdint>
#include <memory>

// What the bounds need of the renderer that draws a system in stretched
// mode: the tail of each particle reaches back (velocityScale + lengthScale *
// size / speed) times its velocity (own plus animated, as the renderer draws
// it). The renderer sets it; off by default.
struct ParticleRenderArrays;

struct ParticleStretch
{
    bool stretched = false;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
};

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
    ExternalForcesModule& GetExternalForcesModule() { return m_ExternalForcesModule; }
    ColorModule& GetColorModule() { return m_Appearance->color; }
    ColorBySpeedModule& GetColorBySpeedModule() { return m_Appearance->colorBySpeed; }
    SizeModule& GetSizeModule() { return m_Appearance->size; }
    SizeBySpeedModule& GetSizeBySpeedModule() { return m_Appearance->sizeBySpeed; }
    RotationModule& GetRotationModule() { return m_Appearance->rotation; }
    RotationBySpeedModule& GetRotationBySpeedModule() { return m_Appearance->rotationBySpeed; }
    TextureSheetModule& GetTextureSheetModule() { return m_Appearance->textureSheet; }
    SubEmittersModule& GetSubEmittersModule() { return m_SubEmittersModule; }
    CollisionModule& GetCollisionModule() { return *m_CollisionModule; }

    // --- The frame update (main thread). The player loop calls BeginUpdateAll
    // after the scripts' update, EndUpdateAll after the late-update scripts;
    // both return at once with no live system.
    // Pre-updates every listed system, shares the raycast budget and starts
    // one update job per system; waits for those with a raycast budget.
    static void BeginUpdateAll();
    // The same with the frame's delta time given (the time manager's, above).
    static void BeginUpdateAll(float dt);
    // SyncJobs, then the collision messages and the retirement of systems
    // that finished.
    static void EndUpdateAll();
    // The job body: Update of the system with its frame delta and raycast
    // budget, no fixed step, not procedural.
    static void* UpdateJob(void* system);
    // Waits for the update jobs and ends every system's update; nothing when
    // no job was started this frame.
    static void SyncJobs();
    // The raycast budget of the current quality level; the player installs
    // the source (null: 4, the quality settings' default).
    static void SetRaycastBudgetSource(int32_t (*source)());
    // Main thread, after the system's job: queued sub-emitter commands, the
    // per-frame memory released, staging merged, bounds to the renderer.
    static void EndUpdate(ParticleSystem& system);
    // Main thread before the job: matrices, emitter velocity and scale,
    // optional arrays, the sub-emitter copies and command buffer, planes and
    // wind.
    static void PreUpdate(ParticleSystem& system, const ParticleSystemSettings& settings, ParticleSystemState& state,
                          bool fixedTimeStep, float dt);
    // An upper estimate of the commands the step queues per child.
    static size_t EstimateSubEmitterCommands(ParticleSystem& system, ParticleSystemState& state, bool fixedTimeStep,
                                             float dt);

    // --- The step (the system's job).
    // One frame of dt: scaled by speed, cut into equal sub-steps of at most
    // 0.03 s (or the fixed step); time short of a sub-step carries over.
    static void Update(ParticleSystem& system, ParticleBuffer& buffer, bool fixedTimeStep, bool procedural,
                       int64_t raycastBudget, float dt);
    static float CalculateSubStepDelta(bool fixedTimeStep, float scaledDt);
    // Runs every whole sub-step of the accumulated time (after the start
    // delay has taken its share).
    static void UpdateIncremental(ParticleSystem& system, const ParticleSystemSettings& settings,
                                  ParticleSystemState& state, ParticleBuffer& buffer, size_t first, bool procedural,
                                  float subDt);
    // Appends the staging particles to the main buffer.
    static void MergeStagingParticles(ParticleSystem& system);
    // Procedural mode: records an emission instead of making particles...
    static void QueuePendingEmission(ParticleSystem& system, int32_t rateCount, int32_t totalCount, float t1,
                                     float stepLength);
    // ...and rebuilds every particle from the records in closed form.
    static void UpdateProcedural(ParticleSystem& system, const ParticleSystemSettings& settings,
                                 ParticleSystemState& state, ParticleBuffer& buffer);

    // Render colours, sizes and sheet frames of [first, end) of buffer by
    // the system's appearance modules.
    static void ComputeRenderArrays(ParticleSystem& system, const ParticleBuffer& buffer,
                                    ParticleRenderArrays& arrays, size_t first, size_t end);

    // Appends up to totalCount particles emitted at the end of a sub-step of
    // stepLength ending at cycle time t1, stepsAhead sub-steps of the frame
    // still to come. Never beyond the particle limit; a buffer already over it
    // is cut back to it.
    static void Emit(ParticleSystem& system, ParticleBuffer& buffer, int32_t rateCount, int32_t totalCount, float t1,
                     float stepLength, int32_t stepsAhead);
    // Start values of particles [first, count), then each moved forward by
    // the part of the step it has already lived (rate particles spread by the
    // emission state's spacing; bursts not at all); one that dies in it is
    // killed, death sub-emitters first.
    static void SpawnParticles(ParticleSystem& system, const ParticleSystemSettings& settings,
                               ParticleSystemState& state, const EmissionState& emission,
                               const Matrix4x4f& emissionMatrix, ParticleBuffer& buffer, size_t first,
                               int32_t rateCount, const Vector3f& emitterVelocity, float stepLength, float time,
                               int32_t stepsAhead);
    // Main thread: a command's particles into the child's staging or main
    // buffer; an empty target lists the child; a command older than whole
    // fixed steps is simulated that many steps.
    static void EmitFromCommand(ParticleSystem& child, const SubEmitterCommand& command, bool intoStaging);
    // Main thread: applies and empties the state's queued commands.
    static void ProcessSubEmitterCommands(ParticleSystem& system, ParticleSystemState& state);
    // Modules, ageing and killing, integration and post-modules for
    // particles [first, count).
    static void SimulateStep(ParticleSystem& system, const ParticleSystemSettings& settings,
                             ParticleSystemState& state, ParticleBuffer& buffer, size_t first, float dt);
    // The per-step modules for [first, end) in their fixed order.
    static void UpdateModules(ParticleSystem& system, const ParticleSystemSettings& settings,
                              ParticleSystemState& state, ParticleBuffer& buffer, size_t first, size_t end, float dt);
    // Copies the children's emission settings into the state for the frame
    // and marks the children as driven by this system; returns their number.
    static int32_t CacheSubEmitterData(ParticleSystem& system, ParticleSystemState& state);

    // True when the closed-form box may stand for the particles: not drawn
    // stretched, and the state allows it.
    static bool UseProceduralBounds(const ParticleSystem& system);
    // Recomputes the state's box around the buffer's particles (empty: the
    // zero box), in the simulation space, widened by the size margin.
    static void UpdateBounds(ParticleSystem& system, const ParticleBuffer& buffer, ParticleSystemState& state);

    // Set by the renderer of the game object.
    ParticleStretch m_Stretch;

    // The frame update's per-system values.
    float m_FrameDeltaTime = 0.0f;
    int32_t m_LastCollisionQuality = 0;
    int32_t m_RaycastInterval = 0;
    int32_t m_RaycastCountdown = 0;
    int64_t m_RaycastBudget = 0;
    bool m_SharesRaycastBudget = false; // quality above 0: takes part of the level's budget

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
    ExternalForcesModule m_ExternalForcesModule;
    SubEmittersModule m_SubEmittersModule;
    std::unique_ptr<CollisionModule> m_CollisionModule;
    struct Appearance
    {
        ColorModule color;
        ColorBySpeedModule colorBySpeed;
        SizeModule size;
        SizeBySpeedModule sizeBySpeed;
        RotationModule rotation;
        RotationBySpeedModule rotationBySpeed;
        TextureSheetModule textureSheet;
    };
    std::unique_ptr<Appearance> m_Appearance;
    int32_t m_LiveIndex = -1;
};

// The systems the frame update visits, in list order.
DynamicArray<ParticleSystem*>& GetLiveParticleSystems();
