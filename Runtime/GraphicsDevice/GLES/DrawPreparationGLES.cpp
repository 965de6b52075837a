// Draw preparation of both GLES devices: before every draw the program (a
// user GLSL program, or the generated fixed-function program of the current
// state) is made current and every built-in value it reads is brought up to
// date: material, fog, alpha reference, the per-draw matrices, the texture
// matrices and the renderer's property block; on the 3.0 device the uniform
// buffers holding block members are uploaded and bound last.

#include "Runtime/GraphicsDevice/GLES/DrawPreparationGLES.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/GLES/ConstantBuffersGLES.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES20.h"
#include "Runtime/GraphicsDevice/GLES/FixedFunctionCachesGLES20.h"
#include "Runtime/GraphicsDevice/GLES/FixedFunctionProgramGLES.h"
#include "Runtime/GraphicsDevice/GLES/FixedFunctionStateGLES.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GLES/UniformValueCache.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/PropertyBlockEntry.h"
#include "Runtime/GraphicsDevice/SubProgram.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// exp2 and exp fog read density pre-scaled by 1/ln(2) (·sqrt) and 1/ln(2).
constexpr float kExp2FogDensityScale = 1.2011224f;
// Both factors turn a base-2 power into a base-e one: 2^(-1.442695 * d * z) equals e^(-d * z). In
// the squared form the factor is squared as well, hence the root: 1.2011224 * 1.2011224 is about
// 1.442695.
constexpr float kExpFogDensityScale = 1.442695f;

Vector4f ToVector(const float (&values)[4])
{
    return Vector4f(values[0], values[1], values[2], values[3]);
}

// The upper 3x3 part multiplied by scale when the normalization mode undoes
// a uniform scale, else the matrix itself.
Matrix4x4f ScaledForNormalsGLES20(const Matrix4x4f& m, int normalization, float scale)
{
    if (normalization != kNormalizationNormalize)
        return m;
    // Works on a copy and touches only the nine upper-left elements, so the translation stays.
    // With scale 0.5, an axis (0, 2, 0) becomes (0, 1, 0).
    Matrix4x4f scaled = m;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            scaled.Get(row, column) *= scale;
    return scaled;
}

// Sends a per-draw matrix: outside a uniform block with glUniformMatrix*,
// inside one into the device's uniform buffer of that block (nothing when
// the device has none). A 3 x 3 matrix goes as three columns, each padded to
// four floats as the block layout wants.
void SendMatrixGLES(const BuiltinMatrixParamIndex& index, const Matrix4x4f& m, const GpuProgramParameters& parameters,
                    ConstantBuffersGLES* buffers)
{
    // A negative location means the program does not read this matrix.
    if (index.location < 0)
        return;
    const bool upperLeft = index.rows == 3 && index.columns == 3;
    // -1 marks a plain uniform. Otherwise constantBuffer is the block's name and location is a
    // byte offset inside the block, not a GL uniform location.
    if (index.constantBuffer == -1)
    {
        if (!upperLeft)
        {
            Gl().glUniformMatrix4fv(index.location, 1, GL_FALSE, m.GetPtr());
            return;
        }
        // GL takes nine packed floats, while m keeps four per column, so the fourth row is left
        // out: normal[3] is row 0 of column 1, which is float 4 of m.
        float normal[9];
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                normal[column * 3 + row] = m.Get(row, column);
        Gl().glUniformMatrix3fv(index.location, 1, GL_FALSE, normal);
        return;
    }
    if (!buffers)
        return;
    for (const GpuProgramParameters::ConstantBuffer& block : parameters.GetConstantBuffers())
    {
        // When no block of the list has the name, the loop ends and nothing is sent.
        if (block.nameID != index.constantBuffer)
            continue;
        int buffer = buffers->FindAndBind(block.nameID, block.bindIndex, block.size);
        if (buffer < 0)
        {
            // A block announced to no device (the program was linked while
            // another device, or none, was the global one) gets its buffer
            // here rather than losing the matrix.
            buffers->Create(block.nameID, block.size);
            buffer = buffers->FindAndBind(block.nameID, block.bindIndex, block.size);
        }
        if (buffer < 0)
            return;
        // At offset 32, the three columns of a 3 x 3 matrix go to bytes 32, 48 and 64, 12 bytes
        // each; the padding float after each column is not written. Other shapes go as 64 bytes in
        // one piece.
        if (!upperLeft)
            buffers->SetData(buffer, index.location, m.GetPtr(), 16 * int(sizeof(float)));
        else
            for (int column = 0; column < 3; ++column)
                buffers->SetData(buffer, index.location + 16 * column, m.GetPtr() + 4 * column,
                                 3 * int(sizeof(float)));
        return;
    }
}

