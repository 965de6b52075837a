// Fixed-function state of the Metal device: transforms, texture combiners
// and transforms, lights, material, fog, the fixed-function program caches
// and immediate geometry.

#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/HalfConversionTable.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Metal/ConstantBufferRingMetal.h"
#include "Runtime/GraphicsDevice/Metal/FixedFunctionMetal.h"
#include "Runtime/GraphicsDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GraphicsDevice/Metal/DynamicMetalVBO.h"
#include "Runtime/GraphicsDevice/Metal/DynamicRingMetal.h"
#include "Runtime/GraphicsDevice/Metal/MetalVBO.h"
#include "Runtime/GraphicsDevice/TextureBindingRecord.h"
#include "Runtime/GraphicsDevice/VertexLightRecord.h"
#include "Runtime/Objects/ConversionHelpers.h"
#include "Runtime/Shaders/TexEnv.h" // layers: reads the dimension of the environments its services hand over (inline, no link)
#include "Runtime/GraphicsDevice/TextureStage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The device's combiner object: a copy of the pass's stages and, 4 bits per
// unit, the texture dimension each stage had when the object was made
// (kNoDimensionOverrideMtl: none).
struct TextureCombinersMetal : TextureCombiners
{
    // A separate copy, so the caller's stage array may go away once CreateTextureCombiners
    // returns.
    std::vector<Shadewright::TextureStage> stages;
    // All bits set means each 4-bit slot reads 15, the no-override value. A stage whose
    // environment is not found at creation keeps that value and later takes the dimension of its
    // prepared record.
    uint32_t packedDimensions = 0xFFFFFFFFu;
};

// Has to equal what an untouched slot of packedDimensions reads as, which is four set bits. A real
// dimension must therefore stay below 15, or it would be taken for no override.
const uint32_t kNoDimensionOverrideMtl = 15;

// Shifts the unit's slot down to the low four bits and masks off the rest. With 0xFFFFF3FF, unit 2
// shifts by 8 and reads 3, while unit 0 reads 15. Units past the limit have no slot and answer no
// override.
uint32_t PackedDimensionMtl(const TextureCombinersMetal& combiners, int unit)
{
    return unit < kFixedFunctionUnitsMetal ? (combiners.packedDimensions >> (4 * unit)) & 15u
                                           : kNoDimensionOverrideMtl;
}

// Both factors are applied to the density on the CPU. EnableFog stores the two products in x and y
// of the fog parameters whichever mode is set, so a change of mode alone leaves them as they are.
const float kFogDensityExp2Mtl = 1.2011224f;
const float kFogDensityExpMtl = 1.442695f;
// EnableFog fills 24 of these 32 bytes: four floats, then four halves for the colour.
const size_t kFogRecordSize = 32;
// Room for 32768 / 32 = 1024 records before the offset wraps. The buffer behind m_FogBuffer must
// be at least this large, because EnableFog writes at the offset without asking for its length.
const size_t kFogBufferBytes = 32768;
// A batch of immediate vertices is drawn from this many on, at a primitive
// boundary.
const size_t kImmediateFlushVertices = 2044;

Vector4f ToVector4(const ColorRGBA& c)
{
    return Vector4f(c.r, c.g, c.b, c.a);
}
} // namespace

// --- Transforms.

void GfxDeviceMetal::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_World = matrix;
    // The product is only marked stale here, so several matrix changes between two reads cost one
    // multiplication in GetWorldViewMatrix.
    m_WorldViewDirty = true;
}

// Stores the view, refreshes the built-in matrices that depend on it and resets the world matrix.
// A caller that wants its own world matrix must therefore call SetWorldMatrix after this, not
// before.
void GfxDeviceMetal::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_View = matrix;
    m_WorldViewDirty = true;
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, matrix);
    // Uses the device projection stored at this moment. SetProjectionMatrix does not rebuild the
    // product, so the projection has to be set before the view for the two to agree.
    m_BuiltinParamValues.SetMatrixParam(kShaderMatViewProj, GetDeviceProjectionMatrix() * matrix);
    m_World.SetIdentity();
}

