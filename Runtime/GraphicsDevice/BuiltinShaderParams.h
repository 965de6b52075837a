#pragma once
// Built-in shader parameters: the engine-provided uniforms that shaders read
// by name. Their names and numbering live with the property names
// (Runtime/Core/Shaders/BuiltinShaderParamNames.h); this header gives the
// positions symbolic names, the value block a device holds, and the index
// block a program keeps of the per-draw instance values it uses.

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/GraphicsDevice/GraphicsDeviceFwd.h"

#include <cstdint>

// Positions in the built-in vector list (FastPropertyName kind 01).
enum BuiltinShaderVectorParam : int32_t
{
    kShaderVecLightColor0 = 0,      // 8 lights: 0-7
    kShaderVecLightPosition0 = 8,   // 8-15
    kShaderVecSpotDirection0 = 16,  // 16-23
    kShaderVecLightAtten0 = 24,     // 24-31
    kShaderVecLightModelAmbient = 32,
    kShaderVecWorldSpaceLightPos0 = 33,
    kShaderVecMainLightColor = 34,  // "_LightColor0"
    kShaderVecWorldSpaceCameraPos = 35,
    kShaderVecProjectionParams = 36,
    kShaderVecScreenParams = 37,
    kShaderVecZBufferParams = 38,
    kShaderVecLightPositionRange = 39,
    kShaderVecAmbient = 40,
    kShaderVecLightmapFade = 41,
    kShaderVecShadowOffsets0 = 42,  // 42-45
    kShaderVecLightShadowData = 46,
    kShaderVecLightShadowBias = 47,
    kShaderVecLightSplitsNear = 48,
    kShaderVecLightSplitsFar = 49,
    kShaderVecShadowSplitSpheres0 = 50, // 50-53
    kShaderVecShadowSplitSqRadii = 54,
    kShaderVecShadowFadeCenterAndType = 55,
    kShaderVecSHAr = 56,            // SHAr, SHAg, SHAb, SHBr, SHBg, SHBb, SHC
    kShaderVecTime = 63,
    kShaderVecSinTime = 64,
    kShaderVecCosTime = 65,
    kShaderVecPiTime = 66,
    kShaderVecDeltaTime = 67,
    kShaderVec4LightPosX0 = 68,
    kShaderVec4LightPosY0 = 69,
    kShaderVec4LightPosZ0 = 70,
    kShaderVec4LightAtten0 = 71,
    kShaderVecLightmapST = 72,
    kShaderVecFogStart = 73,
    kShaderVecFogEnd = 74,
    kShaderVecFogDensity = 75,
    kShaderVecFogColor = 76,
    kShaderVecColorSpaceGrey = 77,
    kShaderVecNPOTScale = 78,
    kShaderVecCameraWorldClipPlanes0 = 79, // 79-84
    kShaderVecWhiteTexelSize = 85,  // texel sizes of built-in textures: 85-100
    kShaderVecFFColor = 101,
    kShaderVecFFTextureEnvColor0 = 102, // 102-109
    kShaderVecFFMatEmission = 110,
    kShaderVecFFMatAmbient = 111,
    kShaderVecFFMatDiffuse = 112,
    kShaderVecFFMatSpecular = 113,
    kShaderVecFFMatShininess = 114,
    kShaderVecFFAlphaTestRef = 115,
    kShaderVecFFFogColor = 116,
    kShaderVecFFFogParams = 117,
    kShaderVecCount = 118,
};

// Positions in the built-in matrix list (FastPropertyName kind 10).
enum BuiltinShaderMatrixParam : int32_t
{
    kShaderMatView = 0,
    kShaderMatProj = 1,
    kShaderMatViewProj = 2,
    kShaderMatWorldToCamera = 3,
    kShaderMatCameraToWorld = 4,
    kShaderMatWorld2Shadow = 5, // 5-8, one per cascade
    kShaderMatLightmapMatrix = 9,
    kShaderMatProjector = 10,
    kShaderMatProjectorDistance = 11,
    kShaderMatProjectorClip = 12,
    kShaderMatGUIClipTextureMatrix = 13,
    kShaderMatLightMatrix0 = 14,
    kShaderMatCount = 15,
};

// Positions in the built-in texture-environment list (FastPropertyName kind 11).
enum BuiltinShaderTexEnvParam : int32_t
{
    kShaderTexEnvWhite = 0,
    kShaderTexEnvBlack = 1,
    kShaderTexEnvRed = 2,
    kShaderTexEnvGray = 3,
    kShaderTexEnvGrey = 4,
    kShaderTexEnvGrayscaleRamp = 5,
    kShaderTexEnvGreyscaleRamp = 6,
    kShaderTexEnvBump = 7,
    kShaderTexEnvLightmap = 8,
    kShaderTexEnvKeltoLightmap = 9,
    kShaderTexEnvKeltoLightmapInd = 10,
    kShaderTexEnvKeltoLightmapThird = 11,
    kShaderTexEnvDitherMaskLOD = 12,
    kShaderTexEnvRandomRotation16 = 13,
    kShaderTexEnvCount = 14,
};