// Whether two matrices hold the same bits, inline: a library call costs
// more than the test.
bool SameBitsGLES(const Matrix4x4f& a, const Matrix4x4f& b)
{
#if defined(__SSE2__)
    // Takes the index of the first of four floats, so 0, 4, 8 and 12 cover the matrix. The
    // exclusive or is zero exactly where the bits agree.
    const auto row = [&](int i) {
        return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a.GetPtr() + i)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.GetPtr() + i)));
    };
    const __m128i diff = _mm_or_si128(_mm_or_si128(row(0), row(4)), _mm_or_si128(row(8), row(12)));
    // Each 32-bit lane that is zero in all four rows sets four mask bits, so 0xFFFF means that all
    // sixteen floats agree.
    return _mm_movemask_epi8(_mm_cmpeq_epi32(diff, _mm_setzero_si128())) == 0xFFFF;
#else
    uint32_t diff = 0;
    for (int i = 0; i < 16; ++i)
    {
        // Integer bits are compared, not float values: 0.0 and -0.0 count as different, and an
        // unchanged NaN counts as equal, so it does not force a new product on each draw.
        uint32_t x, y;
        std::memcpy(&x, a.GetPtr() + i, sizeof(x));
        std::memcpy(&y, b.GetPtr() + i, sizeof(y));
        diff |= x ^ y;
    }
    return diff == 0;
#endif
}

// view-projection x world: the view-projection formed again only when the
// view or projection was set or the projection changed outside the setters,
// the product only when the world or the view-projection changed.
const Matrix4x4f& MVPMatrixGLES(DeviceStateGLES20& state, const BuiltinShaderParamValues& values)
{
    // The projection is compared by its bits because it can change without a dirty bit. The view
    // is not compared, so whoever changes it must set kViewProjMatrixDirtyGLES20.
    const Matrix4x4f& projection = values.matrices[kShaderMatProj];
    if ((state.matrixDirty & kViewProjMatrixDirtyGLES20) || !SameBitsGLES(state.mvpProjection, projection))
    {
        MultiplyMatrices4x4(projection, values.matrices[kShaderMatView], state.viewProjMatrix);
        state.mvpProjection = projection;
        // A new view-projection makes the kept product stale even when the world matrix stood
        // still, so the second bit is set as the first is cleared.
        state.matrixDirty = (state.matrixDirty & ~kViewProjMatrixDirtyGLES20) | kMVPMatrixDirtyGLES20;
    }
    if (state.matrixDirty & kMVPMatrixDirtyGLES20)
    {
        // Reads state.worldMatrix, so code that moves the world has to set kMVPMatrixDirtyGLES20
        // or the old product is sent again.
        MultiplyMatrices4x4(state.viewProjMatrix, state.worldMatrix, state.mvpMatrix);
        state.matrixDirty &= ~kMVPMatrixDirtyGLES20;
    }
    return state.mvpMatrix;
}

