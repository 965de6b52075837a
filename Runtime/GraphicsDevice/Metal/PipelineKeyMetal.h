#pragma once
// The keys of the Metal device's pipeline-state and depth-stencil-state
// caches. Zero-filled before use and compared as bytes, so every byte outside
// the fields stays zero.

#include <cstdint>

namespace Mtl
{
class Function;
}
class GpuProgramMetal;
struct GfxBlendState;
struct GfxDepthState;
struct GfxStencilState;
struct VertexDescriptorEntryMetal;

struct PipelineKeyMetal
{
    GpuProgramMetal* vertexProgram;
    GpuProgramMetal* fragmentProgram;
    const VertexDescriptorEntryMetal* vertexDescriptor;
    const GfxBlendState* blendState;
    int64_t colorFormats[4];
    int64_t depthFormat;
    int64_t stencilFormat;
    int32_t fogMode;
    int32_t sampleCount;
    uint8_t depthWrite;
    uint8_t hasStencil;
    uint8_t zero[6];
};

struct DepthStencilKeyMetal
{
    const GfxDepthState* depthState;
    const GfxStencilState* stencilState;
    uint8_t flipped;
    uint8_t zero[7];
};

static_assert(sizeof(PipelineKeyMetal) == 32 + 48 + 8 + 8);
static_assert(sizeof(DepthStencilKeyMetal) == 24);
