#pragma once
// RotationModule and RotationBySpeedModule: spin particles with an angular
// speed (radians per second) that follows a curve over the normalized age or
// over the speed mapped into a range. Each step they add to rotationalSpeed,
// which the system clears at the start of the step; they do nothing to a
// buffer without rotational speeds. The procedural path adds the closed-form
// angle instead.
//
// Thread: the system's update job.

#include "Runtime/Particles/MinMaxCurve.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
struct ParticleSystemSettings;
struct ParticleSystemState;

inline constexpr uint32_t kParticleRandomRotation = 1793934638u;
inline constexpr uint32_t kParticleRandomRotationBySpeed = 3737431713u;

struct RotationModule
{
    bool m_Enabled = false;
    MinMaxCurve m_Curve; // radians per second
};

struct RotationBySpeedModule
{
    bool m_Enabled = false;
    MinMaxCurve m_Curve;
    float m_Range[2] = {0.0f, 1.0f};
};

void UpdateRotation(RotationModule& module, const ParticleSystemSettings& settings, const ParticleSystemState& state,
                    ParticleBuffer& buffer, size_t first, size_t end);
void UpdateRotationBySpeed(RotationBySpeedModule& module, const ParticleSystemSettings& settings,
                           const ParticleSystemState& state, ParticleBuffer& buffer, size_t first, size_t end);
// rotation += startLifetime * integral of the curve over the normalized age.
void UpdateRotationProcedural(RotationModule& module, ParticleBuffer& buffer);