// Texture matrix of unit i of the fixed-function pipeline.
Matrix4x4f TextureMatrixGLES20(const TextureUnitStateGLES& unit, const Matrix4x4f& worldView, const Matrix4x4f& world)
{
    const Matrix4x4f unitMatrix(unit.textureMatrix);
    switch (unit.texGenMode)
    {
    case 0:
    case 1:
    case 2:
        // These modes do not depend on the object's placement, so the unit's own matrix is enough.
        return unit.matrixIsIdentity ? Matrix4x4f::Identity() : unitMatrix;
    case 3:
        // The world-view matrix acts on the coordinate first, then the unit's matrix.
        return unitMatrix * worldView;
    case 4:
    case 5:
    {
        // Reflection and normal vectors come in view space: undo the
        // object's uniform scale and drop the translation.
        Matrix4x4f m = worldView;
        // Only the world's first axis is measured and it stands for all three: (0, 3, 0) has
        // length 3 and gives a factor of 1/3. A zero axis gives factor 0 instead of a division by
        // zero. A scale in the view matrix is not undone.
        const float length = Magnitude(world.GetAxis(0));
        const float inverse = length != 0.0f ? 1.0f / length : 0.0f;
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 4; ++row)
                m.Get(row, column) *= inverse;
        m.SetPosition(Vector3f(0, 0, 0));
        return m;
    }
    default:
        // The draw still goes on, with an identity matrix for this unit.
        ErrorString(FormatString("Unknown TexGen mode %d", unit.texGenMode));
        return Matrix4x4f::Identity();
    }
}

// The per-draw matrices other than the model-view-projection that used
// names (bit i: matrix i of matrices).
void SendOtherMatricesGLES(DeviceStateGLES20& state, const BuiltinShaderParamValues& values, uint32_t used,
                           const BuiltinMatrixParamIndex* matrices, const GpuProgramParameters& parameters,
                           ConstantBuffersGLES* buffers)
{
    // The world-view product only for programs that read it (or a texture
    // matrix made from it).
    constexpr uint32_t kReadsWorldView = (1u << kShaderInstanceMatMV) | (1u << kShaderInstanceMatTransMV) |
                                         (1u << kShaderInstanceMatInvTransMV) |
                                         (1u << kShaderInstanceMatNormalMatrix) |
                                         (0xFFu << kShaderInstanceMatTexture0);
    // When this is skipped, worldViewMatrix may be stale and its dirty bits stay set for a later
    // draw; none of the sends that remain for such a program read it.
    if (used & kReadsWorldView)
        UpdateWorldViewMatrixGLES20(state, values.GetMatrixParam(kShaderMatView));
    const float scale = values.GetInstanceVectorParam(kShaderInstanceVecScale).w;
    const Matrix4x4f& worldView = state.worldViewMatrix;
    const Matrix4x4f& world = state.worldMatrix;
    const auto send = [&](int entry, const Matrix4x4f& m) { SendMatrixGLES(matrices[entry], m, parameters, buffers); };
    if (used & (1u << kShaderInstanceMatMV))
        send(kShaderInstanceMatMV, worldView);
    if (used & (1u << kShaderInstanceMatTransMV))
    {
        Matrix4x4f transposed;
        TransposeMatrix4x4(worldView, transposed);
        send(kShaderInstanceMatTransMV, transposed);
    }
    if (used & (1u << kShaderInstanceMatInvTransMV))
    {
        Matrix4x4f inverse, transposed;
        // The rescaling comes before the inversion: with an object scale of 2 and a factor of 0.5
        // the scale is already gone, so the inverse transpose does not change the length of
        // normals.
        InvertMatrix4x4Affine(ScaledForNormalsGLES20(worldView, state.normalization, scale), inverse);
        TransposeMatrix4x4(inverse, transposed);
        send(kShaderInstanceMatInvTransMV, transposed);
    }
    if (used & (1u << kShaderInstanceMatM))
        send(kShaderInstanceMatM, world);
    if (used & (1u << kShaderInstanceMatInvM))
    {
        Matrix4x4f inverse;
        // In the normalize mode this is the inverse of the rescaled world matrix, not of the
        // matrix sent as kShaderInstanceMatM.
        InvertMatrix4x4Affine(ScaledForNormalsGLES20(world, state.normalization, scale), inverse);
        send(kShaderInstanceMatInvM, inverse);
    }
    // No inversion is needed here: under a uniform scale the upper 3 x 3 part already turns
    // normals the right way, and the factor corrects their length.
    if (used & (1u << kShaderInstanceMatNormalMatrix))
        send(kShaderInstanceMatNormalMatrix, ScaledForNormalsGLES20(worldView, state.normalization, scale));
    // Visits just the set bits, lowest first: for 101 in binary, i is 0, then textures & (textures
    // - 1) leaves 100 and i is 2. With eight bits i stays below 8, inside textureUnits.
    for (uint32_t textures = (used >> kShaderInstanceMatTexture0) & 0xFFu; textures != 0; textures &= textures - 1)
    {
        const int i = __builtin_ctz(textures);
        // A unit past the active count gets identity, since a uniform would otherwise keep the
        // matrix of an earlier draw.
        send(kShaderInstanceMatTexture0 + i, i < state.activeUnitCount
                                                 ? TextureMatrixGLES20(state.textureUnits[i], worldView, world)
                                                 : Matrix4x4f::Identity());
    }
}
// The per-draw matrices the prepared program reads.
inline void SendPerDrawMatricesGLES(DeviceStateGLES20& state, const BuiltinShaderParamValues& values,
                                    const PreparedProgramGLES& prepared)
{
    const uint32_t used = prepared.used;
    const BuiltinMatrixParamIndex* matrices = prepared.matrices;
    if (used & (1u << kShaderInstanceMatMVP))
    {
        // Every draw sends it: a plain uniform goes straight to GL.
        const BuiltinMatrixParamIndex& mvp = matrices[kShaderInstanceMatMVP];
        // Block members and 3 x 3 matrices need the layouts that SendMatrixGLES knows; a plain 4 x
        // 4 uniform skips that function's tests.
        if (mvp.constantBuffer == -1 && !(mvp.rows == 3 && mvp.columns == 3))
            Gl().glUniformMatrix4fv(mvp.location, 1, GL_FALSE, MVPMatrixGLES(state, values).GetPtr());
        else
            SendMatrixGLES(mvp, MVPMatrixGLES(state, values), *prepared.parameters, prepared.buffers);
    }
    if (used & ~(1u << kShaderInstanceMatMVP))
        SendOtherMatricesGLES(state, values, used, matrices, *prepared.parameters, prepared.buffers);
}
// The buffer index of a model-view-projection that is the program's only
// per-draw matrix and a 4 x 4 member of a uniform block; -1 otherwise.
int LoneBlockMVPBufferGLES(const PreparedProgramGLES& prepared, const BuiltinMatrixParamIndex& mvp)
{
    // used must equal the one bit exactly: a second per-draw matrix would be left out by the short
    // path this index opens.
    if (!prepared.buffers || prepared.used != (1u << kShaderInstanceMatMVP) || mvp.constantBuffer == -1 ||
        mvp.location < 0 || (mvp.rows == 3 && mvp.columns == 3))
        return -1;
    for (const GpuProgramParameters::ConstantBuffer& block : prepared.parameters->GetConstantBuffers())
    {
        if (block.nameID == mvp.constantBuffer)
            return prepared.buffers->FindAndBind(block.nameID, block.bindIndex, block.size);
    }
    return -1;
}
} // namespace

