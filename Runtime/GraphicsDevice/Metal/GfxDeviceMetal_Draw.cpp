// Draw preparation of the Metal device: program binding into the uniform
// ring, the per-draw uniform filling, vertex streams and the two
// vertex-descriptor caches, and draw statistics.

#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"

#include "Platform/Metal/MetalCommands.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/Metal/ConstantBufferRingMetal.h"
#include "Runtime/GraphicsDevice/Metal/DynamicRingMetal.h"
#include "Runtime/GraphicsDevice/Metal/GpuProgramMetal.h"
#include "Runtime/GraphicsDevice/Metal/MetalModule_Local.h"
#include "Runtime/GraphicsDevice/Metal/MetalShell.h"
#include "Runtime/GraphicsDevice/PropertyBlockEntry.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
// Buffer indices of the encoder.
enum
{
    // The index layout of the vertex stage is uniforms at 0, the four vertex streams at 1 to 4,
    // default attributes at 5. Raising kMaxVertexStreams would make the last stream collide with
    // the default attributes.
    kUniformBufferIndexMtl = 0,
    kFirstStreamIndexMtl = 1,
    kDefaultAttributesIndexMtl = 5,
};

// Stands in for a channel the mesh does not supply. Its stream 4 is one past the last real stream,
// so adding kFirstStreamIndexMtl gives 5, the default attribute buffer.
const ChannelInfo kDefaultChannelMtl = {4, 0, 0, 4};

// Maps a channel to Metal's vertex format number, where 0 means invalid. Floats of dimension 1 to
// 4 give 28 to 31, half floats of 2 to 4 give 25 to 27, and bytes of 2 to 4 give 1 to 3. A
// dimension outside those ranges gives 0.
int VertexFormatMtl(const ChannelInfo& channel)
{
    const int d = channel.dimension;
    switch (channel.format)
    {
    case kChannelFormatFloat: return d >= 1 && d <= 4 ? 27 + d : 0;
    case kChannelFormatFloat16: return d >= 2 && d <= 4 ? 23 + d : 0;
    // Colours are four normalized bytes whatever dimension the channel states.
    case kChannelFormatColor: return 9;
    case kChannelFormatByte: return d >= 2 && d <= 4 ? d - 1 : 0;
    default: return 0;
    }
}

// World-view (or world) with its 3x3 multiplied by scale.
Matrix4x4f ScaledUpperMtl(const Matrix4x4f& m, float scale)
{
    // Starting from a copy keeps the translation column and the bottom row unscaled.
    Matrix4x4f out = m;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            out.Get(row, column) *= scale;
    return out;
}

// A negative location means the program does not use the matrix, so callers may pass matrices they
// already have without asking first. They test IsValid themselves only where computing the matrix
// costs something.
void WriteMatrixMtl(const UniformBlockMetal& block, const BuiltinMatrixParamIndex& index, const Matrix4x4f& m)
{
    if (index.location >= 0)
        WriteMetalUniform(block, kShaderParamFloat, index.location, m.GetPtr(), 16);
}

// Returns null when the descriptor object cannot be made; callers store the result in the
// attribute slot as it is.
Mtl::Strong<Mtl::VertexAttributeDescriptor> NewAttributeMtl(int format, int offset, int bufferIndex)
{
    auto attribute = NewMetalObject<Mtl::VertexAttributeDescriptor>(kMtlVertexAttributeDescriptor);
    if (attribute)
    {
        attribute->format = format;
        attribute->offset = offset;
        attribute->bufferIndex = bufferIndex;
    }
    return attribute;
}

// Step function 1 advances per vertex with rate 1. Step function 0 is constant, so each vertex
// reads the same data, and Metal wants a step rate of 0 with it.
void SetLayoutMtl(Mtl::VertexDescriptor& descriptor, int index, int stride, int stepFunction, int stepRate)
{
    auto layout = NewMetalObject<Mtl::VertexBufferLayoutDescriptor>(kMtlVertexBufferLayoutDescriptor);
    if (!layout)
        return;
    layout->stride = stride;
    layout->stepFunction = stepFunction;
    layout->stepRate = stepRate;
    descriptor.layouts[index] = layout;
}
} // namespace

