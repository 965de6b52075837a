/*
 * Records fixed-function and transform state for later draws, and forwards raster, depth, stencil,
 * scissor and shader changes to shared functions along with the device's state record. Values live
 * in two stores: that record, and the built-in shader parameter values, which hold the view
 * matrix, the view-projection product and the light vectors. Projection and ambient light are kept
 * in both, so their setters write both. Matrix setters also raise dirty bits in the record for
 * whatever depends on the new matrix. AttachSharedStateGLES has to run before anything that uses
 * the record, because the pointer is dereferenced unchecked.
 */
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES20.h"
#include "Runtime/GraphicsDevice/GLES/TextureCombinersGLES.h"
#include "Runtime/GraphicsDevice/GLES/DrawPreparationGLES.h"
#include "Runtime/GraphicsDevice/GLES/RenderStateGLES.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/VertexLightRecord.h"

#include <algorithm>

namespace
{
// Taking the target as a reference to float[4] makes the compiler reject arrays of any other
// length.
void CopyColorGLES(float (&to)[4], const ColorRGBA& from)
{
    to[0] = from.r, to[1] = from.g, to[2] = from.b, to[3] = from.a;
}
} // namespace

void GfxDeviceGLES::AttachSharedStateGLES(DeviceStateGLES20& state)
{
    m_SharedState = &state;
    state.worldMatrix.SetIdentity();
    state.projectionMatrix.SetIdentity();
    state.worldViewMatrix.SetIdentity();
    // View, projection and their product start out consistent, so whichever of the two setters
    // runs first multiplies by a valid partner.
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, Matrix4x4f::Identity());
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, Matrix4x4f::Identity());
    m_BuiltinParamValues.SetMatrixParam(kShaderMatViewProj, Matrix4x4f::Identity());
}

void GfxDeviceGLES::SetShadersThreadable(const ChannelBindings*, GpuProgram* const programs[kShaderTypeCount],
                                         const GpuProgramParameters* const parameters[kShaderTypeCount],
                                         const uint8_t* const valueBuffers[kShaderTypeCount])
{
    const DeviceStateGLES20& state = *m_SharedState;
    // Shortcut for when there is nothing to unbind: null programs and a record with no program,
    // parameters or values left. If any of these remains, the full path below runs even for null
    // programs.
    if (!programs && !state.program && !state.programParameters && state.programValues.empty())
    {
        // Fixed function again, as before most draws.
        m_BuiltinParamIndices[kShaderVertex] = &m_DefaultBuiltinParamIndices;
        return;
    }
    // SetShadersGLES updates the record and returns the built-in parameter indices that the vertex
    // stage is to use.
    SetBuiltinParamIndices(kShaderVertex, SetShadersGLES(*m_SharedState, programs, parameters, valueBuffers));
}

GfxBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendDesc& desc)
{
    return CreateBlendStateGLES(*m_SharedState, desc);
}

GfxRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterDesc& desc)
{
    return CreateRasterStateGLES(*m_SharedState, desc);
}

void GfxDeviceGLES::SetRasterState(const GfxRasterState* raster)
{
    ApplyRasterStateGLES(*m_SharedState, raster);
}

void GfxDeviceGLES::SetDepthState(const GfxDepthState* depth)
{
    ApplyDepthStateGLES(*m_SharedState, depth);
}

void GfxDeviceGLES::SetStencilState(const GfxStencilState* stencil, int stencilRef)
{
    ApplyStencilStateGLES(*m_SharedState, stencil, stencilRef);
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    SetUserBackfaceGLES(*m_SharedState, enable);
}

void GfxDeviceGLES::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    SetNormalizationBackfaceGLES(*m_SharedState, mode, backface);
}

void GfxDeviceGLES::GetViewport(RectInt& out) const
{
    // Answered from the record, so no GL query is made.
    const int32_t* viewport = m_SharedState->viewport;
    out = RectInt{viewport[0], viewport[1], viewport[2], viewport[3]};
}

void GfxDeviceGLES::DisableScissor()
{
    DisableScissorGLES(*m_SharedState);
}