// Keeps two forms of the projection: m_Projection holds the matrix as given, while the built-in
// parameter holds the one adapted to the device's conventions and the optional vertical flip.
// Shaders and GetDeviceProjectionMatrix see the adapted form.
void GfxDeviceMetal::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    Matrix4x4f device = matrix;
    CalculateDeviceProjectionMatrix(device, m_GLConventions, m_FlipProjectionY);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, device);
}

const Matrix4x4f& GfxDeviceMetal::GetDeviceProjectionMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatProj);
}

// Recomputes the cached product only when a world or view change has marked it stale. The cache
// and its flag change inside this const method, so even a read writes to the device object.
void GfxDeviceMetal::GetWorldViewMatrix(Matrix4x4f& out) const
{
    if (m_WorldViewDirty)
    {
        MultiplyMatrices4x4(m_View, m_World, m_WorldView);
        m_WorldViewDirty = false;
    }
    out = m_WorldView;
}

// --- Lights and material.

void GfxDeviceMetal::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    m_FF.lighting = on;
    m_FF.separateSpecular = separateSpecular;
    m_FF.colorMaterial = colorMaterial;
}

// Stores the colours in the fixed-function state only. They reach the built-in shader values in
// SetupFixedFunctionMetal, and only while lighting is on. Of the four alphas just the diffuse one
// is kept; the others become 1.
void GfxDeviceMetal::SetMaterial(const ColorRGBA& ambient, const ColorRGBA& diffuse, const ColorRGBA& specular,
                                 const ColorRGBA& emissive, float shininess)
{
    const auto store = [](float out[4], const ColorRGBA& c, float alpha) {
        out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = alpha;
    };
    store(m_FF.ambient, ambient, 1.0f);
    store(m_FF.diffuse, diffuse, diffuse.a);
    store(m_FF.specular, specular, 1.0f);
    store(m_FF.emission, emissive, 1.0f);
    // Maps the 0 to 1 input to an exponent from 0 to 128. An input of 0.5 gives 64, 3 is first cut
    // to 1 and gives 128, and -0.2 gives 0.
    const float clamped = std::min(shininess, 1.0f);
    m_FF.shininess = clamped < 0.0f ? 0.0f : clamped * 128.0f;
}

void GfxDeviceMetal::SetColor(const ColorRGBA& color)
{
    m_BuiltinParamValues.SetVectorParam(kShaderVecFFColor, ToVector4(color));
}

// Sets how many lights are on as well as switching the rest off: lights below startLight stay as
// they are, and lightCount becomes startLight clamped to the supported range. With startLight 2
// and eight lights supported, lightCount is 2 and lights 2 to 7 are reset.
void GfxDeviceMetal::DisableLights(int startLight)
{
    const int maxLights = std::min<int>(g_GraphicsCaps.maxLights, kFixedFunctionLightsMetal);
    m_FF.lightCount = std::clamp(startLight, 0, maxLights);
    // The unused slots get a black colour and a fixed direction, so values from an earlier light
    // cannot linger in the built-in parameters.
    for (int i = m_FF.lightCount; i < maxLights; ++i)
    {
        m_BuiltinParamValues.SetVectorParam(BuiltinShaderVectorParam(kShaderVecLightColor0 + i), Vector4f(0, 0, 0, 0));
        m_BuiltinParamValues.SetVectorParam(BuiltinShaderVectorParam(kShaderVecLightPosition0 + i),
                                            Vector4f(0, 0, 1, 0));
    }
}

// Records the type for the program key and lets SetupVertexLight fill the built-in values. It does
// not raise lightCount, so a light set here counts only if DisableLights was given a larger start
// index.
void GfxDeviceMetal::SetLight(int light, const VertexLightRecord& data)
{
    // The same limit as in DisableLights; it also keeps the write to lightTypes inside the array.
    if (light < 0 || light >= std::min<int>(g_GraphicsCaps.maxLights, kFixedFunctionLightsMetal))
        return;
    m_FF.lightTypes[light] = data.type;
    SetupVertexLight(m_BuiltinParamValues, light, data);
}

void GfxDeviceMetal::SetAmbient(const ColorRGBA& ambient)
{
    m_BuiltinParamValues.SetVectorParam(kShaderVecLightModelAmbient, ToVector4(ambient));
}

