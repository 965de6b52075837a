#pragma once
// The parsed form of one shader text: plain records filled by the grammar and
// read by the shader builder, which keeps no pointer into them. Ownership is a
// tree: the shader owns its subshaders, a subshader its passes, a pass its
// program lists. Numbers and texts are kept as written (after the lexer's
// conversions); property and tag names are process-wide IDs.
//
// Main thread only.

#include "Runtime/Serialization/ParserSubProgram.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Shadewright
{
// A render-state value: a fixed number (id -1) or a property reference
// (number 0, the property's name ID).
struct ParserValue
{
    float val = 0.0f;
    int32_t id = -1;
};

// Four components, or one vector property (components (0, -1), vectorID set).
struct ParserColor
{
    ParserValue c[4];
    int32_t vectorID = -1;
};

// Entries 1..28: the source channel bound to each target (-1 none); entry 29
// the target mask, entry 30 the source mask.
struct ParserChannelTable
{
    enum { kTargetCount = 29, kTargetMask = 29, kSourceMask = 30 };
    std::array<int32_t, 31> e;
    ParserChannelTable();
    // Binds target to source and sets both mask bits (source taken modulo 32).
    void Bind(int source, int target);
};

// Combiner word field helpers: scale 24-31, first 16-23, operation 8-15,
// second 0-7.
// Binds target to source in a sub-program's table (the same rules).
void BindParserChannel(ParserChannelAssignments& channels, int source, int target);

constexpr uint32_t MakeCombinerWord(uint32_t scale, uint32_t first, uint32_t op, uint32_t second)
{
    return (scale << 24) | (first << 16) | (op << 8) | second;
}
constexpr uint32_t kDefaultColorCombiner = MakeCombinerWord(1, 1, 0, 0);
constexpr uint32_t kDefaultAlphaCombiner = MakeCombinerWord(1, 5, 0, 4);

struct ParserStencilGroup
{
    ParserValue pass, fail, zFail, comp;
};

// The render state of one nesting level (category, subshader, pass).
struct ParserState
{
    std::string name;
    ParserValue zTest, zWrite, alphaTestFunc, alphaTestRef, shininess, cull;
    ParserValue offsetFactor, offsetUnits;
    uint8_t lighting = 0;
    ParserValue alphaToMask;
    ParserValue srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha;
    ParserValue blendOp, blendOpAlpha;
    ParserValue colorMask;
    ParserColor color, diffuse, ambient, specular, emission;
    uint8_t separateSpecular = 0;
    ParserStencilGroup stencil, stencilFront, stencilBack;
    ParserValue stencilReadMask, stencilWriteMask, stencilRef;
    ParserValue fogStart, fogEnd, fogDensity;
    ParserColor fogColor;
    int32_t fogMode = -1;
    int32_t gpuProgramID = -1;
    int32_t colorMaterial = 0;
    ParserChannelTable channels;
    TagMap tags;
    int32_t lod = 0;

    // The defaults a parse starts from (fog values read the global fog
    // properties, registering their names when new).
    void SetDefaults();
};

struct ParserProperty
{
    enum Kind { kColor = 0, kVector = 1, kFloat = 2, kRange = 3, kTexture = 4 };
    enum Flags { kHideInInspector = 1, kPerRendererData = 2 };

    std::string name;
    std::string description;
    std::vector<std::string> attributes;
    int32_t kind = kColor;
    int32_t flags = 0;
    float defaultValue[4] = {0, 0, 0, 0};
    std::string textureMatrixName;
    std::string defaultTextureName;
    int32_t textureDimension = 5;
    int32_t texGenMode = 0;
};

struct ParserTextureStage
{
    int32_t textureName = -1;
    int32_t matrixName = -1;
    uint32_t colorCombiner = kDefaultColorCombiner;
    uint32_t alphaCombiner = kDefaultAlphaCombiner;
    ParserColor constantColor;
    uint8_t hasConstantColor = 0;
};

using ParserProgram = std::vector<std::unique_ptr<ParserSubProgram>>;

struct ParserBasePass
{
    enum Kind { kNormal = 0, kUsePass = 1, kGrabPass = 2 };
    int32_t kind;
    explicit ParserBasePass(int32_t k) : kind(k) {}
    virtual ~ParserBasePass() = default;
};

struct ParserPass : ParserBasePass
{
    // Program stage slots: 1 vertex "vp", 2 fragment "fp", 3 geometry "gp",
    // 4 hull "hp", 5 domain "dp"; 0 is never set.
    enum { kStageCount = 6 };
    ParserState state;
    std::vector<ParserTextureStage> stages;
    std::unique_ptr<ParserProgram> programs[kStageCount];

    ParserPass() : ParserBasePass(kNormal) {}
};

struct ParserUsePass : ParserBasePass
{
    std::string text;  // "shader name/pass name", as written
    ParserUsePass() : ParserBasePass(kUsePass) {}
};

struct ParserGrabPass : ParserBasePass
{
    std::string name;  // upper-cased
    std::string textureName;
    TagMap tags;
    ParserGrabPass() : ParserBasePass(kGrabPass) {}
};

struct ParserSubShader
{
    std::vector<std::unique_ptr<ParserBasePass>> passes;
    TagMap tags;
    int32_t lod = 0;
};

struct ParserShader
{
    std::vector<ParserProperty> properties;
    std::vector<std::unique_ptr<ParserSubShader>> subShaders;
    std::string name;
    std::string customEditorName;
    std::string fallbackName;
    std::vector<std::pair<std::string, std::string>> dependencies;
    uint8_t fallbackOff = 0;
};
} // namespace Shadewright