// Works in two passes over the stages, because the space of both must be reserved before the
// layout is finished, and values can only be applied once it is. Null arrays are accepted: a stage
// then has no program, no parameters or no value buffer.
void GfxDeviceMetal::SetShadersThreadable(const ChannelBindings* channels, GpuProgram* const programs[kShaderTypeCount],
                                          const GpuProgramParameters* const parameters[kShaderTypeCount],
                                          const uint8_t* const valueBuffers[kShaderTypeCount])
{
    if (channels)
        m_Bindings = *channels;
    else
        m_Bindings.Reset();
    MetalEnsureRenderPass();
    ConstantBufferRingMetal& ring = *m_ConstantRing;
    ring.BeginBlock();
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        GpuProgram* program = programs ? programs[stage] : nullptr;
        // The implementation type is checked before the cast. A program of another kind counts as
        // missing, which sends the draw to the fixed-function path in PrepareDrawMetal.
        GpuProgramMetal* metal = program && program->GetImplType() == kGpuProgramImplMetal
                                     ? static_cast<GpuProgramMetal*>(program)
                                     : nullptr;
        // Both arrays start equal, but m_CallerProgram records what the caller gave, while
        // m_CurrentProgram is what draws use and may be filled by fixed function later.
        m_CurrentProgram[stage] = m_CallerProgram[stage] = metal;
        m_Parameters[stage] = parameters ? parameters[stage] : nullptr;
        // Only constant buffer 0 gets space in the block, which is why BeforeDrawCall skips
        // parameters found in any other buffer.
        if (metal && m_Parameters[stage] && !m_Parameters[stage]->GetConstantBuffers().empty())
            ring.Reserve(stage, m_Parameters[stage]->GetConstantBuffers()[0].size);
    }
    ring.FinishLayout();
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
        if (m_CurrentProgram[stage] && m_Parameters[stage])
            m_CurrentProgram[stage]->ApplyGpuProgram(*m_Parameters[stage], valueBuffers ? valueBuffers[stage] : nullptr);
}

// Stage 0 and stages past the end yield an empty block, so the ring is not asked for a stage it
// has no slot for.
UniformBlockMetal GfxDeviceMetal::GetStageUniformsMetal(int stage) const
{
    return stage > 0 && stage < kShaderTypeCount ? m_ConstantRing->StageBlock(stage) : UniformBlockMetal();
}

// Expects the entry from one of the two descriptor lookups, which return null on failure; the draw
// is then refused here.
bool GfxDeviceMetal::PrepareDrawMetal(const VertexDescriptorEntryMetal* entry, const ChannelBindings& bindings)
{
    if (!entry)
        return false;
    // Has to be set before the fixed-function setup, which picks programs from the state in m_FF.
    // Vertex colour counts only when the colour component is fed by the colour channel itself, not
    // by another source.
    m_FF.vertexColor = bindings.GetSourceChannel(kVertexCompColor) == kShaderChannelColor;
    if (!m_CurrentProgram[kShaderVertex] || !m_CurrentProgram[kShaderFragment])
        SetupFixedFunctionMetal(bindings);
    // Tested again because the fixed-function setup may have failed to provide a program.
    if (!m_CurrentProgram[kShaderVertex] || !m_CurrentProgram[kShaderFragment])
        return false;
    return ApplyMetalStates(m_CurrentProgram[kShaderVertex], m_CurrentProgram[kShaderFragment], entry);
}