// --- Fog.

void GfxDeviceMetal::EnableFog(const GfxFogParams& fog)
{
    m_FogMode = fog.mode;
    m_FogDensity = fog.density;
    m_BuiltinParamValues.SetVectorParam(kShaderVecFFFogColor,
                                        Vector4f(fog.color[0], fog.color[1], fog.color[2], fog.color[3]));
    // Linear fog becomes z * distance + w. With start 10 and end 110, z is -0.01 and w is 1.1,
    // which gives 1 at distance 10 and 0 at 110. When start and end nearly coincide both stay 0,
    // which avoids dividing by almost zero.
    float z = 0.0f, w = 0.0f;
    if (fog.mode == kFogLinear && std::fabs(fog.end - fog.start) > 1e-4f)
    {
        z = -1.0f / (fog.end - fog.start);
        w = fog.end / (fog.end - fog.start);
    }
    const float values[8] = {fog.density * kFogDensityExp2Mtl, fog.density * kFogDensityExpMtl, z, w,
                             fog.color[0], fog.color[1], fog.color[2], fog.color[3]};
    m_BuiltinParamValues.SetVectorParam(kShaderVecFFFogParams, Vector4f(values[0], values[1], values[2], values[3]));
    // Unchanged values keep using the current record. Without this test, repeated calls with the
    // same fog would run through the ring and reach older records sooner.
    if (std::memcmp(values, m_FogValues, sizeof(values)) == 0)
        return;
    std::memcpy(m_FogValues, values, sizeof(values));
    // Moves on before writing, so the record that earlier draws may still read stays intact until
    // the ring has gone all the way round.
    m_FogOffset += kFogRecordSize;
    if (m_FogOffset >= kFogBufferBytes)
        m_FogOffset = 0;
    uint8_t* record = static_cast<uint8_t*>(m_FogBuffer->Contents()) + m_FogOffset;
    std::memcpy(record, values, 16);
    // The colour follows the 16 bytes of parameters as four 16-bit halves, at offsets 16, 18, 20
    // and 22. Each is copied with memcpy, so no typed pointer into the raw buffer is needed.
    for (int i = 0; i < 4; ++i)
    {
        const uint16_t half = FloatToHalf(values[4 + i]);
        std::memcpy(record + 16 + 2 * i, &half, 2);
    }
}

// Leaves m_FogValues and the current record alone, so enabling the same fog again needs no new
// record.
void GfxDeviceMetal::DisableFog()
{
    m_FogMode = kFogDisabled;
    m_FogDensity = 0.0f;
}

// --- Texture combiners and transforms.

TextureCombinersHandle GfxDeviceMetal::CreateTextureCombiners(int count, const Shadewright::TextureStage* stages,
                                                              const Shadewright::PropertySheet* sheet, bool, bool)
{
    // Zero stages are allowed even with a null array and give an empty object. A negative count,
    // or a positive one without stages, gives a null handle.
    if (count < 0 || (count > 0 && !stages))
        return nullptr;
    TextureCombinersMetal* combiners = KELTO_NEW(TextureCombinersMetal, kMemGfxDevice)();
    combiners->stages.assign(stages, stages + count);
    const GfxDeviceServices& services = GetGfxDeviceServices();
    // Without a property sheet, or without the lookup service, the slots all stay at no override.
    if (sheet && services.getTexEnv)
        for (int i = 0; i < count && i < kFixedFunctionUnitsMetal; ++i)
        {
            int source = 0;
            const Shadewright::TexEnv* texEnv =
                services.getTexEnv(sheet, stages[i].textureName, kTexDimAny, source);
            if (!texEnv)
                continue;
            int dimension = texEnv->GetDimension();
            // As the per-draw record would carry it: no or any dimension is 2D.
            if (dimension == kTexDimNone || dimension == kTexDimAny)
                dimension = kTexDim2D;
            // Clears the unit's four bits before setting them, since they start as ones and an OR
            // alone would change nothing. Dimension 3 on unit 2 turns 0xFFFFFFFF into 0xFFFFF3FF.
            combiners->packedDimensions &= ~(15u << (4 * i));
            combiners->packedDimensions |= (uint32_t(dimension) & 15u) << (4 * i);
        }
    return combiners;
}

