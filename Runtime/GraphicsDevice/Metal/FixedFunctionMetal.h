#pragma once
// Fixed-function emulation on Metal: the key a fixed-function draw is
// condensed into, and the generator of Metal shading-language source for a
// key (vertex function "ffpMtlVProgMain", fragment function
// "ffpMtlFShaderMain") with the two parameter lists that describe the
// uniform blocks those functions read. Pure text functions; any thread.

#include <cstdint>
#include <string>

class GpuProgramParameters;

enum : int
{
    kFixedFunctionUnitsMetal = 8,
    kFixedFunctionLightsMetal = 8,
};

// Bits of FixedFunctionStateMetal::flags.
enum FixedFunctionFlagsMetal : uint16_t
{
    kFFMtlLighting = 1 << 0,
    kFFMtlSpecular = 1 << 1,
    kFFMtlAllDirectional = 1 << 2,
    kFFMtlNoVertexColor = 1 << 4,
    kFFMtlColorMaterialAmbientDiffuse = 1 << 5,
    kFFMtlColorMaterialEmission = 1 << 6,
    kFFMtlHasNormal = 1 << 8,
};

// Zero-filled, then filled for every fixed-function draw.
struct FixedFunctionStateMetal
{
    uint32_t colourCombiner[kFixedFunctionUnitsMetal];
    uint32_t alphaCombiner[kFixedFunctionUnitsMetal];
    uint32_t texGenMode[kFixedFunctionUnitsMetal];
    uint32_t lightTypes;     // 4 bits per light
    uint32_t unitMatrixBits; // bit 2i: unit i uses its matrix; bit 2i+1: projected
    uint16_t flags;          // FixedFunctionFlagsMetal
    uint8_t cubeUnits;
    uint8_t unitCount;
    uint8_t lightCount;
    uint8_t fogMode;
    uint8_t alphaTest;
    uint8_t last;
};
static_assert(sizeof(FixedFunctionStateMetal) == 112);

// The orders of the two program caches (the fragment one ignores the
// vertex-only fields).
struct FixedFunctionVertexLessMetal
{
    bool operator()(const FixedFunctionStateMetal& a, const FixedFunctionStateMetal& b) const;
};
struct FixedFunctionFragmentLessMetal
{
    bool operator()(const FixedFunctionStateMetal& a, const FixedFunctionStateMetal& b) const;
};

// Whether unit's combiners read its texture.
bool UnitUsesTexture(const FixedFunctionStateMetal& key, int unit);
// Both functions in one text, and each alone.
std::string GenerateFixedFunctionProgramMetal(const FixedFunctionStateMetal& key);
std::string GenerateFixedFunctionVertexMetal(const FixedFunctionStateMetal& key);
std::string GenerateFixedFunctionFragmentMetal(const FixedFunctionStateMetal& key);
// The parameter lists of the generated uniform blocks.
void BuildFixedFunctionParamsMetal(GpuProgramParameters& vertex, GpuProgramParameters& fragment);
// The two lists, made on first use and kept.
const GpuProgramParameters& GetFixedFunctionVertexParamsMetal();
const GpuProgramParameters& GetFixedFunctionFragmentParamsMetal();