// Fills the current uniform block for one draw: built-in matrices first, then the pending property
// values, which therefore win where both name the same location. Stages without a program are
// skipped, so the programs must be settled before this runs.
void GfxDeviceMetal::BeforeDrawCall(bool)
{
    // The product is kept until a matrix change marks it dirty, so draws sharing the same matrices
    // multiply only once.
    if (m_WorldViewDirty)
    {
        MultiplyMatrices4x4(m_View, m_World, m_WorldView);
        m_WorldViewDirty = false;
    }
    MetalEnsureRenderPass();
    Mtl::RenderCommandEncoder* encoder = GetMetalModule().encoder.get();
    ConstantBufferRingMetal& ring = *m_ConstantRing;
    const BuiltinShaderParamValues& values = m_BuiltinParamValues;
    const Vector4f& scale = values.GetInstanceVectorParam(kShaderInstanceVecScale);
    const bool normalize = m_NormalizationMode == kNormalizationNormalize;
    const Matrix4x4f& projection = GetDeviceProjectionMatrix();

    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        if (!m_CurrentProgram[stage])
            continue;
        const UniformBlockMetal block = ring.StageBlock(stage);
        const GpuProgramParameters* list = m_Parameters[stage];
        if (list)
        {
            const BuiltinShaderParamIndices& indices = list->GetBuiltinParams();
            SetBuiltinParamIndices(ShaderType(stage), &indices);
            const BuiltinMatrixParamIndex* m = indices.matrices;
            // Tested first to spare the multiplication for programs that do not read the matrix.
            if (m[kShaderInstanceMatMVP].IsValid())
                WriteMatrixMtl(block, m[kShaderInstanceMatMVP], projection * m_WorldView);
            WriteMatrixMtl(block, m[kShaderInstanceMatMV], m_WorldView);
            if (m[kShaderInstanceMatTransMV].IsValid())
            {
                Matrix4x4f transposed;
                TransposeMatrix4x4(m_WorldView, transposed);
                WriteMatrixMtl(block, m[kShaderInstanceMatTransMV], transposed);
            }
            if (m[kShaderInstanceMatInvTransMV].IsValid())
            {
                Matrix4x4f inverse, transposed;
                // Under normalization the 3x3 is scaled before inverting, so the inverse carries
                // the reciprocal: with scale.w at 0.5, its 3x3 is twice that of the unscaled
                // inverse.
                InvertMatrix4x4Affine(normalize ? ScaledUpperMtl(m_WorldView, scale.w) : m_WorldView, inverse);
                TransposeMatrix4x4(inverse, transposed);
                WriteMatrixMtl(block, m[kShaderInstanceMatInvTransMV], transposed);
            }
            WriteMatrixMtl(block, m[kShaderInstanceMatM], m_World);
            if (m[kShaderInstanceMatInvM].IsValid())
            {
                Matrix4x4f inverse;
                InvertMatrix4x4Affine(normalize ? ScaledUpperMtl(m_World, scale.w) : m_World, inverse);
                WriteMatrixMtl(block, m[kShaderInstanceMatInvM], inverse);
            }
            if (m[kShaderInstanceMatNormalMatrix].IsValid())
            {
                // Unlike the inverse transpose above, this is the world-view itself, scaled when
                // normalizing. Its translation is cleared so that moving an object cannot change
                // its normals.
                Matrix4x4f normalMatrix = normalize ? ScaledUpperMtl(m_WorldView, scale.w) : m_WorldView;
                normalMatrix.Get(0, 3) = normalMatrix.Get(1, 3) = normalMatrix.Get(2, 3) = 0.0f;
                WriteMatrixMtl(block, m[kShaderInstanceMatNormalMatrix], normalMatrix);
            }
            const BuiltinVectorParamIndex& scaleIndex = indices.vectors[kShaderInstanceVecScale];
            // The source vector has four floats, so a column count outside 1 to 4 must not reach
            // the copy.
            if (scaleIndex.IsValid() && scaleIndex.columns >= 1 && scaleIndex.columns <= 4)
                WriteMetalUniform(block, kShaderParamFloat, scaleIndex.location, &scale.x, scaleIndex.columns);
            for (int unit = 0; unit < kFixedFunctionUnitsMetal; ++unit)
            {
                const BuiltinMatrixParamIndex& index = m[kShaderInstanceMatTexture0 + unit];
                if (!index.IsValid())
                    continue;
                // Units beyond unitCount still get an identity, so a program that reads their
                // matrix does not see values left in the block.
                Matrix4x4f texture = Matrix4x4f::Identity();
                if (unit < m_FF.unitCount)
                {
                    const TextureUnitMetal& u = m_FF.units[unit];
                    Matrix4x4f unitMatrix;
                    std::memcpy(unitMatrix.GetPtr(), u.matrix, 64);
                    switch (u.texGenMode)
                    {
                    // Mode 3 takes the object-space position into view space first and then
                    // applies the unit's own matrix.
                    case 3: texture = unitMatrix * m_WorldView; break;
                    case 4:
                    case 5:
                    {
                        // Modes 4 and 5 use the world-view rotation without scale or translation,
                        // and ignore the unit's matrix. The scale is measured on the first world
                        // column only: a uniform scale of 2 gives length 2 and a factor of 0.5. A
                        // zero column keeps factor 1 to avoid dividing by zero.
                        const Vector4f axis = m_World.GetColumn(0);
                        const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
                        texture = ScaledUpperMtl(m_WorldView, length > 0.0f ? 1.0f / length : 1.0f);
                        for (int row = 0; row < 3; ++row)
                            texture.Get(row, 3) = 0.0f;
                        break;
                    }
                    case 0:
                    case 1:
                    case 2:
                        if (!u.matrixIsIdentity)
                            texture = unitMatrix;
                        break;
                    // An unknown mode is logged and leaves the identity in place, so the draw goes
                    // on.
                    default: ConsolePrintf("Unknown TexGen mode %d\n", int(u.texGenMode)); break;
                    }
                }
                WriteMatrixMtl(block, index, texture);
            }
        }
        // The encoder records the buffer and offset, not the bytes, so property values written
        // into the same block further down still reach this draw.
        if (encoder && ring.CurrentBuffer())
        {
            if (stage == kShaderVertex)
                encoder->SetVertexBuffer(ring.CurrentBuffer(), size_t(ring.StageOffset(kShaderVertex)),
                                         kUniformBufferIndexMtl);
            else
                encoder->SetFragmentBuffer(ring.CurrentBuffer(), size_t(ring.StageOffset(kShaderFragment)),
                                           kUniformBufferIndexMtl);
        }
    }

    size_t entryCount = 0, valueCount = 0;
    const PropertyBlockEntry* entries = GetPendingPropertyEntries(entryCount);
    const float* propertyValues = GetPendingPropertyValues(valueCount);
    for (int stage = kShaderVertex; stage < kShaderTypeCount && entryCount; ++stage)
    {
        const GpuProgramParameters* list = m_Parameters[stage];
        if (!m_CurrentProgram[stage] || !list)
            continue;
        const UniformBlockMetal block = ring.StageBlock(stage);
        for (size_t i = 0; i < entryCount; ++i)
        {
            const PropertyBlockEntry& entry = entries[i];
            // The entry must lie wholly inside the value array: a 4x4 entry at offset 8 needs at
            // least 24 values. An entry with no rows or columns still needs one slot, since a
            // texture entry keeps its id there.
            const size_t floats = size_t(entry.rows) * entry.columns;
            if (entry.offset < 0 || size_t(entry.offset) + (floats ? floats : 1) > valueCount)
                continue;
            const float* value = propertyValues + entry.offset;
            if (entry.textureDimension != 0)
            {
                for (const GpuProgramParameters::TextureParameter& texture : list->GetTextureParams())
                {
                    if (texture.nameID != entry.name)
                        continue;
                    uint32_t id = 0;
                    // The slot holds the bits of the texture id rather than a number, so they are
                    // copied, not converted. The units and the dimension come from the program's
                    // parameter, and only the first parameter of that name is bound.
                    std::memcpy(&id, value, sizeof(id));
                    SetTexture(ShaderType(stage), texture.unit, texture.samplerUnit, TextureID(id),
                               TextureDimension(texture.dimension), 0.0f);
                    break;
                }
                continue;
            }
            int constantBuffer = -1;
            // Names the program does not know are ignored, so one property block can serve
            // programs with different parameters.
            const GpuProgramParameters::ValueParameter* parameter = list->FindParam(entry.name, &constantBuffer);
            if (!parameter || constantBuffer != 0)
                continue;
            // Matrices are written only when entry and parameter both have four rows and all 16
            // floats are there. Other shapes fall to the vector case or are dropped.
            if (entry.rows == 4 && parameter->rows == 4 && floats >= 16)
                WriteMetalUniform(block, parameter->type == kShaderParamHalf ? kShaderParamHalf : kShaderParamFloat,
                                  parameter->location, value, 16);
            else if (parameter->rows == 1)
            {
                // An entry with fewer than four floats gives only its first, the rest being zero:
                // a single 0.5 becomes 0.5, 0, 0, 0. From four floats on, the first four are
                // taken.
                float vector[4] = {value[0], 0.0f, 0.0f, 0.0f};
                if (floats >= 4)
                    std::memcpy(vector, value, sizeof(vector));
                WriteMetalUniform(block, parameter->type, parameter->location, vector,
                                  parameter->columns > 4 ? 4 : parameter->columns);
            }
        }
    }
    // Cleared only after both stages have read the entries, so the properties apply to this draw
    // and not to the next.
    ClearPendingProperties();
    // Stays last, so that what the ring carries on includes every uniform written above.
    ring.CopyForward();
}

