#pragma once
// ParticleAnimator (class 12): makes the legacy particles of its game object
// live. Its emitter hands it the particle array once per frame; it ages the
// particles, removes the dead ones (the last particle takes the hole),
// animates their colour through five keys, applies damping, a constant and a
// random force and a turn about an axis, moves, grows and turns them, and
// recomputes the bounds. With "autodestruct" it destroys its game object once
// the particles are gone (only while the world is playing). Its generator is
// seeded with 2 at start-up and after every level load.
//
// Thread: main thread only.

#include "Runtime/Particles/Legacy/LegacyParticle.h"

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ObjectDefines.h"

using Kelto::Component;

class ParticleAnimator : public Component
{
    KELTO_DECLARE_OBJECT(ParticleAnimator, Component)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    ParticleAnimator(MemLabel label, ObjectCreationMode mode);
    ~ParticleAnimator() override;

    static void InitializeClass();
    static void CleanupClass();
    static void ReseedRandom();
    static ParticleRandom& GetAnimatorRandom();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void UpdateAnimator(ParticleArray& particles, ParticleUpdateContext& context, float dt);
    void Simulate(ParticleArray& particles, ParticleUpdateContext& context, float dt);
    bool IsAutodestructDue(const ParticleUpdateContext& context) const;

    bool GetAutodestruct() const { return m_AutodestructState != 0; }
    void SetAutodestruct(bool value);
    int32_t GetAutodestructState() const { return m_AutodestructState; }
    // "damping" is kept in [0, 1].
    void SetDamping(float value);
    float GetDamping() const { return m_Damping; }

    // The colour of a particle of this energy (the five keys, newest last).
    static Color32 AnimatedColor(const Color32 keys[5], float energy, float startEnergy);

    bool m_DoesAnimateColor = true;
    Color32 m_ColorAnimation[5] = {
        {255, 255, 255, 10}, {255, 255, 255, 180}, {255, 255, 255, 255}, {255, 255, 255, 180}, {255, 255, 255, 10}};
    Vector3f m_WorldRotationAxis{0, 0, 0};
    Vector3f m_LocalRotationAxis{0, 0, 0};
    float m_SizeGrow = 0;
    Vector3f m_RndForce{0, 0, 0};
    Vector3f m_Force{0, 0, 0};
    bool m_StopSimulation = false;

private:
    float m_Damping = 1;
    // 0 off, 1 armed, 2 particles existed since arming.
    int32_t m_AutodestructState = 0;
};
