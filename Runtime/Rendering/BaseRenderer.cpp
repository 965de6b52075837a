/*
 * Holds the parts a drawable shares whatever its kind: neutral answers for the optional virtual
 * hooks, the refresh of the transform record on demand, lightmap index packing and custom property
 * values. Setting a dirty flag does no work in itself; the next read of the record or the bounds
 * runs the subclass's update. Writers of property values refresh the hash themselves, and at draw
 * time the values whose names the subshader reads are copied into a material. The per-draw fade
 * setup changes global keyword state, which stays as it is until the next call.
 */
#include "Runtime/Rendering/BaseRenderer.h"

#include "Runtime/Shaders/CustomPropertyBlock.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywordRegistry.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/SubShader.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Utilities/Hash.h"

#include <algorithm>

namespace
{
const uint32_t kPropertyBlockHashSeed = 0x9747b28c;
// The one fade value at which a drawable is not fading.
const float kLODFadeResting = 0.999f;
CachedShaderKeyword s_LODFadeKeyword("ENABLE_LOD_FADE");
} // namespace

BaseRenderer::BaseRenderer(RendererType type) : m_RendererType(type)
{
    // Gives readers a valid matrix before the first update. Both dirty flags start true, so the
    // first getter call still runs UpdateTransformInfo.
    m_TransformInfo.worldMatrix.SetIdentity();
}

BaseRenderer::~BaseRenderer() = default;

void BaseRenderer::RendererBecameVisible()
{
    m_IsVisibleInScene = true;
}

void BaseRenderer::RendererBecameInvisible()
{
    m_IsVisibleInScene = false;
}

float BaseRenderer::GetSortingDistanceBias() const
{
    return 0.0f;
}

int BaseRenderer::GetSubsetIndex(int index) const
{
    return index;
}

Mesh* BaseRenderer::GetPlainDrawMesh(int, int&)
{
    return nullptr;
}

int BaseRenderer::GetStaticBatchMeshID() const
{
    return 0;
}

uint16_t BaseRenderer::GetMeshSortKey() const
{
    return 0;
}

int BaseRenderer::GetDistanceSortingOrder() const
{
    return 0;
}

void BaseRenderer::SetSceneHandle(SceneHandle)
{
}

const TransformInfo& BaseRenderer::GetUpdatedTransformInfo()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        // The update reads the flags to learn what is stale, so they are cleared after it returns,
        // not before.
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    return m_TransformInfo;
}

void BaseRenderer::GetWorldAABB(AABB& out)
{
    out = GetUpdatedTransformInfo().worldAABB;
}

int BaseRenderer::GetLightmapIndex() const
{
    return m_LightmapIndex == kNoLightmapIndex ? -1 : int(m_LightmapIndex);
}

void BaseRenderer::SetLightmapIndex(int index)
{
    // 255 passes this test but equals kNoLightmapIndex, so it is stored as none without the error;
    // 256 is the first index that logs.
    if (index > 255)
    {
        ErrorString("Lightmap index must be less than 256");
        m_LightmapIndex = kNoLightmapIndex;
        return;
    }
    // -1 (and any other negative value) means none.
    m_LightmapIndex = index < 0 ? kNoLightmapIndex : uint8_t(index);
}

void BaseRenderer::UpdatePropertyBlockHash()
{
    if (!m_CustomProperties)
    {
        m_CustomPropertiesHash = 0;
        return;
    }
    const DynamicArray<float>& values = m_CustomProperties->GetValues();
    // The length is in bytes, so five floats hash 20 bytes. Names and layout are not hashed, only
    // the values.
    m_CustomPropertiesHash =
        MurmurHash2(values.data(), int32_t(values.size() * sizeof(float)), kPropertyBlockHashSeed);
}

void ApplyCustomPropertiesToMaterial(const BaseRenderer& renderer, Kelto::Material& material, const Shader* shader,
                                     int subShaderIndex)
{
    const CustomPropertyBlock* block = renderer.m_CustomProperties;
    if (!block || !shader)
        return;
    const Shadewright::RuntimeShader* runtime = shader->GetRuntimeShader();
    if (!runtime || subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount())
        return;
    const DynamicArray<int32_t>& names = runtime->GetSubShader(subShaderIndex).GetPropertyNames();
    if (names.empty() || block->IsEmpty())
        return;
    const float* values = block->GetValues().data();
    const size_t valueCount = block->GetValues().size();
    for (const PropertyBlockEntry& entry : block->GetDescriptors())
    {
        if (std::find(names.begin(), names.end(), entry.name) == names.end())
            continue;
        // The entry must lie inside the value array: a 4x4 entry at offset 8 needs 16 floats, so
        // the block must hold at least 24. A negative offset is rejected before the cast, which
        // would turn it into a huge number.
        const size_t needed = size_t(entry.rows) * entry.columns;
        if (entry.offset < 0 || size_t(entry.offset) + needed > valueCount)
            continue;
        const float* value = values + entry.offset;
        // Other shapes, such as 1x3, match no branch and are skipped silently.
        if (entry.rows == 1 && entry.columns == 4)
            material.SetColor(entry.name, ColorRGBA(value[0], value[1], value[2], value[3]));
        else if (entry.rows == 1 && entry.columns == 1)
            material.SetFloat(entry.name, value[0]);
        else if (entry.rows == 4 && entry.columns == 4)
            material.SetMatrix(entry.name, value);
    }
}

int GetLODFadeKeyword()
{
    return s_LODFadeKeyword.GetID();
}

void SetupLODFadeAndInverseScale(GfxDevice& device, float fade, float inverseScale)
{
    device.SetInverseScale(inverseScale);
    device.GetBuiltinParamValues().instanceVectors[kShaderInstanceVecScale] = Vector4f(0.0f, 0.0f, fade, inverseScale);
    // The comparison is exact: 0.999f turns the keyword off, while 1.0 or 0.5 turns it on.
    if (fade == kLODFadeResting)
        gShaderKeywords &= ~s_LODFadeKeyword.GetMask();
    else
        gShaderKeywords |= s_LODFadeKeyword.GetMask();
}