void GfxDeviceMetal::SetVertexBufferMetal(int stream, Mtl::Buffer* buffer, size_t offset)
{
    if (stream < 0 || stream >= int(kMaxVertexStreams))
        return;
    // The recorded offsets start at -1, which no ordinary offset matches, so the first bind of a
    // stream goes through. The record describes one encoder: a new one starts with nothing bound,
    // so the record must be reset when an encoder is opened.
    if (m_StreamBuffers[stream] == buffer && m_StreamOffsets[stream] == int64_t(offset))
        return;
    MetalEnsureRenderPass();
    Mtl::RenderCommandEncoder* encoder = GetMetalModule().encoder.get();
    if (!encoder)
        return;
    // Recorded only once an encoder exists; otherwise a bind that never happened would be skipped
    // as a repeat next time.
    m_StreamBuffers[stream] = buffer;
    m_StreamOffsets[stream] = int64_t(offset);
    encoder->SetVertexBuffer(buffer, offset, stream + kFirstStreamIndexMtl);
}

// Not tracked like the streams: each call binds the buffer again. Needed for draws whose entry has
// usesDefaultAttributes set.
void GfxDeviceMetal::BindDefaultAttributesMetal()
{
    MetalEnsureRenderPass();
    if (Mtl::RenderCommandEncoder* encoder = GetMetalModule().encoder.get())
        encoder->SetVertexBuffer(m_DefaultAttributes.get(), 0, kDefaultAttributesIndexMtl);
}

