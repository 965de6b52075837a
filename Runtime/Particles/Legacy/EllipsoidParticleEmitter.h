#pragma once
// EllipsoidParticleEmitter (class 15): the concrete legacy emitter. New
// particles start at random points of an ellipsoid around the emitter (or of
// a shell of it: "m_MinEmitterRange" 1 keeps them on the surface, 0 fills
// the volume), spread along the emitter's path since its last emission, with
// random start velocity, rotation, angular velocity and size. It has its own
// generator, seeded with 3 at start-up and after every level load; each
// particle takes 11 draws, 12 with random rotation.
//
// Thread: main thread only.

#include "Runtime/Particles/Legacy/ParticleEmitter.h"

class EllipsoidParticleEmitter : public ParticleEmitter
{
    KELTO_DECLARE_OBJECT(EllipsoidParticleEmitter, ParticleEmitter)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    EllipsoidParticleEmitter(MemLabel label, ObjectCreationMode mode);
    ~EllipsoidParticleEmitter() override;

    static void InitializeClass();
    static void CleanupClass();
    static void ReseedRandom();
    static ParticleRandom& GetEllipsoidRandom();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void InitNewParticles(ParticleArray& particles, const Vector3f& v, const Matrix3x3f& R, size_t first) override;
    void InitParticle(Particle& particle, const Vector3f& v, const Matrix3x3f& R, float dt);

    Vector3f m_Ellipsoid{1, 1, 1};
    float m_MinEmitterRange = 0;
};
