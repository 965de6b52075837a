#pragma once
// EmissionModule: how many particles a system emits in a step: continuously
// at a rate per second of cycle time or per unit of distance the emitter
// travels, plus up to four bursts at fixed cycle times. Fractions carry from
// step to step in the system's EmissionState. Also the advance of the
// system's cycle time, whose old and new values drive the time-based rate.
//
// Thread: the system's update job (main thread outside the frame's jobs).

#include "Runtime/Particles/MinMaxCurve.h"

#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>

struct ParticleSystemSettings;
struct ParticleSystemState;

enum class EmissionType : int32_t
{
    Time = 0,
    Distance = 1,
};

struct EmissionState
{
    float m_ParticleSpacing = 1.0f;    // 1 / particles of the last step (1 below 1e-4): spreads spawn times
    float m_ToEmitAccumulator = 0.0f;  // fractional particles carried to the next step
};

class EmissionModule
{
public:
    static constexpr int kMaxBursts = 4;

    // Enabled, by time, 10 per second, no bursts.
    EmissionModule();

    bool m_Enabled;
    EmissionType m_Type;
    MinMaxCurve m_Rate; // per second or per unit of distance, over the normalized cycle time
    float m_BurstTime[kMaxBursts];            // cycle time of each burst in seconds
    uint16_t m_BurstParticleCount[kMaxBursts];
    uint8_t m_BurstCount;                     // bursts in use, 0 to 4 (more count as 4)
};

struct EmissionCounts
{
    int32_t total;      // continuous plus bursts
    int32_t continuous; // spread over the step by the spacing
};

// The cycle time grows by dt: a looping system wraps once past the duration
// and counts a cycle, another stops at the duration.
void AdvanceTime(ParticleSystemState& state, const ParticleSystemSettings& settings, float dt);

// The particles due between the cycle times previous and now (a step of dt
// seconds); writes the emission state. The rate is evaluated with random 1
// (the upper curve or constant) and clamped below at 0.
EmissionCounts ComputeEmissionCount(EmissionState& state, EmissionModule& module, const Vector3f& emitterVelocity,
                                    float previous, float now, float dt, float duration);