// Looks the layout up by a byte key of everything that shapes it, and builds it on a miss. The
// returned pointer stays valid while others are added, because map nodes do not move.
const VertexDescriptorEntryMetal* GfxDeviceMetal::GetVertexDescriptorMetal(
    const ChannelBindings& bindings, const ChannelInfo channels[kShaderChannelCount],
    const uint32_t strides[kMaxVertexStreams])
{
    std::vector<uint8_t> key;
    key.reserve(76);
    for (int s = 0; s < int(kMaxVertexStreams); ++s)
        key.push_back(uint8_t(strides[s]));
    // The bindings' bytes field by field: their padding is not initialised,
    // and equal bindings must give one key.
    uint8_t raw[sizeof(ChannelBindings)] = {};
    // A field added to ChannelBindings must be copied here too, or bindings that differ only in it
    // would share one layout.
    std::memcpy(raw + offsetof(ChannelBindings, targetMask), &bindings.targetMask, sizeof(bindings.targetMask));
    std::memcpy(raw + offsetof(ChannelBindings, sourceMask), &bindings.sourceMask, sizeof(bindings.sourceMask));
    std::memcpy(raw + offsetof(ChannelBindings, sourceOf), bindings.sourceOf, sizeof(bindings.sourceOf));
    std::memcpy(raw + offsetof(ChannelBindings, isDefault), &bindings.isDefault, sizeof(bindings.isDefault));
    key.insert(key.end(), raw, raw + sizeof(raw));
    const uint8_t* channelBytes = reinterpret_cast<const uint8_t*>(channels);
    key.insert(key.end(), channelBytes, channelBytes + sizeof(ChannelInfo) * kShaderChannelCount);
    // Texture generation changes which channel feeds a texture coordinate below, so equal bindings
    // can still need different layouts.
    for (uint32_t mask : {m_FF.texGenPositionMask, m_FF.texGenNormalMask})
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&mask);
        key.insert(key.end(), bytes, bytes + 4);
    }
    auto found = m_VertexDescriptors.find(key);
    if (found != m_VertexDescriptors.end())
        return &found->second;

    VertexDescriptorEntryMetal entry;
    entry.descriptor = NewMetalObject<Mtl::VertexDescriptor>(kMtlVertexDescriptor);
    // A failure is not cached, so the next draw tries again.
    if (!entry.descriptor)
        return nullptr;
    // One valid source among the targets up to 12 makes the whole layout fixed function, covering
    // targets 1 to 12. Otherwise targets 13 to 28, the generic attributes, are used.
    bool fixedFunction = false;
    for (int target = kVertexCompVertex; target <= 12; ++target)
    {
        const int source = bindings.GetSourceChannel(target);
        fixedFunction = fixedFunction || (source >= 0 && source < kShaderChannelCount);
    }
    const int first = fixedFunction ? 1 : 13;
    const int last = fixedFunction ? 12 : 28;
    int emitted = 0;
    bool streamUsed[kMaxVertexStreams] = {};
    for (int target = first; target <= last; ++target)
    {
        int source = bindings.GetSourceChannel(target);
        const bool inMask = (bindings.targetMask >> target) & 1;
        if (fixedFunction && target >= kVertexCompTexCoord0)
        {
            const int unit = target - kVertexCompTexCoord0;
            // Generated coordinates read the position or normal channel instead of their own, and
            // get an attribute even when the target mask lacks the unit. Position wins if both are
            // required.
            if (IsPositionRequiredForTexGen(unit))
                source = kShaderChannelVertex;
            else if (IsNormalRequiredForTexGen(unit))
                source = kShaderChannelNormal;
            else if (!inMask)
                continue;
        }
        else if (!inMask)
            continue;
        // Fixed-function attributes are packed in order of use, so position, colour and one
        // texture coordinate land at 0, 1 and 2. Generic ones have fixed slots: target 15 is
        // attribute 2 even when target 14 is absent.
        const int index = fixedFunction ? emitted : target - 13;
        ChannelInfo channel = kDefaultChannelMtl;
        if (source >= 0 && source < kShaderChannelCount && channels[source].dimension != 0)
            channel = channels[source];
        else
            entry.usesDefaultAttributes = true;
        // Metal has 31 vertex attribute slots, 0 to 30.
        if (index >= 0 && index < 31)
            entry.descriptor->attributes[index] =
                NewAttributeMtl(VertexFormatMtl(channel), channel.offset, channel.stream + kFirstStreamIndexMtl);
        // The default channel's stream 4 fails this test; its layout is set separately below.
        if (channel.stream < kMaxVertexStreams)
            streamUsed[channel.stream] = true;
        ++emitted;
    }
    // A stream gets a layout only if it has a stride and some attribute reads it.
    for (int s = 0; s < int(kMaxVertexStreams); ++s)
        if (strides[s] != 0 && streamUsed[s])
            SetLayoutMtl(*entry.descriptor.get(), s + kFirstStreamIndexMtl, int(strides[s]), 1, 1);
    // A constant step makes all vertices read the same 16 bytes, one vector of four floats.
    if (entry.usesDefaultAttributes)
        SetLayoutMtl(*entry.descriptor.get(), kDefaultAttributesIndexMtl, 16, 0, 0);
    return &m_VertexDescriptors.emplace(std::move(key), std::move(entry)).first->second;
}

