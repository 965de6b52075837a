#pragma once
// ParticleEmitter (class 88, abstract): the legacy emitter. It owns the
// particles of its game object and, once per frame, emits new ones and hands
// the array to the object's ParticleAnimator, WorldParticleCollider and
// ParticleRenderer in that order. Where new particles appear is the concrete
// class's InitNewParticles (EllipsoidParticleEmitter).
//
// Active emitters are kept in one global list, updated in the order they were
// linked (oldest first) by UpdateAllEmitters: once per frame by the player
// loop, once more by level loading. The emission-rate generator is seeded
// with 5 at start-up and again after every level load, so each level starts
// with the same particles.
//
// Thread: main thread only.

#include "Runtime/Particles/Legacy/LegacyParticle.h"

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ObjectDefines.h"

#include "Runtime/Core/Math/Matrix3x3f.h"
#include "Runtime/Core/Utilities/IntrusiveList.h"

using Kelto::Component;

class Transform;

class ParticleEmitter : public Component
{
    KELTO_DECLARE_OBJECT(ParticleEmitter, Component)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    ParticleEmitter(MemLabel label, ObjectCreationMode mode);
    ~ParticleEmitter() override;

    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeAfterLoad(AwakeMode mode) override;
    void Deactivate(int32_t deactivateMode) override;

    // Initialises every particle from first to the end of the array with the
    // start velocity v and the emission rotation R, widening the context
    // bounds.
    virtual void InitNewParticles(ParticleArray& particles, const Vector3f& v, const Matrix3x3f& R, size_t first) = 0;

    // Frame update of every listed emitter; nothing when the delta time is
    // below 0.0001.
    static void UpdateAllEmitters();
    // Reseeds the emission-rate generator (5), as after a level load.
    static void ReseedRandom();
    static ParticleRandom& GetEmitterRandom();

    void UpdateEmitter(float dt);
    void EmitForTimeStep(float dt);
    // Appends count particles (at most kMaxLegacyParticles in all) and
    // initialises them; velocityFactor scales the emitter's own motion.
    void Emit(uint32_t count, float velocityFactor);
    // A script's emission: the positions reset, then count particles without
    // the emitter's own motion. A count of 0 or less emits nothing.
    void ScriptEmit(int32_t count);
    void SetEmit(bool emit);
    bool GetEmit() const { return m_Emit; }
    void ClearParticles();
    void ResetEmitterPositions();
    void UpdateListMembership(bool linked);
    bool IsListed() const { return m_ListNode.IsLinked(); }

    // Draws the particle's life with random (the calling subclass's own
    // generator): startEnergy in [minEnergy, maxEnergy] clamped to [0, 1e20],
    // energy = startEnergy + dt + 0.001.
    void InitParticleEnergy(ParticleRandom& random, Particle& particle, float dt) const;

    ParticleArray& GetParticles() { return m_Particles; }
    const ParticleArray& GetParticles() const { return m_Particles; }
    ParticleUpdateContext& GetUpdateContext() { return m_UpdateContext; }
    const ParticleUpdateContext& GetUpdateContext() const { return m_UpdateContext; }
    const Vector3f& GetEmitterPosition() const { return m_EmitterPosition; }
    const Vector3f& GetPreviousEmitterPosition() const { return m_PreviousEmitterPosition; }
    float GetEmissionAccumulator() const { return m_EmissionAccumulator; }

    // Serialized settings (public: tests, the bindings and the subclass set
    // them directly; the emitter reads them on every update).
    bool m_Enabled = true;
    bool m_Emit = true;
    float m_MinSize = 0.1f;
    float m_MaxSize = 0.1f;
    float m_MinEnergy = 3;
    float m_MaxEnergy = 3;
    float m_MinEmission = 50;
    float m_MaxEmission = 50;
    Vector3f m_WorldVelocity{0, 0, 0};
    Vector3f m_LocalVelocity{0, 0, 0};
    Vector3f m_RndVelocity{0, 0, 0};
    float m_EmitterVelocityScale = 0.05f;
    Vector3f m_TangentVelocity{0, 0, 0};
    float m_AngularVelocity = 0;    // degrees per second
    float m_RndAngularVelocity = 0; // degrees per second
    bool m_RndRotation = false;
    bool m_UseWorldSpace = true;
    bool m_OneShot = false;

protected:
    Transform* GetEmitterTransform() const;
    void ComputeEmitVelocity(float velocityFactor, Vector3f& velocity, Matrix3x3f& rotation);
    void RelinkByActiveState();

    Vector3f m_EmitterPosition{0, 0, 0};
    Vector3f m_PreviousEmitterPosition{0, 0, 0};
    ParticleArray m_Particles{kMemParticles};
    ParticleUpdateContext m_UpdateContext;
    float m_EmissionAccumulator = 0;
    bool m_FirstEmission = true;
    ListNode<ParticleEmitter> m_ListNode{this};
};