// Per-draw instance values, recognised by name when a program's parameters
// are added (no property id).
enum BuiltinShaderInstanceMatrixParam : int32_t
{
    kShaderInstanceMatMVP = 0,
    kShaderInstanceMatMV = 1,
    kShaderInstanceMatM = 2,
    kShaderInstanceMatInvM = 3,
    kShaderInstanceMatTransMV = 4,
    kShaderInstanceMatInvTransMV = 5,
    kShaderInstanceMatTexture0 = 6, // 6-13
    kShaderInstanceMatNormalMatrix = 14,
    kShaderInstanceMatCount = 15,
};

enum BuiltinShaderInstanceVectorParam : int32_t
{
    kShaderInstanceVecScale = 0, // "kelto_Scale"
    kShaderInstanceVecCount = 1,
};

// The values a device holds. Cameras, lights and back ends rewrite them every
// frame; property lookups read and may write them directly by position.
struct BuiltinShaderParamValues
{
    Vector4f vectors[kShaderVecCount];
    Matrix4x4f matrices[kShaderMatCount];
    // The material system's environment records, made through the device
    // services at device construction; null when no maker is installed.
    Shadewright::TexEnv* texEnvs[kShaderTexEnvCount];
    Vector4f instanceVectors[kShaderInstanceVecCount]; // the object scale

    // All vectors and matrices zero, then x of the eight light positions 1;
    // the object scale zero. The texture environments are left alone.
    void Reset();

    const Vector4f& GetVectorParam(BuiltinShaderVectorParam i) const { return vectors[i]; }
    void SetVectorParam(BuiltinShaderVectorParam i, const Vector4f& v) { vectors[i] = v; }
    const Matrix4x4f& GetMatrixParam(BuiltinShaderMatrixParam i) const { return matrices[i]; }
    void SetMatrixParam(BuiltinShaderMatrixParam i, const Matrix4x4f& m) { matrices[i] = m; }
    const Vector4f& GetInstanceVectorParam(BuiltinShaderInstanceVectorParam i) const { return instanceVectors[i]; }
    void SetInstanceVectorParam(BuiltinShaderInstanceVectorParam i, const Vector4f& v) { instanceVectors[i] = v; }
};

// Where a program reads one instance matrix: an empty entry has location -1,
// zero rows and columns and constant buffer -1 (also -1 for a parameter
// outside any constant buffer).
struct BuiltinMatrixParamIndex
{
    int32_t location = -1;
    uint16_t rows = 0;
    uint16_t columns = 0;
    int32_t constantBuffer = -1; // name id of the constant buffer

    bool IsValid() const { return location >= 0; }
};

struct BuiltinVectorParamIndex
{
    int32_t location = -1;
    uint16_t columns = 0;
    int32_t constantBuffer = -1;

    bool IsValid() const { return location >= 0; }
};

// One per program parameter list; every entry starts empty.
struct BuiltinShaderParamIndices
{
    BuiltinMatrixParamIndex matrices[kShaderInstanceMatCount];
    BuiltinVectorParamIndex vectors[kShaderInstanceVecCount];

    // True when any entry is in use.
    bool HasAny() const;
};

// When name is an instance matrix (vector), stores the entry at its position
// and returns true; otherwise changes nothing and returns false.
bool RegisterBuiltinInstanceMatrix(BuiltinShaderParamIndices& indices, const char* name, int location, int rows,
                                   int columns, int constantBuffer);
bool RegisterBuiltinInstanceVector(BuiltinShaderParamIndices& indices, const char* name, int location, int columns,
                                   int constantBuffer);

// Fills the four vectors of fixed-function light lightIndex (0-7) from light,
// in the view space of the stored "kelto_MatrixV": colour, position (w 0 for a
// directional light), spot direction and attenuation (cos of half the cone,
// 1 / (cos quarter - cos half), quadratic term, range squared).
void SetupVertexLight(BuiltinShaderParamValues& values, int lightIndex, const VertexLightRecord& light);

// Turns a projection made for GL conventions into the one a device uses:
// unchanged when glConventions; otherwise row 1 negated when flip, then depth
// mapped from -1..1 to 0..1 (row 2 := 0.5 row 2 + 0.5 row 3).
void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool glConventions, bool flip);