void GfxDeviceMetal::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
    if (!combiners)
        return;
    // The handle has to be cast back to the type it was created as, so that the stage vector is
    // destroyed with it.
    TextureCombinersMetal* object = static_cast<TextureCombinersMetal*>(combiners);
    KELTO_DELETE(object, kMemGfxDevice);
    combiners = nullptr;
}

// The direct path: it resolves each stage's texture and constant colour against the sheet, then
// hands plain arrays to SetTextureCombinersThreadable, which does the state changes. Stages beyond
// the fixed-function limit are ignored.
void GfxDeviceMetal::SetTextureCombiners(TextureCombinersHandle handle, const Shadewright::PropertySheet* sheet)
{
    const TextureCombinersMetal* combiners = static_cast<const TextureCombinersMetal*>(handle);
    if (!combiners)
        return;
    const int count = std::min<int>(int(combiners->stages.size()), kFixedFunctionUnitsMetal);
    TextureBindingRecord bindings[kFixedFunctionUnitsMetal];
    Vector4f colours[kFixedFunctionUnitsMetal];
    const GfxDeviceServices& services = GetGfxDeviceServices();
    for (int i = 0; i < count; ++i)
    {
        const Shadewright::TextureStage& stage = combiners->stages[size_t(i)];
        int source = 0;
        Shadewright::TexEnv* texEnv =
            services.getTexEnv ? services.getTexEnv(sheet, stage.textureName, kTexDimAny, source) : nullptr;
        // If there is no environment, or no service to prepare it, the binding keeps its
        // default-constructed content and the stage is still processed.
        if (texEnv && services.prepareTexEnvData)
            services.prepareTexEnvData(texEnv, stage.textureName, stage.matrixName, sheet, bindings[i]);
        colours[i] = ToVector4(Shadewright::ResolveThroughDevice(stage.constantColor, sheet));
    }
    SetTextureCombinersThreadable(handle, bindings, colours);
}

// Applies prepared bindings and colours to the texture slots and to m_FF. Both arrays must hold an
// entry for each stage up to the smaller of the texture-unit limits. A null handle changes
// nothing, so the earlier combiners stay in force.
void GfxDeviceMetal::SetTextureCombinersThreadable(TextureCombinersHandle handle, const TextureBindingRecord* textures,
                                                   const Vector4f* colours)
{
    const TextureCombinersMetal* combiners = static_cast<const TextureCombinersMetal*>(handle);
    if (!combiners)
        return;
    const int count = std::min({int(combiners->stages.size()), int(g_GraphicsCaps.maxTexUnits),
                                int(kFixedFunctionUnitsMetal)});
    m_FF.unitCount = count;
    for (int i = 0; i < count; ++i)
    {
        // The dimension kept at creation wins over the prepared record's, on
        // the direct path and on the render thread alike.
        TextureBindingRecord binding = textures[i];
        const uint32_t dimension = PackedDimensionMtl(*combiners, i);
        // Only the dimension bits of the local copy are replaced; the texgen mode and the other
        // flags stay as prepared, and the caller's array is untouched.
        if (dimension != kNoDimensionOverrideMtl)
            binding.flags = uint16_t((binding.flags & ~TextureBindingRecord::kDimensionMask) | dimension);
        SetTexture(kShaderFragment, i, i, binding.texture, binding.GetDimension(), binding.mipBias);
        SetTextureTransform(i, binding.GetDimension(), binding.GetTexGenMode(), binding.IsIdentityMatrix(),
                            binding.matrix);
        TextureUnitMetal& unit = m_FF.units[i];
        std::memcpy(unit.constantColor, &colours[i].x, sizeof(unit.constantColor));
        unit.colourCombiner = int32_t(combiners->stages[size_t(i)].colorCombiner);
        unit.alphaCombiner = int32_t(combiners->stages[size_t(i)].alphaCombiner);
        unit.dimension = uint8_t(binding.GetDimension());
    }
    // Drops the texgen bits of units no longer in use. With count 2, keep is binary 11, so a bit
    // left by an earlier third stage cannot make IsPositionRequiredForAnyTexGen answer true.
    const uint32_t keep = (1u << count) - 1u;
    m_FF.texGenPositionMask &= keep;
    m_FF.texGenNormalMask &= keep;
}

