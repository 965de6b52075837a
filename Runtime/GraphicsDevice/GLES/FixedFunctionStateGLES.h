#pragma once
// FixedFunctionStateGLES: the fixed-function state of a draw without a user
// program, condensed into a 112-byte key. The GLES devices look keys up in
// their caches of generated shaders and programs; on a miss the generators
// (FixedFunctionShadersGLES.h) write GLSL for the key.
//
// The builder fills every byte (0xFF where nothing is set), so keys can be
// compared and copied as bytes.
//
// Pure values; the builder runs on the GL thread inside draw preparation.

#include <cstdint>

struct TextureUnitStateGLES;

enum : int
{
    kFixedFunctionMaxUnits = 8,
    kFixedFunctionMaxLights = 8,
};

// Bits of FixedFunctionStateGLES::flags.
enum FixedFunctionFlagsGLES : uint16_t
{
    kFFLighting = 1 << 0,
    kFFSpecular = 1 << 1,
    kFFAllLightsDirectional = 1 << 2,
    kFFPoints = 1 << 3,
    kFFNoVertexColor = 1 << 4,            // the uniform "_glesFFColor" replaces the vertex colour
    kFFColorMaterialAmbientDiffuse = 1 << 5,
    kFFColorMaterialEmission = 1 << 6,
};

// Texgen modes of a unit.
enum FixedFunctionTexGenGLES : int32_t
{
    kFFTexGenNotSet = -1,
    kFFTexGenNone = 0,
    kFFTexGenSphereMap = 1,
    kFFTexGenObject = 2,
    kFFTexGenCubeReflect = 4,
};

struct FixedFunctionStateGLES
{
    int32_t colorCombiners[kFixedFunctionMaxUnits]; // combiner descriptors per unit
    int32_t alphaCombiners[kFixedFunctionMaxUnits];
    int32_t texGenModes[kFixedFunctionMaxUnits];    // FixedFunctionTexGenGLES (3 and 5 generate nothing)
    uint32_t lightTypes;       // 4 bits per light (0 spot, 1 directional, else point); absent lights all ones
    uint32_t textureMatrices;  // bit 2i: unit i uses its matrix; bit 2i+1: unit i projects
    uint16_t flags;            // FixedFunctionFlagsGLES
    uint8_t cubeMask;          // bit i: unit i samples a cube map
    uint8_t textureUnitCount;  // 0..8
    uint8_t lightCount;        // enabled lights; 0 with lighting off
    uint8_t fogMode;           // 0 none, 1 linear, 2 exp, 3 exp2
    uint8_t alphaTest;         // CompareFunction of a generated alpha test; 0 none
    uint8_t filler;            // 0xFF

    int GetLightType(int light) const { return int((lightTypes >> (4 * light)) & 0xF); }
    bool UsesTextureMatrix(int unit) const { return (textureMatrices >> (2 * unit)) & 1; }
    bool IsProjected(int unit) const { return (textureMatrices >> (2 * unit + 1)) & 1; }
    bool IsCube(int unit) const { return (cubeMask >> unit) & 1; }
};
static_assert(sizeof(FixedFunctionStateGLES) == 112, "the key is compared as 112 bytes");

// What a device knows of its fixed-function state, as the key builder reads
// it. units points at (at least) textureUnitCount unit records.
struct FixedFunctionInputsGLES
{
    bool lighting = false;
    bool specular = false;
    int colorMaterial = 0;        // ColorMaterialMode; other values are logged and ignored
    bool hasVertexColor = true;   // the draw's vertex data carries a colour
    int lightCount = 0;           // enabled lights
    const int32_t* lightTypes = nullptr; // lightCount entries (1 directional)
    int textureUnitCount = 0;
    const TextureUnitStateGLES* units = nullptr;
    int alphaTest = 0;            // CompareFunction of the current blend state
    int primitiveType = 0;        // GfxPrimitiveType of the next draw
};

// The key of inputs with fogMode (-1 counts as 0). Logs "Unsupported color
// material mode" for a colour-material mode outside 0..2.
void BuildFixedFunctionStateGLES(const FixedFunctionInputsGLES& inputs, int fogMode, FixedFunctionStateGLES& key);

// The property names of the generated uniform blocks ("_ffTransform",
// "_ffUVTransform"), registered with the property-name table; once per
// property-name lifetime is enough, more calls do nothing new.
void RegisterFixedFunctionBlockNames();