void PrepareWorldMovedDrawGLES(GfxDevice& device, DeviceStateGLES20& state)
{
    // Relies on state.prepared as the last full PrepareDrawGLES filled it, so the parameters and
    // matrices it points to must still exist. Material, fog and the property block are not sent
    // again.
    SendPerDrawMatricesGLES(state, device.GetBuiltinParamValues(), state.prepared);
    // Comes after the matrices were written, so that the upload includes them.
    if (state.prepared.buffers)
        state.prepared.buffers->Update();
}

uint32_t UsedInstanceMatricesGLES(const BuiltinShaderParamIndices& indices)
{
    static_assert(kShaderInstanceMatCount <= 32, "one bit per matrix");
    // Bit i is set when matrix i has a location: with only matrices 0 and 3 present the result is
    // 1001 in binary, 9. The senders use the same numbering.
    uint32_t used = 0;
    for (int i = 0; i < kShaderInstanceMatCount; ++i)
        if (indices.matrices[i].location >= 0)
            used |= 1u << i;
    return used;
}

// Each entry names a parameter and an offset into one shared float array. Entries that match no
// parameter or reach outside the array are skipped one by one, and the rest still apply.
void ApplyPropertyBlockGLES20(GfxDevice& device, UniformValueCache* cache, const GpuProgramParameters* parameters)
{
    size_t entryCount = 0, valueCount = 0;
    const PropertyBlockEntry* entries = device.GetPendingPropertyEntries(entryCount);
    if (entryCount == 0)
    {
        // Values can be pending without entries; in that case the function goes on to the clear at
        // its end instead of returning.
        device.GetPendingPropertyValues(valueCount);
        if (valueCount == 0)
            return; // nothing pending: already empty
    }
    const float* values = device.GetPendingPropertyValues(valueCount);
    if (parameters && cache)
    {
        for (size_t i = 0; i < entryCount; ++i)
        {
            const PropertyBlockEntry& entry = entries[i];
            // The sign is tested before the cast, as a negative offset would turn into a huge
            // size_t. This guarantees one readable float, which is all a texture entry needs.
            if (entry.offset < 0 || size_t(entry.offset) >= valueCount)
                continue;
            const float* value = values + entry.offset;
            if (entry.textureDimension != 0)
            {
                for (const GpuProgramParameters::TextureParameter& texture : parameters->GetTextureParams())
                {
                    if (texture.nameID != entry.name)
                        continue;
                    uint32_t bits = 0;
                    // The float slot carries the bits of a texture ID. Copying them avoids a
                    // numeric conversion: the bits of ID 5 read as a float are a tiny number that
                    // would convert to 0.
                    std::memcpy(&bits, value, sizeof(bits));
                    ApplyPropertyTextureGLES(device, kShaderFragment, texture.unit, texture.samplerUnit, TextureID(bits),
                                             TextureDimension(texture.dimension));
                    // Only the first texture parameter of that name is set.
                    break;
                }
                continue;
            }
            const GpuProgramParameters::ValueParameter* parameter = parameters->FindParam(entry.name, nullptr);
            // The row count separates matrices from vectors, so an entry of one sort is not
            // written over a parameter of the other.
            if (!parameter || parameter->rows != entry.rows)
                continue;
            const size_t floats = size_t(entry.rows) * entry.columns;
            // The earlier test covered the first float only. At offset 12 with 20 values, a 4 x 4
            // entry would end at 28 and is skipped.
            if (size_t(entry.offset) + floats > valueCount)
                continue;
            // Vectors go through the program's value cache; matrices are sent without it.
            if (entry.rows == 4)
                ApplyPropertyMatrixGLES(parameter->location, value);
            else
                ApplyPropertyVectorGLES(*cache, parameter->location, value, parameter->columns);
        }
    }
    // Runs without parameters or a cache as well, so a block meant for this draw cannot reach the
    // next one.
    device.ClearPendingProperties();
}

