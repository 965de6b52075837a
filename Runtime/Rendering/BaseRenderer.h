#pragma once
// BaseRenderer: the render-node part of everything culling and the render
// loops draw - the scene renderers (Renderer and its subclasses) and the
// one-frame intermediate renderers. It carries what culling and the loops read
// without knowing the concrete kind: lightmap index and tiling/offset, shadow
// flags, the render transform record with its dirty flags, the custom shader
// property values with their hash and the packed sorting value. Not an engine
// object; embedded as a second base or used alone.
//
// Consumers read the fields directly. Main thread only.

#include "Runtime/Rendering/SceneHandle.h"
#include "Runtime/Rendering/TransformInfo.h"

#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/Vector4f.h"

#include <cstdint>

class CustomPropertyBlock;
class GfxDevice;
class Mesh;
class Shader;
struct ChannelBindings;
namespace Kelto
{
class Material;
}

// The kind of drawable, fixed at construction.
enum RendererType : uint8_t
{
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererCloth = 3,
    // A renderer that also implements SpriteRenderSource (SpriteBatching.h).
    kRendererSprite = 4,
    kRendererParticle = 5,
    // Drawn in runs of consecutive renderers (ParticleSystemRenderer).
    kRendererParticleSystem = 8,
    kRendererIntermediate = 9,
};

// Lightmap index values with a meaning of their own.
constexpr uint8_t kNoLightmapIndex = 255;
constexpr uint8_t kReservedLightmapIndex = 254;

class BaseRenderer
{
public:
    explicit BaseRenderer(RendererType type);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Draws one sub-mesh with the pass already applied.
    virtual void Render(int subsetIndex, const ChannelBindings& channels) = 0;
    // The mesh Render draws when, without custom properties, it is nothing
    // but DrawMeshSubset of that mesh's sub-mesh subMesh (clamped as there);
    // null for renderers whose Render does more (the render loops then keep
    // them off the prepared draws).
    virtual Mesh* GetPlainDrawMesh(int subsetIndex, int& subMesh);
    // Recomputes m_TransformInfo from what the dirty flags say is stale; the
    // caller clears the flags.
    virtual void UpdateTransformInfo() = 0;
    virtual void RendererBecameVisible();
    virtual void RendererBecameInvisible();
    // 0..31.
    virtual int GetLayer() const = 0;
    // Subtracted from the camera distance when transparent draws are sorted.
    virtual float GetSortingDistanceBias() const;
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Kelto::Material> GetMaterial(int index) const = 0;
    // The sub-mesh drawn with material index; index by default.
    virtual int GetSubsetIndex(int index) const;
    // Instance ID of the combined static-batch mesh; 0 when not statically batched.
    virtual int GetStaticBatchMeshID() const;
    // Groups draws of the same mesh; 0 by default.
    virtual uint16_t GetMeshSortKey() const;
    virtual int GetDistanceSortingOrder() const;
    // The registry moved the node (renderers that keep their handle override it).
    virtual void SetSceneHandle(SceneHandle handle);

    // The world bounds, after UpdateTransformInfo when either dirty flag is
    // set (both are cleared then).
    void GetWorldAABB(AABB& out);
    // m_TransformInfo brought up to date the same way.
    const TransformInfo& GetUpdatedTransformInfo();

    // The stored index; 255 reads as -1.
    int GetLightmapIndex() const;
    // -1 stores 255; above 255 stores 255 with the error "Lightmap index must
    // be less than 256"; anything else is stored as it is.
    void SetLightmapIndex(int index);
    bool IsLightmapped() const { return m_LightmapIndex < kReservedLightmapIndex; }
    bool HasLightmapIndex() const { return m_LightmapIndex != kNoLightmapIndex; }

    // m_CustomPropertiesHash := 0 without a block, else the MurmurHash2 of
    // the block's float values (seed 0x9747b28c). Writers of the values call it.
    void UpdatePropertyBlockHash();

    RendererType GetRendererType() const { return RendererType(m_RendererType); }
    bool IsVisibleInScene() const { return m_IsVisibleInScene; }

    Vector4f m_LightmapTilingOffset = Vector4f(1, 1, 0, 0);
    uint8_t m_RendererType;
    uint8_t m_LightmapIndex = kNoLightmapIndex;
    bool m_CastShadows = true;
    bool m_ReceiveShadows = true;
    bool m_IsVisibleInScene = false;
    bool m_TransformDirty = true;
    bool m_BoundsDirty = true;
    // Set by light pre-pass culling when a material has no pre-pass subshader.
    bool m_NeedsForwardLights = false;
    TransformInfo m_TransformInfo;
    // Owned by the concrete class; null when none.
    CustomPropertyBlock* m_CustomProperties = nullptr;
    uint32_t m_CustomPropertiesHash = 0;
    // Sorting order (16 bits) << 16 | sorting layer index (16 bits).
    uint32_t m_SortingKey = 0;
};

// Copies the drawable's custom float, vector and matrix values that the
// shader's active subshader reads into material (textures are not applied).
// Nothing without a block, without a shader or when the subshader reads none.
void ApplyCustomPropertiesToMaterial(const BaseRenderer& renderer, Kelto::Material& material, const Shader* shader,
                                     int subShaderIndex);

// Per draw: the device's inverse scale and its "kelto_Scale" := (0, 0, fade,
// inverseScale); the global keyword "ENABLE_LOD_FADE" off when fade is
// exactly 0.999, on otherwise.
void SetupLODFadeAndInverseScale(GfxDevice& device, float fade, float inverseScale);
// The keyword's ID (registered on first use).
int GetLODFadeKeyword();
