#pragma once
// DeviceStateGLES20: the OpenGL ES 2.0 device's record of what it last sent
// to GL. Every cache field holds the value GL has, or an "unknown" value
// (-1, -1.0, 0xFF, -1000.0) that forces the next call through;
// ResetGLStateCacheGLES20 returns them all to unknown. The shared GLES part
// (program in use, primitive type, fog) comes first so the shared code can
// act on it through the active device state.
//
// GL thread only. Included by the device's sources and tests (pulls in <map>).

#include "Runtime/GraphicsDevice/GLES/ConstantBuffersGLES.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GraphicsDevice/GLES/TextureUnitStateGLES.h"
#include "Runtime/GraphicsDevice/RenderStateCache.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Matrix4x4f_Multiply.h"

#include "Platform/Gles/GlesFunctions.h"

#include <cstdint>
#include <vector>

class GfxDevice;
class GpuProgram;
class GpuProgramParameters;
struct BuiltinMatrixParamIndex;

// The device's state objects: the description, then the GL values it
// translates to.
struct BlendStateGLES20 : GfxBlendState
{
};
struct DepthStateGLES20 : GfxDepthState
{
    uint32_t glFunc = 0;
};
struct StencilStateGLES20 : GfxStencilState
{
    uint32_t frontFunc = 0, frontFail = 0, frontDepthFail = 0, frontPass = 0;
    uint32_t backFunc = 0, backFail = 0, backDepthFail = 0, backPass = 0;
};
struct RasterStateGLES20 : GfxRasterState
{
};

enum : int
{
    kTextureUnitsGLES20 = 32,
    kLightsGLES20 = 8,
    // Lights the fixed-function programs of this device light with.
    kActiveLightsGLES20 = 4,
};

// Bits of DeviceStateGLES20::matrixDirty.
enum : uint32_t
{
    kWorldMatrixDirtyGLES20 = 1 << 0,
    kViewMatrixDirtyGLES20 = 1 << 1,
    kProjectionMatrixDirtyGLES20 = 1 << 2,
    // The world matrix or the view-projection product changed since
    // mvpMatrix was formed.
    kMVPMatrixDirtyGLES20 = 1 << 3,
    // The view or projection was set since viewProjMatrix was formed.
    kViewProjMatrixDirtyGLES20 = 1 << 4,
    kAllMatricesDirtyGLES20 = 31,
};

// What the last full draw preparation found, so that a prepared draw of the
// same list (only its world matrix moved) sends the per-draw matrices
// alone. valid is cleared before each full preparation a list makes and set
// by it.
struct PreparedProgramGLES
{
    const GpuProgramParameters* parameters = nullptr;
    const BuiltinMatrixParamIndex* matrices = nullptr;
    ConstantBuffersGLES* buffers = nullptr;
    uint32_t used = 0; // per-draw matrices the program reads
    // The location of the model-view-projection when it is the only
    // per-draw matrix and a plain 4 x 4 uniform (else -1): such draws send
    // it straight from the kept view-projection.
    int32_t plainMVPLocation = -1;
    // The same inside a uniform block: the index of its buffer in buffers
    // and the matrix's byte offset there (else -1).
    int32_t blockMVPBuffer = -1;
    int32_t blockMVPOffset = -1;
    // That buffer is a ring of the matrix alone (IsLoneMatrixRing).
    bool blockMVPLoneRing = false;
    bool valid = false;
};

struct DeviceStateGLES20 : DeviceStateGLES
{
    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f worldViewMatrix;
    // view-projection x world as last formed: one product a draw. The
    // view-projection is kept with the projection it was formed with (code
    // outside the setters may write the projection).
    Matrix4x4f mvpMatrix;
    Matrix4x4f viewProjMatrix;
    Matrix4x4f mvpProjection;
    uint32_t matrixDirty = kAllMatricesDirtyGLES20;
    // Stays empty (no uniform buffers on ES 2.0); handed to fixed-function
    // programs.
    ConstantBuffersGLES ownConstantBuffers;
    TextureUnitStateGLES textureUnits[kTextureUnitsGLES20];
    int32_t activeUnitCount = 0;
    GpuProgram* program = nullptr;               // null: fixed function
    const GpuProgramParameters* programParameters = nullptr;
    std::vector<uint8_t> programValues;          // the caller's values for the program
    int32_t lightTypes[kLightsGLES20];
    int32_t enabledLightCount = 0;
    float alphaReference = -1.0f;
    uint8_t colorMaterial = 0xFF;
    uint8_t lighting = 0;
    uint8_t specular = 0;
    uint8_t hasVertexColor = 1;
    uint8_t alphaFunction = 0xFF;
    uint32_t resolveFramebuffers[2] = {0, 0};
    int32_t blendEnabled = -1;
    int32_t blendFactors[4] = {-1, -1, -1, -1}; // src, dst, src alpha, dst alpha
    int32_t blendEquations[2] = {-1, -1};     // colour, alpha
    int32_t cullMode = -1;
    uint8_t backface = 0;
    uint8_t userBackface = 0;
    int32_t normalization = -1;
    int32_t scissorEnabled = -1;
    float materialDiffuse[4];
    float materialAmbient[4];
    float materialSpecular[4];
    float materialEmissive[4];
    float ambientLight[4] = {0, 0, 0, 0};
    float shininess = 0;
    float polygonOffset[2] = {-1000.0f, -1000.0f}; // factor, units
    int32_t colorMask = -1;                       // bit 3 red .. bit 0 alpha
    float currentColor[4];
    int32_t activeTextureUnit = -1;
    uint32_t texGenPositionMask = 0;
    uint32_t texGenNormalMask = 0;
    int32_t viewport[4] = {0, 0, 0, 0};
    int32_t scissor[4] = {0, 0, 0, 0};
    RenderStateCache<GfxBlendDesc, BlendStateGLES20> blendStates;
    RenderStateCache<GfxDepthDesc, DepthStateGLES20> depthStates;
    RenderStateCache<GfxStencilDesc, StencilStateGLES20> stencilStates;
    RenderStateCache<GfxRasterDesc, RasterStateGLES20> rasterStates;
    const BlendStateGLES20* currentBlend = nullptr;
    const DepthStateGLES20* currentDepth = nullptr;
    const StencilStateGLES20* currentStencil = nullptr;
    const RasterStateGLES20* currentRaster = nullptr;
    int32_t stencilReference = -1;
    PreparedProgramGLES prepared;
};

