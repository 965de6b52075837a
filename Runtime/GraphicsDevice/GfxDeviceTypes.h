#pragma once
// Small value types and codes shared by every graphics device and its callers.
// The codes are stored as 32-bit ints in records and command streams, and back
// ends translate them through tables indexed by the value, so they are plain
// enumerations with fixed values.

#include <cstdint>

// Process-wide texture handle (0 = none). Handed out by
// GfxDevice::CreateTextureID from a counter that starts above 10, never reused.
struct TextureID
{
    uint32_t m_ID = 0;

    TextureID() = default;
    constexpr explicit TextureID(uint32_t id) : m_ID(id) {}

    bool IsValid() const { return m_ID != 0; }
    bool operator==(const TextureID& o) const { return m_ID == o.m_ID; }
    bool operator!=(const TextureID& o) const { return m_ID != o.m_ID; }
    bool operator<(const TextureID& o) const { return m_ID < o.m_ID; }
};

// Renderer codes of GfxDevice::GetRenderer.
enum GfxRendererCode : int32_t
{
    kGfxRendererNone = 0,      // a recording client without a real device
    kGfxRendererNull = 4,      // no known API chosen; accepts every program type
    kGfxRendererGLES20 = 8,
    kGfxRendererGLES20Alt = 10, // a second OpenGL ES 2.0 code; programs accept it, no back end uses it
    kGfxRendererGLES30 = 11,
    kGfxRendererMetal = 16,
};

// Program stages; slot 0 is unused, so arrays "per stage" have six entries.
enum ShaderType : int32_t
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    kShaderTypeCount = 6,
};

// Topology of vertex buffers, immediate geometry and batches.
enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
    kPrimitiveTypeCount = 6,
};

enum TextureDimension : int32_t
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimAny = 5,
};

// Cube faces 0..5 (+X, -X, +Y, -Y, +Z, -Z); -1 when the target is not a cube.
enum CubemapFace : int32_t
{
    kCubeFaceUnknown = -1,
    kCubeFacePX = 0,
    kCubeFaceNX = 1,
    kCubeFacePY = 2,
    kCubeFaceNY = 3,
    kCubeFacePZ = 4,
    kCubeFaceNZ = 5,
};

// Bits of GfxDevice::Clear's flags.
enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearDepthStencil = kGfxClearDepth | kGfxClearStencil,
    kGfxClearAll = kGfxClearColor | kGfxClearDepth | kGfxClearStencil,
};

enum FogMode : int32_t
{
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3,
    kFogModeCount = 4,
};

// Normal handling of the world matrix's scale (SetNormalizationBackface).
enum NormalizationMode : int32_t
{
    kNormalizationDisabled = 0,
    kNormalizationNormalize = 1,
    kNormalizationScale = 2,
};

// Transform type bits of SetWorldMatrixAndType: bits 0-1 the normalization
// mode, bit 2 an odd negative scale (front faces flip).
enum TransformType : int32_t
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
    kOddNegativeScaleTransform = 4,
};

// Fixed-function colour-material mode of SetFFLighting.
enum ColorMaterialMode : int32_t
{
    kColorMatDisabled = 0,
    kColorMatEmission = 1,
    kColorMatAmbientAndDiffuse = 2,
    kColorMatTypeCount = 3,
};

// Fog description of EnableFog.
struct GfxFogParams
{
    int32_t mode = kFogDisabled;
    float color[4] = {0, 0, 0, 0};
    float start = 0;
    float end = 0;
    float density = 0;
};

// Base of every back end's texture-combiner object (the fixed-function
// texture stages of a pass); the device that made one also frees it.
struct TextureCombiners
{
};
using TextureCombinersHandle = TextureCombiners*;