bool GfxDeviceGLES::IsScissorEnabled() const
{
    return m_SharedState->scissorEnabled == 1;
}

void GfxDeviceGLES::GetScissorRect(RectInt& out) const
{
    const int32_t* scissor = m_SharedState->scissor;
    out = RectInt{scissor[0], scissor[1], scissor[2], scissor[3]};
}

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_SharedState->worldMatrix = matrix;
    // View-projection does not depend on the world matrix, so its bit is left alone.
    m_SharedState->matrixDirty |= kWorldMatrixDirtyGLES20 | kMVPMatrixDirtyGLES20;
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    // Projection is the one matrix a new view leaves unchanged.
    m_SharedState->matrixDirty |= kAllMatricesDirtyGLES20 & ~kProjectionMatrixDirtyGLES20;
    values.SetMatrixParam(kShaderMatView, matrix);
    values.SetMatrixParam(kShaderMatViewProj, values.GetMatrixParam(kShaderMatProj) * matrix);
    // A new view discards the world matrix, so callers set the view first and the world after it.
    // With world W set and then view V, world-view is V, not V x W. The reset comes last because
    // the argument may be the reference GetWorldMatrix returned.
    m_SharedState->worldMatrix.SetIdentity();
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    m_SharedState->projectionMatrix = matrix;
    values.SetMatrixParam(kShaderMatProj, matrix);
    // A projection set after the view (screen-space passes) must not leave
    // the view product stale.
    values.SetMatrixParam(kShaderMatViewProj, matrix * values.GetMatrixParam(kShaderMatView));
    m_SharedState->matrixDirty |= kProjectionMatrixDirtyGLES20 | kViewProjMatrixDirtyGLES20 | kMVPMatrixDirtyGLES20;
}

void GfxDeviceGLES::GetWorldViewMatrix(Matrix4x4f& out) const
{
    // The view is passed in because the record does not hold it.
    out = UpdateWorldViewMatrixGLES20(*m_SharedState, m_BuiltinParamValues.GetMatrixParam(kShaderMatView));
}

// Refers to the record itself: the next SetWorldMatrix or SetViewMatrix changes what the caller
// sees, so copy it to keep it.
const Matrix4x4f& GfxDeviceGLES::GetWorldMatrix() const
{
    return m_SharedState->worldMatrix;
}

const Matrix4x4f& GfxDeviceGLES::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
}

const Matrix4x4f& GfxDeviceGLES::GetProjectionMatrix() const
{
    return m_SharedState->projectionMatrix;
}

const Matrix4x4f& GfxDeviceGLES::GetDeviceProjectionMatrix() const
{
    return GetProjectionMatrix();
}

void GfxDeviceGLES::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    m_SharedState->lighting = on;
    m_SharedState->specular = separateSpecular;
    m_SharedState->colorMaterial = uint8_t(colorMaterial);
}

void GfxDeviceGLES::SetMaterial(const ColorRGBA& ambient, const ColorRGBA& diffuse, const ColorRGBA& specular,
                                const ColorRGBA& emissive, float shininess)
{
    DeviceStateGLES20& state = *m_SharedState;
    CopyColorGLES(state.materialAmbient, ColorRGBA(ambient.r, ambient.g, ambient.b, 1.0f));
    CopyColorGLES(state.materialDiffuse, diffuse);
    CopyColorGLES(state.materialSpecular, ColorRGBA(specular.r, specular.g, specular.b, 1.0f));
    CopyColorGLES(state.materialEmissive, ColorRGBA(emissive.r, emissive.g, emissive.b, 1.0f));
    // Examples: 0.5 gives 64, 2 gives 128 and -1 gives 0.
    const float clamped = shininess > 1.0f ? 1.0f : shininess;
    state.shininess = clamped < 0.0f ? 0.0f : 128.0f * clamped;
}

void GfxDeviceGLES::SetColor(const ColorRGBA& color)
{
    CopyColorGLES(m_SharedState->currentColor, color);
    ImmediateColor(color.r, color.g, color.b, color.a);
}