// Updates one unit's matrix and texgen state, together with its bits in the two masks. The
// per-unit flags and the masks must change together, because the single-unit queries read the
// former and the queries over all units the latter.
void GfxDeviceMetal::SetTextureTransform(int unit, TextureDimension dim, int texGenMode, bool identity,
                                         const float matrix[16])
{
    if (unit < 0 || unit >= kFixedFunctionUnitsMetal)
        return;
    TextureUnitMetal& u = m_FF.units[unit];
    u.texGenMode = uint8_t(texGenMode);
    // Modes 1, 4 and 5 derive coordinates from the normal, modes 2 and 3 from the position. Other
    // modes clear both flags.
    u.texGenNeedsNormal = texGenMode == 1 || texGenMode == 4 || texGenMode == 5;
    u.texGenNeedsPosition = texGenMode == 2 || texGenMode == 3;
    // A missing matrix is stored as identity, so its last row is 0, 0, 0, 1 and the unit cannot
    // count as projected.
    if (identity || !matrix)
    {
        const Matrix4x4f m = Matrix4x4f::Identity();
        std::memcpy(u.matrix, m.GetPtr(), sizeof(u.matrix));
    }
    else
        std::memcpy(u.matrix, matrix, sizeof(u.matrix));
    u.matrixIsIdentity = identity;
    // Column-major: the last row is elements 3, 7, 11, 15.
    u.projectedMatrix = dim == kTexDim2D && !identity &&
                        !(u.matrix[3] == 0.0f && u.matrix[7] == 0.0f && u.matrix[11] == 0.0f && u.matrix[15] == 1.0f);
    const uint32_t bit = 1u << unit;
    m_FF.texGenPositionMask = u.texGenNeedsPosition ? m_FF.texGenPositionMask | bit : m_FF.texGenPositionMask & ~bit;
    m_FF.texGenNormalMask = u.texGenNeedsNormal ? m_FF.texGenNormalMask | bit : m_FF.texGenNormalMask & ~bit;
}

// A caller's own vertex program replaces the generated one, so texgen then asks for nothing. Units
// at or past unitCount also answer false, even if they hold flags from an earlier setup.
bool GfxDeviceMetal::IsPositionRequiredForTexGen(int unit) const
{
    return unit >= 0 && unit < m_FF.unitCount && !m_CallerProgram[kShaderVertex] &&
           m_FF.units[unit].texGenNeedsPosition;
}

bool GfxDeviceMetal::IsNormalRequiredForTexGen(int unit) const
{
    return unit >= 0 && unit < m_FF.unitCount && !m_CallerProgram[kShaderVertex] && m_FF.units[unit].texGenNeedsNormal;
}

bool GfxDeviceMetal::IsPositionRequiredForAnyTexGen() const
{
    return m_FF.texGenPositionMask != 0 && !m_CallerProgram[kShaderVertex];
}

bool GfxDeviceMetal::IsNormalRequiredForAnyTexGen() const
{
    return m_FF.texGenNormalMask != 0 && !m_CallerProgram[kShaderVertex];
}

// --- Fixed-function programs.