// Describes the interleaved ImmediateVertexMetal: position at 0, normal at 12, colour at 24 and
// texture coordinates from 28 in steps of 12. Attributes are numbered in the order they are added,
// so reordering the steps would shift the inputs the vertex program sees.
const VertexDescriptorEntryMetal* GfxDeviceMetal::GetImmediateVertexDescriptorMetal(int unitCount, uint32_t sourceMask)
{
    const std::array<int32_t, 4> key = {unitCount, int32_t(sourceMask), int32_t(m_FF.texGenPositionMask),
                                        int32_t(m_FF.texGenNormalMask)};
    auto found = m_ImmediateDescriptors.find(key);
    if (found != m_ImmediateDescriptors.end())
        return &found->second;
    VertexDescriptorEntryMetal entry;
    entry.descriptor = NewMetalObject<Mtl::VertexDescriptor>(kMtlVertexDescriptor);
    if (!entry.descriptor)
        return nullptr;
    Mtl::VertexDescriptor& d = *entry.descriptor.get();
    int index = 0;
    const auto add = [&](int format, int offset, int bufferIndex) {
        if (index < 31)
            d.attributes[index++] = NewAttributeMtl(format, offset, bufferIndex);
    };
    const int kFloat3 = 30, kUChar4Normalized = 9, kFloat4 = 31;
    if (sourceMask & 1)
        add(kFloat3, 0, kFirstStreamIndexMtl);
    if (sourceMask & 2)
        add(kFloat3, 12, kFirstStreamIndexMtl);
    if (sourceMask & 4)
        add(kUChar4Normalized, 24, kFirstStreamIndexMtl);
    // Without a unit count two units are considered, each added only if its mask bit, 8 or 16, is
    // set or it generates coordinates. With a count, each unit up to the limit gets an attribute
    // whatever the mask says.
    const int units = unitCount < 1 ? 2 : unitCount;
    for (int unit = 0; unit < units && unit < kFixedFunctionUnitsMetal; ++unit)
    {
        const bool position = IsPositionRequiredForTexGen(unit);
        const bool normal = IsNormalRequiredForTexGen(unit);
        if (unitCount < 1 && !((sourceMask >> (3 + unit)) & 1) && !position && !normal)
            continue;
        // A generating unit rereads the position or normal; otherwise unit 2, for example, reads
        // its own coordinates at 28 + 24 = 52.
        add(kFloat3, position ? 0 : normal ? 12 : 28 + 12 * unit, kFirstStreamIndexMtl);
    }
    SetLayoutMtl(d, kFirstStreamIndexMtl, int(sizeof(ImmediateVertexMetal)), 1, 1);
    // Bit 5 adds a last attribute from the default buffer, the same four floats for each vertex.
    if (sourceMask & 32)
    {
        add(kFloat4, 0, kDefaultAttributesIndexMtl);
        SetLayoutMtl(d, kDefaultAttributesIndexMtl, 16, 0, 0);
        entry.usesDefaultAttributes = true;
    }
    return &m_ImmediateDescriptors.emplace(key, std::move(entry)).first->second;
}

