#pragma once
// SizeModule and SizeBySpeedModule: scale particles when the renderer
// prepares them, by normalized age or by speed mapped into a range. They
// multiply the renderer's copy of each size by the curve's value, never by
// less than 0; the stored start size never changes. Over lifetime is applied
// before by speed.
//
// Thread: the renderer's preparation job (the key curves' caches are written,
// so one job per module at a time).

#include "Runtime/Particles/MinMaxCurve.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;

inline constexpr uint32_t kParticleRandomSize = 2368504881u;
inline constexpr uint32_t kParticleRandomSizeBySpeed = 4085612399u;

struct SizeModule
{
    bool m_Enabled = false;
    MinMaxCurve m_Curve;
};

struct SizeBySpeedModule
{
    bool m_Enabled = false;
    MinMaxCurve m_Curve;
    float m_Range[2] = {0.0f, 1.0f};
};

void ApplySizeOverLifetime(SizeModule& module, const ParticleBuffer& buffer, float* sizes, size_t first, size_t end);
void ApplySizeBySpeed(SizeBySpeedModule& module, const ParticleBuffer& buffer, float* sizes, size_t first,
                      size_t end);