void GfxDeviceMetal::SetupFixedFunctionMetal(const ChannelBindings& bindings)
{
    // Lets the key tell whether the normal channel feeds one of the vertex inputs, whichever
    // target it is bound to.
    bool hasNormal = false;
    for (int target = kVertexCompVertex; target <= 12; ++target)
        hasNormal = hasNormal || bindings.GetSourceChannel(target) == kShaderChannelNormal;
    FixedFunctionStateMetal key;
    BuildFixedFunctionStateMetal(m_FF, m_FogMode, m_CurrentBlend ? m_CurrentBlend->description.alphaTest : kFuncDisabled,
                                 hasNormal, key);
    auto vertex = m_FFVertexPrograms.find(key);
    auto fragment = m_FFFragmentPrograms.find(key);
    const bool vertexMissing = vertex == m_FFVertexPrograms.end();
    const bool fragmentMissing = fragment == m_FFFragmentPrograms.end();
    // When both are missing, one generated source is compiled once and both entry points are taken
    // from that library. The two branches below compile a single stage from its own source.
    if (vertexMissing && fragmentMissing)
    {
        auto library = Mtl::Strong<Mtl::Library>::Adopt(CompileMetalLibrary(GenerateFixedFunctionProgramMetal(key).c_str()));
        vertex = m_FFVertexPrograms
                     .emplace(key, GpuProgramMetal::CreateFromLibrary(kShaderVertex, library.get(), "ffpMtlVProgMain"))
                     .first;
        fragment = m_FFFragmentPrograms
                       .emplace(key, GpuProgramMetal::CreateFromLibrary(kShaderFragment, library.get(),
                                                                        "ffpMtlFShaderMain"))
                       .first;
    }
    else if (vertexMissing)
        vertex = m_FFVertexPrograms
                     .emplace(key, GpuProgramMetal::CreateFromSource(
                                       kShaderVertex, GenerateFixedFunctionVertexMetal(key).c_str(), "ffpMtlVProgMain"))
                     .first;
    else if (fragmentMissing)
        fragment = m_FFFragmentPrograms
                       .emplace(key, GpuProgramMetal::CreateFromSource(kShaderFragment,
                                                                       GenerateFixedFunctionFragmentMetal(key).c_str(),
                                                                       "ffpMtlFShaderMain"))
                       .first;
    // The caches own the programs; the device holds plain pointers. An entry must not be erased
    // while its program is current.
    m_CurrentProgram[kShaderVertex] = vertex->second.get();
    m_CurrentProgram[kShaderFragment] = fragment->second.get();
    const GpuProgramParameters& vertexParams = GetFixedFunctionVertexParamsMetal();
    const GpuProgramParameters& fragmentParams = GetFixedFunctionFragmentParamsMetal();
    m_Parameters[kShaderVertex] = &vertexParams;
    m_Parameters[kShaderFragment] = &fragmentParams;
    ConstantBufferRingMetal& ring = *m_ConstantRing;
    // Both stages reserve their sizes before the layout is finished, and the built-in values are
    // applied only after that. Keep this order when adding a stage or a buffer.
    ring.BeginBlock();
    ring.Reserve(kShaderVertex, vertexParams.GetConstantBuffers()[0].size);
    ring.Reserve(kShaderFragment, fragmentParams.GetConstantBuffers()[0].size);
    ring.FinishLayout();

    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    // The unit constants and the material live in m_FF until now, so they have to be copied into
    // the built-in values before ApplyBuiltinValues reads them below.
    for (int i = 0; i < m_FF.unitCount && i < kFixedFunctionUnitsMetal; ++i)
    {
        const float* c = m_FF.units[i].constantColor;
        values.SetVectorParam(BuiltinShaderVectorParam(kShaderVecFFTextureEnvColor0 + i), Vector4f(c[0], c[1], c[2], c[3]));
    }
    // With lighting off the material values are left as they were.
    if (m_FF.lighting)
    {
        const auto set = [&](BuiltinShaderVectorParam p, const float* c) {
            values.SetVectorParam(p, Vector4f(c[0], c[1], c[2], c[3]));
        };
        set(kShaderVecFFMatEmission, m_FF.emission);
        set(kShaderVecFFMatAmbient, m_FF.ambient);
        set(kShaderVecFFMatDiffuse, m_FF.diffuse);
        set(kShaderVecFFMatSpecular, m_FF.specular);
        const float s = m_FF.shininess;
        values.SetVectorParam(kShaderVecFFMatShininess, Vector4f(s, s, s, s));
    }
    // A cache entry may hold a null program, so each stage is tested before its values are
    // applied.
    if (m_CurrentProgram[kShaderVertex])
        m_CurrentProgram[kShaderVertex]->ApplyBuiltinValues(vertexParams, values);
    if (m_CurrentProgram[kShaderFragment])
        m_CurrentProgram[kShaderFragment]->ApplyBuiltinValues(fragmentParams, values);
}

