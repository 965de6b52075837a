/*
 * Gives new particles their start state: a place spread along the emitter's last path and inside
 * an ellipsoid, then velocity, spin, colour and size. InitNewParticles takes the tail of the array
 * from first on, fills each record through InitParticle and widens the emitter's bounds by it. The
 * draws come from one generator shared by all emitters of this class, so adding, removing or
 * reordering a draw changes the particles that follow.
 */
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"

#include "Runtime/Particles/Legacy/LegacyParticles_Local.h"

#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/CallbackArray6.h"
#include "Runtime/Objects/MathTransfer.h"
#include "Runtime/Objects/StartupCallbackArrays.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include <cmath>

KELTO_IMPLEMENT_OBJECT(EllipsoidParticleEmitter)

namespace
{
ParticleRandom s_EllipsoidRandom(3);

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr float kOneThird = 0.33333334f;

// (x, 0, -y) of a and b normalised, or zero when not longer than 1e-5.
Vector3f FlatDirection(float a, float b)
{
    // Called with the offset's z and x, this gives a horizontal direction at right angles to the
    // offset: (3, 0, 4) becomes (0.8, 0, -0.6).
    const float length = std::sqrt(a * a + b * b);
    return length > 0.00001f ? Vector3f(a, 0, -b) / length : Vector3f(0, 0, 0);
}
} // namespace

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemLabel label, ObjectCreationMode mode)
    : ParticleEmitter(label, mode)
{
}

EllipsoidParticleEmitter::~EllipsoidParticleEmitter() = default;

void EllipsoidParticleEmitter::InitializeClass()
{
    GetStartupCallbackArray()[kLevelLoadedCallbacks].Register(&EllipsoidParticleEmitter::ReseedRandom);
}

void EllipsoidParticleEmitter::CleanupClass()
{
    GetStartupCallbackArray()[kLevelLoadedCallbacks].Unregister(&EllipsoidParticleEmitter::ReseedRandom);
}

void EllipsoidParticleEmitter::ReseedRandom() { s_EllipsoidRandom.SetSeed(3); }
ParticleRandom& EllipsoidParticleEmitter::GetEllipsoidRandom() { return s_EllipsoidRandom; }

template<class TransferFunction>
void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapping())
        return;
    transfer.Align();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid", kMetaParticleSetting);
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
}

void EllipsoidParticleEmitter::InitNewParticles(ParticleArray& particles, const Vector3f& v, const Matrix3x3f& R,
                                                size_t first)
{
    // Without a time manager dt is 0, which leaves out the spread along v.
    TimeManager* time = GetTimeManager();
    const float dt = time ? time->GetDeltaTime() : 0.0f;
    for (size_t i = first; i < particles.size(); ++i)
    {
        InitParticle(particles[i], v, R, dt);
        m_UpdateContext.Encapsulate(particles[i].position);
    }
}

void EllipsoidParticleEmitter::InitParticle(Particle& particle, const Vector3f& v, const Matrix3x3f& R, float dt)
{
    ParticleRandom& random = s_EllipsoidRandom;
    InitParticleEnergy(random, particle, dt);

    // Starts from where the emitter was, adds up to one frame of travel at v, then a random part
    // of the emitter's own move, so a fast emitter leaves a trail rather than clumps.
    particle.position = m_PreviousEmitterPosition;
    const float r1 = random.GetFloat();
    particle.position += v * (dt * (1.0f - r1));
    const float r2 = random.GetFloat();
    particle.position += (m_EmitterPosition - m_PreviousEmitterPosition) * r2;

    const float r3 = random.GetFloat();
    // An even c in [-1, 1] with an even angle spreads the points evenly over the unit sphere.
    const float c = 1.0f - r3 - r3;
    const float a = (1.0f - random.GetFloat()) * kTwoPi;
    const float r5 = random.GetFloat();
    // The cube root spreads the radii evenly by volume, so m_MinEmitterRange is the cube of the
    // inner radius: 0.125 gives radii from 0.5 to 1.
    const float k = std::pow(m_MinEmitterRange * r5 + (1.0f - r5), kOneThird);
    const float s = std::sqrt(1.0f - c * c);
    const Vector3f offset(s * std::cos(a) * m_Ellipsoid.x * k, s * std::sin(a) * m_Ellipsoid.y * k,
                          c * m_Ellipsoid.z * k);
    particle.position += R.MultiplyVector3(offset);

    particle.velocity = v;
    // The same even filling as above, with no inner hollow, in an ellipsoid whose half axes are
    // m_RndVelocity.
    const float r6 = random.GetFloat();
    const float c2 = 1.0f - r6 - r6;
    const float a2 = (1.0f - random.GetFloat()) * kTwoPi;
    const float k2 = std::pow(random.GetFloat(), kOneThird);
    const float s2 = std::sqrt(1.0f - c2 * c2);
    particle.velocity += R.MultiplyVector3(Vector3f(s2 * std::cos(a2) * k2 * m_RndVelocity.x,
                                                    s2 * std::sin(a2) * k2 * m_RndVelocity.y,
                                                    c2 * k2 * m_RndVelocity.z));

    particle.rotation = m_RndRotation ? (1.0f - random.GetFloat()) * kTwoPi : 0.0f;
    const float r10 = random.GetFloat();
    // Degrees per second go in and radians come out: 90 with a random part of 30 and a draw of 0
    // gives 120, stored as 2.094.
    particle.angularVelocity =
        (m_AngularVelocity + m_RndAngularVelocity * (1.0f - r10) - m_RndAngularVelocity * r10) / 360.0f * 2.0f * kPi;

    // Tangential and outward terms from the offset.
    particle.velocity += R.MultiplyVector3(FlatDirection(offset.z, offset.x) * m_TangentVelocity.x);
    particle.velocity += R.MultiplyVector3(FlatDirection(offset.x, offset.y) * m_TangentVelocity.y);
    const float length = Magnitude(offset);
    const Vector3f outward = length > 0.00001f ? offset / length : Vector3f(0, 0, 0);
    particle.velocity += R.MultiplyVector3(outward * m_TangentVelocity.z);

    particle.color = Color32(255, 255, 255, 255);
    particle.size = RandomBetween(random, m_MinSize, m_MaxSize);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(EllipsoidParticleEmitter)
