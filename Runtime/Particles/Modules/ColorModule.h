#pragma once
// ColorModule and ColorBySpeedModule: tint particles when the renderer
// prepares them, by normalized age or by speed mapped into a range. They
// multiply the renderer's copy of each particle's colour; the stored start
// colour never changes.
//
// Thread: the renderer's preparation job; the module is read only (the merged
// gradients are built on the stack per call).

#include "Runtime/Particles/MinMaxGradient.h"

#include "Runtime/Core/Math/Color32.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;

inline constexpr uint32_t kParticleRandomColor = 1494990940u;
inline constexpr uint32_t kParticleRandomColorBySpeed = 1089181156u;

struct ColorModule
{
    bool m_Enabled = false;
    MinMaxGradient m_Gradient;
};

struct ColorBySpeedModule
{
    bool m_Enabled = false;
    MinMaxGradient m_Gradient;
    float m_Range[2] = {0.0f, 1.0f}; // speeds mapped to 0 and to 1
};

void ApplyColorOverLifetime(const ColorModule& module, const ParticleBuffer& buffer, Color32* colors, size_t first,
                            size_t end);
void ApplyColorBySpeed(const ColorBySpeedModule& module, const ParticleBuffer& buffer, Color32* colors,
                       size_t first, size_t end);