// --- Immediate geometry.

void GfxDeviceMetal::ImmediateVertex(float x, float y, float z)
{
    const size_t count = m_ImmediateVertices.size();
    // Splits a long batch only between whole primitives. Triangles need a multiple of 3 and flush
    // at 2046 vertices; other topologies need a multiple of 4 and flush at 2044.
    if (count >= kImmediateFlushVertices && count % (m_ImmediateTopology == kPrimitiveTriangles ? 3 : 4) == 0)
    {
        // ImmediateBegin clears the flag, yet the caller is still inside one batch, so the flag is
        // carried across the split.
        const bool colorGiven = m_ImmediateColorGiven;
        ImmediateEnd();
        ImmediateBegin(GfxPrimitiveType(m_ImmediateTopology));
        m_ImmediateColorGiven = colorGiven;
    }
    m_ImmediateCurrent.position[0] = x, m_ImmediateCurrent.position[1] = y, m_ImmediateCurrent.position[2] = z;
    m_ImmediateVertices.push_back(m_ImmediateCurrent);
}

void GfxDeviceMetal::ImmediateNormal(float x, float y, float z)
{
    m_ImmediateCurrent.normal[0] = x, m_ImmediateCurrent.normal[1] = y, m_ImmediateCurrent.normal[2] = z;
}

void GfxDeviceMetal::ImmediateColor(float r, float g, float b, float a)
{
    // ConvertColorToColor32 writes to members named r, g, b and a, while the vertex stores an
    // array; this local struct bridges the two.
    struct
    {
        uint8_t r, g, b, a;
    } bytes;
    ConvertColorToColor32(ColorRGBA(r, g, b, a), bytes);
    m_ImmediateCurrent.color[0] = bytes.r, m_ImmediateCurrent.color[1] = bytes.g;
    m_ImmediateCurrent.color[2] = bytes.b, m_ImmediateCurrent.color[3] = bytes.a;
    m_ImmediateColorGiven = true;
}

void GfxDeviceMetal::ImmediateTexCoordAll(float x, float y, float z)
{
    for (float* t : m_ImmediateCurrent.texCoords)
        t[0] = x, t[1] = y, t[2] = z;
}

void GfxDeviceMetal::ImmediateTexCoord(int unit, float x, float y, float z)
{
    // Outside 0 to 3 the call logs an error and leaves the vertex unchanged, since the index would
    // run past the four coordinate sets.
    if (unit < 0 || unit >= 4)
    {
        ErrorString(FormatString("Invalid unit for GL texcoord (got %i but only 0..%i valid)", unit, 3));
        return;
    }
    float* t = m_ImmediateCurrent.texCoords[unit];
    t[0] = x, t[1] = y, t[2] = z;
}

// Drops vertices left from an unfinished batch. The current normal, colour and coordinates are not
// reset, so they reach into the new batch.
void GfxDeviceMetal::ImmediateBegin(GfxPrimitiveType type)
{
    m_ImmediateTopology = type;
    m_ImmediateVertices.clear();
    m_ImmediateColorGiven = false;
}

// Draws the collected vertices and empties the list. The topology is kept, which lets
// ImmediateVertex reopen the same kind of batch after a split. An empty batch returns before
// touching the bindings.
void GfxDeviceMetal::ImmediateEnd()
{
    if (m_ImmediateVertices.empty())
        return;
    int unitCount = 0;
    ChannelBindings bindings = m_Bindings;
    // Without a caller's vertex program the device's own bindings are reset to the position
    // channel alone, and that change outlasts the draw. With one, the bindings are used as they
    // stand and the unit count passed on is 0.
    if (!m_CallerProgram[kShaderVertex])
    {
        unitCount = m_FF.unitCount;
        m_Bindings.Reset();
        m_Bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
        bindings = m_Bindings;
    }
    static_cast<DynamicMetalVBO*>(GetDynamicVBO())
        ->DrawImmediate(m_ImmediateTopology, unitCount, bindings, uint32_t(m_ImmediateVertices.size()),
                        m_ImmediateVertices.data());
    m_ImmediateVertices.clear();
}