// Works in a fixed order: state is written into the device's built-in values, then the program is
// made current and takes them, then come the per-draw matrices, the scale, the property block and
// the uniform buffers. What it finds on the way is kept in state.prepared, so later draws in which
// only the world matrix moved can skip the rest.
void PrepareDrawGLES(GfxDevice& device, DeviceStateGLES20& state, int glslVersion)
{
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();

    // With lighting off the built-in material values keep what an earlier draw wrote.
    if (state.lighting)
    {
        values.SetVectorParam(kShaderVecFFMatEmission, ToVector(state.materialEmissive));
        values.SetVectorParam(kShaderVecFFMatAmbient, ToVector(state.materialAmbient));
        values.SetVectorParam(kShaderVecFFMatDiffuse, ToVector(state.materialDiffuse));
        values.SetVectorParam(kShaderVecFFMatSpecular, ToVector(state.materialSpecular));
        values.SetVectorParam(kShaderVecFFMatShininess,
                              Vector4f(state.shininess, state.shininess, state.shininess, state.shininess));
    }
    const GfxFogParams& fog = state.fog;
    // Lower modes leave the fog values as they are.
    if (fog.mode >= kFogLinear)
    {
        values.SetVectorParam(kShaderVecFFFogColor, ToVector(fog.color));
        float z = 0.0f, w = 0.0f;
        if (fog.mode == kFogLinear)
        {
            const float range = fog.end - fog.start;
            // Makes z * d + w equal (end - d) / (end - start). With start 10 and end 110, scale is
            // 0.01, z is -0.01 and w is 1.1, so distance 60 gives 0.5. A range of 0.0001 or less
            // gives zeros instead of a huge or infinite scale.
            const float scale = std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
            z = -scale;
            w = fog.end * scale;
        }
        values.SetVectorParam(kShaderVecFFFogParams, Vector4f(fog.density * kExp2FogDensityScale,
                                                              fog.density * kExpFogDensityScale, z, w));
    }
    const float reference = state.alphaReference;
    values.SetVectorParam(kShaderVecFFAlphaTestRef, Vector4f(reference, reference, reference, reference));

    const BuiltinShaderParamIndices* indices = nullptr;
    const GpuProgramParameters* parameters = nullptr;
    UniformValueCache* cache = nullptr;
    uint32_t used = 0; // per-draw matrices the program reads
    // A program of another type is treated like none: the draw then uses the fixed-function path.
    // The type test is what makes the static_cast valid.
    GlslGpuProgramGLES* glsl = state.program && state.program->GetProgramType() == GlslGpuProgramGLES::kProgramTypeGLSL
                                   ? static_cast<GlslGpuProgramGLES*>(state.program)
                                   : nullptr;
    if (!glsl)
    {
        values.SetVectorParam(kShaderVecFFColor, ToVector(state.currentColor));
        // Clamped because each unit writes its own parameter counted up from
        // kShaderVecFFTextureEnvColor0; more units would run into the parameters after them.
        const int units = std::min<int>(state.activeUnitCount, kFixedFunctionMaxUnits);
        for (int i = 0; i < units; ++i)
            values.SetVectorParam(BuiltinShaderVectorParam(kShaderVecFFTextureEnvColor0 + i),
                                  ToVector(state.textureUnits[i].environmentColor));
        FixedFunctionInputsGLES inputs;
        inputs.lighting = state.lighting != 0;
        inputs.specular = state.specular != 0;
        // 0xFF is the cache's "unknown" marker and not a mode, so it is passed on as 0.
        inputs.colorMaterial = state.colorMaterial == 0xFF ? 0 : state.colorMaterial;
        inputs.hasVertexColor = state.hasVertexColor != 0;
        inputs.lightCount = state.enabledLightCount;
        // lightTypes and units are borrowed pointers into state, not copies.
        inputs.lightTypes = state.lightTypes;
        inputs.textureUnitCount = state.activeUnitCount;
        inputs.units = state.textureUnits;
        inputs.alphaTest = state.alphaFunction;
        inputs.primitiveType = state.primitiveType;
        FixedFunctionProgramGLES* program = GetFixedFunctionProgramGLES20(inputs, fog.mode, glslVersion);
        // Takes its input from values, so the material, fog and colour writes above have to be
        // done by now.
        program->ApplyValues(values, &state.ownConstantBuffers);
        parameters = &program->GetParameters();
        indices = &parameters->GetBuiltinParams();
        cache = &program->GetValueCache();
        used = program->GetUsedInstanceMatrices();
    }
    else
    {
        // An empty vector is passed as null, the mark for "no values", since data() need not be
        // null then.
        const uint8_t* programValues = state.programValues.empty() ? nullptr : state.programValues.data();
        // The returned mode selects the value cache, so that the cache matches the variant now in
        // use.
        const int mode = glsl->ApplyWithFog(*state.programParameters, programValues);
        parameters = state.programParameters;
        indices = &parameters->GetBuiltinParams();
        cache = &glsl->GetValueCache(mode);
        used = UsedInstanceMatricesGLES(*indices);
    }

    const Vector4f& scaleVector = values.GetInstanceVectorParam(kShaderInstanceVecScale);
    PreparedProgramGLES& prepared = state.prepared;
    // Borrowed from the program: these pointers hold only as long as its parameter list does.
    prepared.parameters = parameters;
    prepared.matrices = indices->matrices;
    prepared.buffers = g_GraphicsCaps.usesUniformBuffers ? state.constantBuffers : nullptr;
    prepared.used = used;
    const BuiltinMatrixParamIndex& mvp = prepared.matrices[kShaderInstanceMatMVP];
    // Set only when no other per-draw matrix is read, because SendWorldMovedMatricesGLES20 sends
    // nothing else once this location is 0 or more.
    prepared.plainMVPLocation = used == (1u << kShaderInstanceMatMVP) && mvp.constantBuffer == -1 &&
                                        !(mvp.rows == 3 && mvp.columns == 3)
                                    ? mvp.location
                                    : -1;
    prepared.valid = true;
    ConstantBuffersGLES* buffers = prepared.buffers;
    SendPerDrawMatricesGLES(state, values, prepared);
    // Has to follow the send above: SendMatrixGLES creates the buffer of a block that has none
    // yet, and only then can the lookup find it.
    prepared.blockMVPBuffer = LoneBlockMVPBufferGLES(prepared, mvp);
    prepared.blockMVPOffset = prepared.blockMVPBuffer >= 0 ? mvp.location : -1;
    prepared.blockMVPLoneRing =
        prepared.blockMVPBuffer >= 0 && buffers->IsLoneMatrixRing(prepared.blockMVPBuffer, prepared.blockMVPOffset);
    const BuiltinVectorParamIndex& scaleIndex = indices->vectors[kShaderInstanceVecScale];
    // PrepareWorldMovedDrawGLES does not send the scale, so draws that reuse this preparation must
    // share it.
    if (scaleIndex.location >= 0 && scaleIndex.columns >= 1 && scaleIndex.columns <= 4)
        SetUniformCached(*cache, false, scaleIndex.location, &scaleVector.x, scaleIndex.columns);

    // The fixed-function path passes null for both, which discards the pending properties without
    // applying them.
    ApplyPropertyBlockGLES20(device, glsl ? cache : nullptr, glsl ? state.programParameters : nullptr);
    // Last, so that block members written by the steps above are part of the upload.
    if (buffers)
        buffers->Update();
}