bool GfxDeviceGLES::IsShaderActive(ShaderType) const
{
    // The stage argument is ignored: one bound program counts as active for every stage.
    return m_SharedState->program != nullptr;
}

void GfxDeviceGLES::DestroyGpuProgramParameters(GpuProgramParameters* parameters)
{
    delete parameters;
}

void GfxDeviceGLES::DisableLights(int startLight)
{
    DeviceStateGLES20& state = *m_SharedState;
    // With maxLights 8, a startLight of 10 gives 8 and -1 gives 0.
    const int count = std::max(std::min(startLight, int(g_GraphicsCaps.maxLights)), 0);
    state.enabledLightCount = count;
    // Starts at the clamped count, not at startLight: with maxLights 1 and startLight 3, slots 1
    // and 2 are blackened too. A count at or above kActiveLightsGLES20 clears nothing.
    for (int i = count; i < kActiveLightsGLES20; ++i)
    {
        // Adding i relies on the lights' position entries being consecutive in the enum, and
        // likewise the colour entries.
        m_BuiltinParamValues.SetVectorParam(BuiltinShaderVectorParam(kShaderVecLightPosition0 + i), Vector4f(0, 0, 1, 0));
        m_BuiltinParamValues.SetVectorParam(BuiltinShaderVectorParam(kShaderVecLightColor0 + i), Vector4f(0, 0, 0, 0));
    }
}

void GfxDeviceGLES::SetLight(int light, const VertexLightRecord& data)
{
    if (light < 0 || light >= kActiveLightsGLES20)
        return;
    // The enabled light count is not touched here; DisableLights sets it.
    m_SharedState->lightTypes[light] = data.type;
    SetupVertexLight(m_BuiltinParamValues, light, data);
}

void GfxDeviceGLES::SetAmbient(const ColorRGBA& ambient)
{
    CopyColorGLES(m_SharedState->ambientLight, ambient);
    m_BuiltinParamValues.SetVectorParam(kShaderVecLightModelAmbient, Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));
}

void GfxDeviceGLES::EnableFog(const GfxFogParams& fog)
{
    m_SharedState->fog = fog;
}

void GfxDeviceGLES::DisableFog()
{
    GfxFogParams& fog = m_SharedState->fog;
    // Fog that is already off is left untouched, density included. Otherwise only mode and density
    // change, and the other fog values stay.
    if (fog.mode != kFogDisabled)
    {
        fog.mode = kFogDisabled;
        fog.density = 0.0f;
    }
}

bool GfxDeviceGLES::IsPositionRequiredForTexGen(int unit) const
{
    const DeviceStateGLES20& state = *m_SharedState;
    // The range check comes before the shift, which is undefined for a negative count. With mask
    // 0b101 and two active units, unit 0 gives true, while unit 2 gives false despite its bit.
    return unit >= 0 && unit < state.activeUnitCount && !state.program && (state.texGenPositionMask >> unit) & 1;
}

bool GfxDeviceGLES::IsNormalRequiredForTexGen(int unit) const
{
    const DeviceStateGLES20& state = *m_SharedState;
    return unit >= 0 && unit < state.activeUnitCount && !state.program && (state.texGenNormalMask >> unit) & 1;
}

bool GfxDeviceGLES::IsPositionRequiredForAnyTexGen() const
{
    // Tests the whole mask, without the active-unit limit of the per-unit query.
    return !m_SharedState->program && m_SharedState->texGenPositionMask != 0;
}

bool GfxDeviceGLES::IsNormalRequiredForAnyTexGen() const
{
    return !m_SharedState->program && m_SharedState->texGenNormalMask != 0;
}

// Callers must handle null: three combiner stages against a stageCount of 2 are refused before the
// base class builds anything, while equal counts pass.
const GfxDrawStateBlock* GfxDeviceGLES::CreateDrawStateBlock(const GfxDrawStateDesc& desc)
{
    // The stages' bindings are read for every combiner stage.
    if (TextureCombinerStageCountGLES(desc.combiners) > desc.stageCount)
        return nullptr;
    return GfxThreadableDevice::CreateDrawStateBlock(desc);
}
