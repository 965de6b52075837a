/*
 * Computes one frame value per particle by reading a curve at its normalized age, multiplying by
 * the cycle count and keeping the fractional part. ComputeFrames uses that fraction directly for
 * the whole sheet, or squeezes it into the span of one row, fixed or drawn per particle.
 */
#include "Runtime/Particles/Modules/TextureSheetModule.h"

#include "Runtime/Particles/Modules/CurveLoops_Local.h"
#include "Runtime/Particles/ParticleBuffer.h"

#include <algorithm>
#include <cmath>

namespace
{
float Frac(float v)
{
    // Rounding down instead of towards zero makes negative values wrap upwards: -0.25 gives 0.75,
    // and 1.0 gives 0.
    return v - std::floor(v);
}
} // namespace

TextureSheetModule::TextureSheetModule()
{
    // A linear run from the first frame to the last over the particle's life.
    AnimationCurve linear;
    // Both tangents equal the slope between the keys, which keeps the curve straight.
    const Keyframe keys[] = {Keyframe(0.0f, 0.0f, 1.0f, 1.0f), Keyframe(1.0f, 1.0f, 1.0f, 1.0f)};
    linear.Assign(keys, keys + 2);
    m_FrameOverTime.SetCurve(1.0f, linear);
}

std::pair<int32_t, int32_t> GetTiles(const TextureSheetModule& module)
{
    return {module.m_TilesX, module.m_TilesY};
}

void ComputeFrames(TextureSheetModule& module, const ParticleBuffer& buffer, float* frames, size_t first, size_t end)
{
    const float cycles = module.m_Cycles;
    auto age = [&](size_t i) { return NormalizedAge(buffer.lifetime[i], buffer.startLifetime[i]); };
    if (module.m_AnimationType == SheetAnimationType::WholeSheet)
    {
        ForEachCurveValue(module.m_FrameOverTime, buffer, first, end, kParticleRandomSheetFrame, age,
                          [&](size_t i, float v) { frames[i] = Frac(v * cycles); });
        return;
    }
    if (module.m_AnimationType != SheetAnimationType::SingleRow)
        return;
    // A sheet of no tiles counts as one tile rather than dividing by zero.
    const float tilesX = float(module.m_TilesX > 0 ? module.m_TilesX : 1);
    const float tilesY = float(module.m_TilesY > 0 ? module.m_TilesY : 1);
    // The share of the sheet one row takes, 1 / tilesY: a 4 by 2 sheet gives 1/8 * 4 = 0.5. Row 1
    // then starts at 0.5.
    const float h = 1.0f / (tilesX * tilesY) * tilesX;
    const float fixedLo = h * std::floor(tilesY * (h * float(module.m_RowIndex)));
    const bool randomRow = module.m_RandomRow;
    ForEachCurveValue(module.m_FrameOverTime, buffer, first, end, kParticleRandomSheetFrame, age,
                      [&](size_t i, float v) {
                          const float u = Frac(v * cycles);
                          if (randomRow)
                          {
                              // Drawn from the particle's stored seed, so it keeps its row from
                              // frame to frame without extra storage.
                              const float r2 = ParticleRandom::FirstFloat(buffer.randomSeed[i] + kParticleRandomSheetRow);
                              // A draw of exactly 1 would pick the row after the last.
                              const float lo = h * std::min(std::floor(tilesY * r2), tilesY - 1.0f);
                              // Blends from the row's start to its end. On a 4 by 2 sheet a draw
                              // of 0.7 picks row 1 with lo 0.5, and u 0.25 gives 0.75 * 0.5 + 0.25
                              // * 1.0 = 0.625, which is tile 5 of 8 counted from 0.
                              frames[i] = (1.0f - u) * lo + u * (h + lo);
                          }
                          else
                              frames[i] = (fixedLo + h) * u + fixedLo * (1.0f - u);
                      });
}
