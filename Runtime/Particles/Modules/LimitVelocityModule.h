#pragma once
// LimitVelocityModule: slows particles faster than a limit that follows a
// curve over their age, on the total speed or per axis. A dampen factor
// moves the speed part of the way to the limit each step. The limit acts on
// the total velocity (velocity + animatedVelocity); only velocity changes.
//
// Thread: the system's update job.

#include "Runtime/Particles/MinMaxCurve.h"

#include <cstddef>

class ParticleBuffer;
struct ParticleSystemSettings;
struct ParticleSystemState;

class LimitVelocityModule
{
public:
    // Disabled, single limit 1, per-axis limits 1, local space, dampen 1.
    LimitVelocityModule();

    bool m_Enabled;
    MinMaxCurve m_X; // per-axis limits (separate axes)
    MinMaxCurve m_Y;
    MinMaxCurve m_Z;
    MinMaxCurve m_Magnitude; // speed limit (single limit)
    bool m_InWorldSpace;     // per-axis limits are in world space
    bool m_SeparateAxes;
    float m_Dampen;          // fraction of the excess removed per step, 0 … 1
};

// |v| moved from above limit towards it by dampen (|v| when within), with v's sign.
inline float DampedLimit(float v, float limit, float dampen)
{
    const float magnitude = v < 0.0f ? -v : v;
    const float limited = limit < magnitude ? limit * dampen + (1.0f - dampen) * magnitude : magnitude;
    return v < 0.0f ? -limited : limited;
}

void UpdateLimitVelocity(LimitVelocityModule& module, const ParticleSystemSettings& settings,
                         const ParticleSystemState& state, ParticleBuffer& buffer, size_t first, size_t end);