// Only records the choice; no GL call is made until PrepareDrawGLES. A null result means that
// fixed function is in force.
const BuiltinShaderParamIndices* SetShadersGLES(DeviceStateGLES20& state, GpuProgram* const programs[kShaderTypeCount],
                                                const GpuProgramParameters* const parameters[kShaderTypeCount],
                                                const uint8_t* const valueBuffers[kShaderTypeCount])
{
    // Only the vertex slot is read; programs in the other slots are ignored.
    GpuProgram* program = programs ? programs[kShaderVertex] : nullptr;
    const GpuProgramParameters* list = parameters ? parameters[kShaderVertex] : nullptr;
    // A GLSL program without a parameter list also falls back to fixed function, as
    // PrepareDrawGLES dereferences the list.
    if (!program || program->GetProgramType() != GlslGpuProgramGLES::kProgramTypeGLSL || !list)
    {
        if (!state.program && !state.programParameters && state.programValues.empty())
            return nullptr; // fixed function already
        state.program = nullptr;
        state.programParameters = nullptr;
        state.programValues.clear();
        return nullptr;
    }
    state.program = program;
    state.programParameters = list;
    const int size = list->GetValuesSize();
    const uint8_t* values = valueBuffers ? valueBuffers[kShaderVertex] : nullptr;
    // The values are copied, so the caller's buffer, which must hold at least size bytes, may go
    // after this call. The program and its list are kept as pointers and have to live until they
    // are replaced.
    if (size > 0 && values)
        state.programValues.assign(values, values + size);
    else
        state.programValues.clear();
    return &list->GetBuiltinParams();
}

// Asks for the program's variant for a fog mode outside any draw. Null programs and other types
// are ignored.
void CreateShaderParametersGLES(Shadewright::SubProgram* program, FogMode fogMode)
{
    if (!program)
        return;
    GpuProgram* gpuProgram = program->GetGpuProgram();
    if (!gpuProgram || gpuProgram->GetProgramType() != GlslGpuProgramGLES::kProgramTypeGLSL)
        return;
    // A negative mode takes the parameter list of mode 0, which keeps the index valid, while the
    // variant is still requested with the mode as given.
    static_cast<GlslGpuProgramGLES*>(gpuProgram)
        ->GetFogVariant(fogMode, program->GetParams(std::max(int(fogMode), 0)), program->GetChannels());
}
