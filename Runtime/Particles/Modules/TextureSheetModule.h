#pragma once
// TextureSheetModule: animates particles through the tiles of a texture
// sheet. Per particle it gives a frame value, the position in the sheet's
// frame sequence (frame index / tile count), following a curve over the age
// repeated m_Cycles times, through the whole sheet or within one row.
//
// Thread: the renderer's preparation job.

#include "Runtime/Particles/MinMaxCurve.h"

#include <cstddef>
#include <cstdint>
#include <utility>

class ParticleBuffer;

inline constexpr uint32_t kParticleRandomSheetFrame = 326370691u;
inline constexpr uint32_t kParticleRandomSheetRow = 2941263940u;

enum class SheetAnimationType : int32_t
{
    WholeSheet = 0,
    SingleRow = 1,
};

struct TextureSheetModule
{
    TextureSheetModule();

    bool m_Enabled = false;
    MinMaxCurve m_FrameOverTime; // position within one cycle over the normalized age
    int32_t m_TilesX = 1;
    int32_t m_TilesY = 1;
    SheetAnimationType m_AnimationType = SheetAnimationType::WholeSheet;
    int32_t m_RowIndex = 0;
    float m_Cycles = 1.0f;
    bool m_RandomRow = true;
};

std::pair<int32_t, int32_t> GetTiles(const TextureSheetModule& module);

// Writes the frame values of [first, end); an unknown animation type leaves
// frames untouched. A fixed row beyond the last gives frames beyond 1, passed
// on unchanged.
void ComputeFrames(TextureSheetModule& module, const ParticleBuffer& buffer, float* frames, size_t first, size_t end);