void GfxDeviceMetal::AddDrawStatsMetal(int primitives, int vertices)
{
    m_Stats.AddDrawCall(primitives, vertices);
}

// Translates to Metal's numbers: 0 point, 1 line, 2 line strip, 3 triangle, 4 triangle strip.
// Topology 2 also maps to plain triangles, so its data must already be in triangle order. Values
// out of range draw as triangles.
int MetalPrimitiveType(int topology)
{
    static const int kTypes[kPrimitiveTypeCount] = {3, 4, 3, 1, 2, 0};
    return topology >= 0 && topology < kPrimitiveTypeCount ? kTypes[topology] : 3;
}

// Starts at vertex 0, so a draw from the middle of a buffer has to set its start through the
// stream offset. Without an encoder nothing is drawn.
void MetalDrawPrimitives(int topology, uint32_t vertexCount)
{
    MetalEnsureRenderPass();
    if (Mtl::RenderCommandEncoder* encoder = GetMetalModule().encoder.get())
        encoder->DrawPrimitives(MetalPrimitiveType(topology), 0, vertexCount);
}

// Index type 0 is Metal's 16-bit index, so the buffer must hold 16-bit indices; offset is in
// bytes, not in indices.
void MetalDrawIndexed(int topology, uint32_t indexCount, Mtl::Buffer* indices, uint64_t offset)
{
    MetalEnsureRenderPass();
    if (Mtl::RenderCommandEncoder* encoder = GetMetalModule().encoder.get())
        encoder->DrawIndexedPrimitives(MetalPrimitiveType(topology), indexCount, 0, indices, size_t(offset));
}