// The per-draw matrices of a draw after a full preparation in which only
// the world matrix (state.worldMatrix) moved: a lone model-view-projection
// (a plain uniform, or a block member whose buffer the full preparation
// found) formed and sent here, anything else through
// PrepareWorldMovedDrawGLES.
void PrepareWorldMovedDrawGLES(GfxDevice& device, DeviceStateGLES20& state);
[[gnu::always_inline]] inline void SendWorldMovedMatricesGLES20(GfxDevice& device, DeviceStateGLES20& state)
{
    const PreparedProgramGLES& prepared = state.prepared;
    const int32_t location = prepared.plainMVPLocation;
    if (location < 0 && prepared.blockMVPBuffer < 0)
    {
        PrepareWorldMovedDrawGLES(device, state);
        return;
    }
    // The view-projection was brought up to date by the full preparation;
    // the product is formed inline, with the bits of MultiplyMatrices4x4.
    // Only this matrix moved since the full preparation's Update.
    if (location < 0 && prepared.blockMVPLoneRing)
    {
        // Formed for the buffer alone: mvpMatrix stays marked stale.
        prepared.buffers->UploadLoneProduct(prepared.blockMVPBuffer, state.viewProjMatrix.GetPtr(),
                                            state.worldMatrix.GetPtr());
        return;
    }
    MultiplyColumns4x4(state.viewProjMatrix.GetPtr(), state.worldMatrix.GetPtr(), state.mvpMatrix.GetPtr());
    state.matrixDirty &= ~kMVPMatrixDirtyGLES20;
    if (location >= 0)
        Gl().glUniformMatrix4fv(location, 1, GL_FALSE, state.mvpMatrix.GetPtr());
    else
        prepared.buffers->UploadMatrix(prepared.blockMVPBuffer, prepared.blockMVPOffset, state.mvpMatrix.GetPtr());
}

// The world-view product (view * world), first brought up to date when the
// world or view matrix changed since it was last formed.
inline const Matrix4x4f& UpdateWorldViewMatrixGLES20(DeviceStateGLES20& state, const Matrix4x4f& view)
{
    if (state.matrixDirty & (kWorldMatrixDirtyGLES20 | kViewMatrixDirtyGLES20))
    {
        state.worldViewMatrix = view * state.worldMatrix;
        state.matrixDirty &= ~(kWorldMatrixDirtyGLES20 | kViewMatrixDirtyGLES20);
    }
    return state.worldViewMatrix;
}

// The units (bit i: unit i, 0..7 and below the caps' image units) whose
// texture generation reads the vertex input of mask (texGenPositionMask or
// texGenNormalMask); none while a program is set.
inline uint32_t TexGenUnitsGLES20(const DeviceStateGLES20& state, uint32_t mask, int maxTextureImageUnits)
{
    if (state.program || mask == 0)
        return 0;
    int units = state.activeUnitCount < 8 ? state.activeUnitCount : 8;
    units = units < maxTextureImageUnits ? units : maxTextureImageUnits;
    return units > 0 ? mask & ((1u << units) - 1u) : 0;
}

// Every cache unknown and the switches as after invalidation; the program
// and its values forgotten, viewport and scissor zero, the 32 texture units
// re-initialised, the winding applied and every vertex attribute array
// disabled.
void ResetGLStateCacheGLES20(DeviceStateGLES20& state);
// glFrontFace: GL_CW when the backface flag equals the user backface flag,
// else GL_CCW.
void ApplyFrontFaceGLES20(const DeviceStateGLES20& state);
