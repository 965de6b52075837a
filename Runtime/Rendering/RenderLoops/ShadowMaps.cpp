/*
 * Picks a size and format for one light's shadow map, draws the casters into it, and blurs
 * screen-space shadow textures. RenderShadowMap drives the main path: it fills the split data,
 * shrinks the map until it fits a memory budget, culls and collects casters, then branches by
 * light type. Every branch sets view, projection and split masks first and then calls
 * RenderShadowCasters, which builds sort keys and draws in key order. Directional lights fit all
 * their splits before any is drawn, because casters are assigned against the whole set. Results
 * travel through the returned pool texture, the matrices, ShadowCullData, the device's builtin
 * parameters and the global property sheet.
 */
#include "Runtime/Rendering/RenderLoops/ShadowMaps.h"

#include "Runtime/Rendering/RenderLoops/RenderLoop_Local.h"

#include "Runtime/Rendering/Shadows/CullingOutput.h"
#include "Runtime/Rendering/Shadows/ShadowCasters.h"
#include "Runtime/Rendering/Shadows/ShadowKeywords.h"
#include "Runtime/Rendering/Shadows/ShadowMapLayout.h"

#include "Runtime/Rendering/ActiveLights.h"
#include "Runtime/Rendering/BaseRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Rendering/RenderingServices.h"

#include "Runtime/Renderers/BatchCollector.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"

#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Core/Math/FrustumGeometry.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr int kShadowMapFilterPoint = 0;
constexpr int kShadowMapFilterBilinear = 1;
const FastPropertyName s_ShadowProjectionParams("_ShadowProjectionParams");
const FastPropertyName s_ShadowMapTexture("_ShadowMapTexture");
const FastPropertyName s_ShadowBlurParams("kelto_ShadowBlurParams");
const FastPropertyName s_BlurMainTex("_MainTex");
const FastPropertyName s_BlurOffsets[8] = {
    FastPropertyName("_BlurOffsets0"), FastPropertyName("_BlurOffsets1"), FastPropertyName("_BlurOffsets2"),
    FastPropertyName("_BlurOffsets3"), FastPropertyName("_BlurOffsets4"), FastPropertyName("_BlurOffsets5"),
    FastPropertyName("_BlurOffsets6"), FastPropertyName("_BlurOffsets7")};
// Tap offsets for the blur, in units of the blur radius; BlurScreenShadows multiplies them by the
// radius and the texel size before passing them to the material.
constexpr float kBlurDisc[8][2] = {{-0.957152f, -0.387798f}, {-0.799006f, 0.953368f},  {0.940856f, 0.726248f},
                                   {0.59923f, -0.8810998f},  {-0.288248f, -0.8555254f}, {0.038728f, 0.890072f},
                                   {0.9541f, -0.130284f},    {-0.455428f, 0.317178f}};
int32_t s_PlainBlurMaterial = 0;
int32_t s_RotatedBlurMaterial = 0;

// Rotation rows of the six cube face views.
constexpr float kCubeFaceBasis[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// The fit of one directional split. The defaults describe a split that is not drawn:
// CalculateDirectionalSplit sets enabled as its last step, so an early return leaves it false.
struct ShadowCascade
{
    bool enabled = false;
    Matrix4x4f shadowMatrix = Matrix4x4f::Identity();
    Matrix4x4f view = Matrix4x4f::Identity();
    Matrix4x4f projection = Matrix4x4f::Identity();
    Vector3f sphereCenter = Vector3f(0, 0, 0);
    // Only projection mode 1 replaces this. In the other modes the caller squares it to 1e18, a
    // squared radius so large that practically any point lies inside.
    float sphereRadius = -1e9f;
    float splitNear = 0;
    float splitFar = 0;
    float depthNear = 0;
    float depthFar = 0;
};

// Maps clip coordinates from -1..1 to 0..1 on all three axes by v * 0.5 + 0.5, so -1 becomes 0, 0
// becomes 0.5 and 1 becomes 1.
Matrix4x4f ShadowTextureBias()
{
    Matrix4x4f bias;
    bias.SetIdentity();
    for (int i = 0; i < 3; ++i)
    {
        bias.Get(i, i) = 0.5f;
        bias.Get(i, 3) = 0.5f;
    }
    return bias;
}

// Recognises bounds that nothing was added to, where a corner is still infinite on all three axes.
// A finite box does not count as empty, even when its minimum exceeds its maximum.
bool IsBoundsEmpty(const MinMaxAABB& b)
{
    return (b.m_Min.x == std::numeric_limits<float>::infinity() && b.m_Min.y == std::numeric_limits<float>::infinity() &&
            b.m_Min.z == std::numeric_limits<float>::infinity()) ||
           (b.m_Max.x == -std::numeric_limits<float>::infinity() &&
            b.m_Max.y == -std::numeric_limits<float>::infinity() &&
            b.m_Max.z == -std::numeric_limits<float>::infinity());
}

void SetShadowProjectionParams(float nearPlane, float farPlane)
{
    if (Shadewright::PropertySheet* global = Shadewright::GetGlobalPropertySheet())
        global->SetVectorXYZW(s_ShadowProjectionParams.index, 0, nearPlane, farPlane, 0);
}

// Counts two bytes per texel on top of the colour format's bytes, and six faces for a cube. With a
// 4-byte format, 1024 x 1024 gives 6144 KB, or 36864 KB as a cube. The widening to 64 bits comes
// before the multiplication so that large sizes do not overflow.
int64_t EstimateShadowMapKB(int width, int height, int format, bool cube)
{
    const int64_t bytes = int64_t(width) * height * (2 + RenderTexture::GetColorFormatBytes(format));
    return (cube ? bytes * 6 : bytes) / 1024;
}

void MarkCastersVisible(const CullingOutput& visible)
{
    if (RendererScene* scene = GetRendererScenePtr())
    {
        const VisibleIndexList& statics = visible.visible[kStaticRenderers];
        const VisibleIndexList& dynamics = visible.visible[kDynamicRenderers];
        scene->MarkVisible(statics.indices.data(), size_t(statics.size), dynamics.indices.data(),
                           size_t(dynamics.size));
    }
}

// Brings the transform up to date on demand. It runs before the sort key reads the transform type
// and again before the matrix is batched; clearing both flags makes the repeated call cheap.
void EnsureCasterTransform(BaseRenderer& renderer)
{
    if (renderer.m_TransformDirty || renderer.m_BoundsDirty)
    {
        renderer.UpdateTransformInfo();
        renderer.m_TransformDirty = false;
        renderer.m_BoundsDirty = false;
    }
}

// Corners of the camera frustum in view space (stable fit) from its
// projection for the given near and far.
Matrix4x4f CameraProjectionFor(Camera& camera, float nearPlane, float farPlane)
{
    Matrix4x4f projection;
    if (camera.GetOrthographic())
    {
        // The orthographic size is half the view height, so size 5 with aspect 2 spans -10..10
        // across and -5..5 up.
        const float size = camera.GetOrthographicSize(), aspect = camera.GetAspect();
        projection.SetOrtho(-size * aspect, size * aspect, -size, size, nearPlane, farPlane);
    }
    else
        projection.SetPerspective(camera.GetFov(), camera.GetAspect(), nearPlane, farPlane);
    return projection;
}

// Grows an interval value by value. It starts inverted so that the first Add sets both ends;
// before that Extent is minus infinity and Middle is not a number, so add at least one value
// before reading either.
struct Range
{
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();
    void Add(float v)
    {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    float Extent() const { return high - low; }
    float Middle() const { return (high + low) * 0.5f; }
};

// Fits an orthographic light view around split k. Mode 1 encloses the frustum slice in a sphere,
// mode 0 uses the hull points computed from the slice and the receivers, and any other mode uses
// the slice corners directly. Extents are measured along the light's axes from a provisional eye,
// which is then centred, snapped to texels and pulled back.
void CalculateDirectionalSplit(ShadowCullData& data, const Light& light, const MinMaxAABB& casterBounds,
                               const MinMaxAABB& receiverBounds, int k, int cellWidth, int cellHeight,
                               ShadowCascade& out)
{
    Camera& camera = *data.camera;
    const int projectionMode = GetQualityShadowProjection();
    const float pn = data.projectionNear, pf = data.projectionFar;
    float scale = 1.0f;
    const Matrix4x4f cameraProjection = CameraProjectionFor(camera, pn, pf);
    if (projectionMode == 1)
    {
        Matrix4x4f inverse;
        InvertMatrix4x4General(cameraProjection, inverse);
        Vector3f corner;
        inverse.PerspectiveMultiplyPoint3(Vector3f(1, 1, 1), corner);
        const float shift = GetShadowSphereShift(camera.GetFov());
        // For a perspective camera, c is the squared length of a frustum corner at depth 1. The
        // formula solves c*s*s - 2*shift*s + shift*shift = (1 - shift)*(1 - shift): a sphere
        // centred at depth shift with radius 1 - shift passes through the corners at depth s and
        // ends at depth 1. Shortening the frustum by s thus keeps the sphere within the shadow
        // distance. With shift 0 and c 4, s is 0.5.
        const float c = SqrMagnitude(corner) / (pf * pf);
        if (c > 0)
            scale = (shift + std::sqrt(shift * shift + c * ((1 - shift) * (1 - shift) - shift * shift))) / c;
    }
    // The fraction of the projection's depth range that receives shadows. Near zero the shadow
    // distance ends at or before the near plane, and the split stays disabled.
    const float t = (data.shadowDistance * scale - pn) / (pf - pn);
    if (t <= 0.00001f)
        return;
    // Split percentages apply to the shadowed part only. With near 1, far 101 and t 0.5,
    // percentages 0 and 0.2 give a split from 1 to 11.
    out.splitNear = pn + (pf - pn) * t * data.splitPercentages[k];
    out.splitFar = pn + (pf - pn) * t * data.splitPercentages[k + 1];
    Vector3f frustum[8];
    // Mode 1 takes the corners in view space, where they do not depend on the camera's position or
    // rotation, so the sphere keeps its radius while the camera moves. The other modes take them
    // in world space.
    if (projectionMode == 1)
    {
        Matrix4x4f inverse;
        InvertMatrix4x4General(cameraProjection, inverse);
        ExtractFrustumCorners(inverse, frustum);
    }
    else
        ExtractFrustumCorners(data.clipToWorld, frustum);
    Vector3f corners[8];
    LerpFrustumCorners(frustum, corners, t * data.splitPercentages[k], t * data.splitPercentages[k + 1]);

    // The rows of the world-to-light rotation are the light's axes in world space, so a dot
    // product with one gives the coordinate along it.
    const Matrix4x4f& worldToLight = light.GetWorldToLocalMatrix();
    const Vector3f right(worldToLight.Get(0, 0), worldToLight.Get(0, 1), worldToLight.Get(0, 2));
    const Vector3f up(worldToLight.Get(1, 0), worldToLight.Get(1, 1), worldToLight.Get(1, 2));
    const Vector3f forward(worldToLight.Get(2, 0), worldToLight.Get(2, 1), worldToLight.Get(2, 2));

    std::vector<Vector3f> hull;
    if (projectionMode == 0)
    {
        CalculateLightHullPoints(corners, forward, receiverBounds, hull);
        // An empty hull leaves nothing to fit. The split stays disabled and the caller skips
        // drawing it.
        if (hull.empty())
        {
            out.projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10);
            return;
        }
    }

    const Vector3f casterCenter = (casterBounds.m_Min + casterBounds.m_Max) * 0.5f;
    const float halfDiagonal = Magnitude(casterBounds.m_Max - casterBounds.m_Min) * 0.5f;
    // Starts behind the casters: half the box diagonal bounds its reach in any direction, and the
    // factor 1.2 adds a margin. All ranges below are relative to this point, so it must not move
    // until they are complete.
    Vector3f eye = casterCenter - forward * (halfDiagonal * 1.2f);

    MinMaxAABB both = casterBounds;
    both.Encapsulate(receiverBounds.m_Min);
    both.Encapsulate(receiverBounds.m_Max);
    Range depth;
    // The bits of i choose the minimum or maximum on each axis, which visits all eight corners; i
    // = 5 takes maximum x, minimum y and maximum z. Casters and receivers both count, so the depth
    // range covers the two together.
    for (int i = 0; i < 8; ++i)
    {
        const Vector3f p((i & 1) ? both.m_Max.x : both.m_Min.x, (i & 2) ? both.m_Max.y : both.m_Min.y,
                         (i & 4) ? both.m_Max.z : both.m_Min.z);
        depth.Add(Dot(p - eye, forward));
    }
    const float halfDepth = depth.Extent() * 0.5f;

    Range across, along;
    if (projectionMode == 1)
    {
        Vector3f center;
        float radius;
        CalculateFrustumSliceSphere(corners, center, radius);
        // The view-space z of the centre is its depth, so this has to be read before the centre is
        // moved to world space. A centre at depth 30 with radius 25 reaches 55, which a shadow
        // distance of 50 cuts to 50.
        out.splitFar = std::min(data.shadowDistance, std::fabs(center.z) + radius);
        center = camera.GetCameraToWorldMatrix().MultiplyPoint3(center);
        out.sphereCenter = center;
        out.sphereRadius = radius;
        const float x = Dot(center - eye, right), y = Dot(center - eye, up);
        across.Add(x - radius);
        across.Add(x + radius);
        along.Add(y - radius);
        along.Add(y + radius);
    }
    else if (projectionMode == 0)
    {
        for (const Vector3f& p : hull)
        {
            across.Add(Dot(p - eye, right));
            along.Add(Dot(p - eye, up));
        }
    }
    else
    {
        for (const Vector3f& p : corners)
        {
            across.Add(Dot(p - eye, right));
            along.Add(Dot(p - eye, up));
        }
    }
    const float rightExtent = across.Extent(), upExtent = along.Extent();
    // Moves the eye to the middle of the measured box on all three axes, which lets the projection
    // below be symmetric.
    eye += forward * depth.Middle() + up * along.Middle() + right * across.Middle();
    // Snap to whole texels so the map does not shimmer as the camera moves.
    if (rightExtent > 0 && cellWidth > 0)
        eye -= right * float(std::fmod(double(Dot(right, eye)), double(rightExtent) / cellWidth));
    // An extent of 64 over 512 texels makes a texel 0.125 units; an eye at 3.2 along the axis has
    // remainder 0.075 and moves to 3.125. The grid itself holds still only while the extent is
    // constant, as with the sphere of mode 1.
    if (upExtent > 0 && cellHeight > 0)
        eye -= up * float(std::fmod(double(Dot(up, eye)), double(upExtent) / cellHeight));
    // From the middle, 1.1 half depths back puts the box between 0.1 and 2.1 half depths in front
    // of the eye. The planes at 0.1 and 2.2 therefore enclose it: with a half depth of 10, the box
    // spans 1..21 and the planes lie at 1 and 22.
    eye -= forward * (halfDepth * 1.1f);

    out.depthNear = 0.1f * halfDepth;
    out.depthFar = 2.2f * halfDepth;
    out.projection.SetOrtho(-rightExtent / 2, rightExtent / 2, -upExtent / 2, upExtent / 2, out.depthNear,
                            out.depthFar);
    Matrix4x4f lightMatrix;
    // The view looks down its negative z axis, so the third axis is the reversed light direction.
    // Inverting this placement gives the world-to-view matrix.
    lightMatrix.SetAxesAndPosition(eye, right, up, -forward);
    InvertMatrix4x4Affine(lightMatrix, out.view);
    // Takes a world position to 0..1 over the split's own area; the caller then moves that into
    // the split's cell of the map.
    out.shadowMatrix = ShadowTextureBias() * out.projection * out.view;
    out.enabled = true;
}

// One draw: a sort key plus indices into the caster and part vectors, which must stay unchanged
// until drawing ends.
struct CasterEntry
{
    uint64_t key;
    int32_t caster;
    int32_t part;
};

// Draws the entries in key order and sets the shader pass again only when the state changes, so
// neighbouring entries with equal state can share a batch.
void RenderCasterEntries(std::vector<CasterEntry>& entries, const std::vector<ShadowCaster>& casters,
                         const std::vector<ShadowCasterPart>& parts)
{
    if (entries.empty())
        return;
    // The comparison is signed, so keys with the top bit set come first. Entries with equal state
    // are still adjacent, which is all the grouping needs.
    std::sort(entries.begin(), entries.end(),
              [](const CasterEntry& a, const CasterEntry& b) { return int64_t(a.key) < int64_t(b.key); });
    BatchCollector batch;
    const ChannelBindings* channels = nullptr;
    uint64_t previousKey = 0;
    uint32_t previousHash = 0;
    bool first = true;
    for (const CasterEntry& entry : entries)
    {
        BaseRenderer& renderer = *casters[size_t(entry.caster)].renderer;
        const ShadowCasterPart& part = parts[size_t(entry.part)];
        EnsureCasterTransform(renderer);
        ApplyCustomPropertiesToMaterial(renderer, *part.material, part.shader, part.subShaderIndex);
        // Drops the 14 depth bits, leaving material, mesh and transform type. Low parts 0x54001
        // and 0x54FFF both become 0x54000, so a difference in depth alone does not end a batch.
        const uint64_t stateKey = entry.key & ~uint64_t(0x3FFF);
        // Custom properties are not part of the key, so their hash is compared separately. The
        // flush must come before the new pass is set, because the collected draws belong to the
        // old state.
        if (first || stateKey != previousKey || renderer.m_CustomPropertiesHash != previousHash)
        {
            batch.Flush();
            channels = part.material->SetShadowCasterPassWithShader(part.shader, part.subShaderIndex);
        }
        first = false;
        previousKey = stateKey;
        previousHash = renderer.m_CustomPropertiesHash;
        // When the pass could not be set, its entries are skipped until a state change sets
        // another one.
        if (channels)
            batch.Add(renderer, part.subsetIndex, *channels, renderer.m_TransformInfo.worldMatrix,
                      renderer.m_TransformInfo.transformType);
    }
    batch.Flush();
}
} // namespace

// Expects target, viewport, view and projection to be set already. It puts the view and world
// matrices back afterwards, since drawing the batches may change them.
void RenderShadowCasters(int splitIndex, const std::vector<ShadowCaster>& casters,
                         const std::vector<ShadowCasterPart>& parts, const ShadowCullData& data)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    device.SetInverseScale(1.0f);
    std::vector<CasterEntry> entries;
    for (size_t c = 0; c < casters.size(); ++c)
    {
        const ShadowCaster& caster = casters[c];
        // Each bit stands for one split: a mask of 5 draws the caster in splits 0 and 2.
        if (!(caster.splitMask & (1u << splitIndex)))
            continue;
        for (int32_t p = caster.partsStart; p < caster.partsEnd; ++p)
        {
            BaseRenderer& renderer = *caster.renderer;
            EnsureCasterTransform(renderer);
            // Depth for sorting comes from the culling matrix in data, not from the light's view,
            // and uses the centre of the caster's bounds.
            const Vector4f clip = data.cullingWorldToClip.MultiplyVector4(Vector4f(caster.worldAABB->m_Center, 1));
            const float v = clip.w != 0 ? std::max(clip.z / clip.w, 0.0f) : 0.0f;
            // Packs depth into 14 bits: 0.5 becomes 8191, and values above 1 take the maximum
            // 0x3FFF. Negative depths and a zero w were already turned into 0.
            const uint32_t quantised = v > 1 ? 0x3FFFu : uint32_t(v * 16383.0f) & 0x3FFFu;
            Kelto::Material& material = *parts[size_t(p)].material;
            if (!material.GetPropertiesIfBuilt())
                material.BuildProperties();
            // Bits 0-13 hold depth, 14-15 the transform type and 16-31 the low 16 bits of the mesh
            // key; the material hash fills the upper half of the key. Depth 0x1FFF, type 1 and
            // mesh key 3 give 0x35FFF.
            const uint32_t low = quantised | (uint32_t(renderer.m_TransformInfo.transformType & 3) << 14) |
                                 (uint32_t(renderer.GetMeshSortKey()) << 16);
            entries.push_back({(uint64_t(material.GetStateHash()) << 32) | low, int32_t(c), p});
        }
    }
    device.GetFrameStats().draw.coreCounter += int32_t(entries.size());
    RenderCasterEntries(entries, casters, parts);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// The early returns before the pool call have nothing to give back; after it, each failure path
// must release the texture. Split fields of data are overwritten even when the result is null. For
// a point light no matrix below splitCount is written.
RenderTexture* RenderShadowMap(ShadowCullData& data, const ActiveLight& active, const MinMaxAABB& receiverBounds,
                               Matrix4x4f outMatrices[4])
{
    if (IsBoundsEmpty(receiverBounds) || !data.camera)
        return nullptr;
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (!pool)
        return nullptr;
    const Light& light = *active.light;
    const GraphicsCaps& caps = g_GraphicsCaps;
    Camera& camera = *data.camera;
    const int type = light.GetType();
    // A higher resolution setting means a smaller shift: setting 3 gives 0 and setting 0 gives 3.
    data.resolutionShift = 3 - light.GetShadowResolution();

    const bool directional = type == kLightDirectional;
    data.splitCount = GetShadowSplitCount(directional, camera.GetOrthographic(), caps.hasShadowCollectorPass,
                                          GetQualityShadowCascades());
    if (directional && !camera.GetOrthographic())
        CalculateSplitDistances(data.splitCount, camera.GetNear(), data.shadowDistance, data.splitDistances,
                                data.splitPercentages);
    else
    {
        data.splitDistances[0] = camera.GetNear();
        data.splitDistances[1] = data.shadowDistance;
        data.splitPercentages[0] = 0;
        data.splitPercentages[1] = 1;
    }
    // No squared distance is below minus infinity, so a slot left like this contains no point in a
    // distance test.
    for (Vector4f& sphere : data.splitSpheres)
        sphere = Vector4f(0, 0, 0, -std::numeric_limits<float>::infinity());
    for (int i = data.splitCount; i < 4; ++i)
        outMatrices[i].SetZero();

    ShadowMapSizeInput sizeInput;
    sizeInput.lightType = type;
    sizeInput.viewWidth = data.viewWidth;
    sizeInput.viewHeight = data.viewHeight;
    sizeInput.rectWidth = active.screenRect.width;
    sizeInput.rectHeight = active.screenRect.height;
    sizeInput.resolutionShift = data.resolutionShift;
    sizeInput.videoMemoryMB = caps.videoMemoryMB;
    sizeInput.maxRenderBufferSize = caps.maxRenderTextureSize;
    sizeInput.maxCubeMapSize = caps.maxCubeMapSize;
    const int size = CalculateShadowMapSize(sizeInput);

    const bool cube = type == kLightPoint;
    if (cube && !caps.hasRenderToCubemap)
        return nullptr;
    int width = size;
    // Two splits halve the height so that cells side by side stay square: size 1024 gives 1024 x
    // 512 with two 512 x 512 cells.
    int height = !cube && data.splitCount == 2 ? size / 2 : size;
    // A point light keeps this colour format; only the other types switch to a shadow or depth
    // format.
    int format = RenderTexture::kFormatARGB32;
    if (!cube)
    {
        format = caps.hasNativeShadowMaps ? RenderTexture::kFormatShadowMap : RenderTexture::kFormatDepth;
        if (type == kLightSpot && caps.avoidNativeShadowMapsForSpotLights)
            format = RenderTexture::kFormatDepth;
    }

    GfxDevice& device = GetGfxDevice();
    // Allows 30 percent of the video memory that render textures have not taken. With 256 MB in
    // total and 64 MB taken, that is 196608 KB * 0.3, cut to 58982 KB. The result can be negative,
    // and then no size fits.
    const int64_t budgetKB = int64_t(
        double(int64_t(caps.videoMemoryMB * 1024) - device.GetRenderTextureMemory() / 1024) * 0.3);
    while (EstimateShadowMapKB(width, height, format, cube) >= budgetKB)
    {
        // True when this halving brings a side below 5, since 9 / 2 is 4. The loop then ends and
        // the size check below returns null, so a budget that can never be met does not loop
        // forever.
        const bool last = width < 10 || height <= 9;
        width /= 2;
        height /= 2;
        if (last)
            break;
    }
    if (width < 5 || height < 5)
        return nullptr;

    RenderTexture* texture = pool->Get(width, height, 1, format, cube ? TemporaryRenderTexturePool::kFlagCubemap : 0,
                                       TemporaryRenderTexturePool::kReadWriteDefault, 1);
    if (!texture)
        return nullptr;
    // Bilinear filtering suits only the native shadow format, where the hardware blends comparison
    // results. On plain depth it would blend the depths themselves and give false values at edges.
    const bool filtered = format == RenderTexture::kFormatShadowMap &&
                          (caps.hasShadowCollectorPass || light.GetShadowSettings().m_Type == 2) &&
                          !caps.avoidFilteredShadowMaps;
    texture->SetFilterMode(filtered ? kShadowMapFilterBilinear : kShadowMapFilterPoint);
    if (!texture->Create())
    {
        pool->Release(texture);
        return nullptr;
    }

    CullingOutput visible;
    CullShadowCasters(light, data, data.cullingParameters.excludeLightmappedShadowCasters, visible);
    MarkCastersVisible(visible);
    std::vector<ShadowCaster> casters;
    std::vector<ShadowCasterPart> parts;
    casters.reserve(64);
    parts.reserve(64);
    MinMaxAABB casterBounds;
    casterBounds.Init();
    CollectShadowCasterParts(light, data, visible, casterBounds, casters, parts);
    if (casters.empty())
    {
        pool->Release(texture);
        return nullptr;
    }
    // Bounds that are still infinite would turn the caster centre into not-a-number in the split
    // fit, so the receivers stand in for them.
    if (IsBoundsEmpty(casterBounds))
        casterBounds = receiverBounds;

    // Wireframe would rasterise only triangle edges and leave holes in the shadows. It is restored
    // before returning.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    // The caller's target comes back afterwards (its viewport the caller sets).
    RenderTexture* previousTarget = RenderTexture::GetActive();
    const float bias = light.GetShadowSettings().m_Bias;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const ColorRGBA white(1, 1, 1, 1);
    if (directional)
    {
        RenderTexture::SetActive(texture);
        ClearCurrentViewport(kGfxClearAll, white, 1.0f, 0);
        int columns, rows;
        GetShadowSplitGrid(data.splitCount, columns, rows);
        const int cellWidth = width / columns, cellHeight = height / rows;
        ShadowCascade cascades[kMaxShadowCascades];
        ShadowSplitSphere splits[kMaxShadowCascades];
        // Two passes are needed: this one fits every split and records its sphere, so that
        // AssignCastersToSplits can set the masks the drawing pass reads.
        for (int k = 0; k < data.splitCount; ++k)
        {
            CalculateDirectionalSplit(data, light, casterBounds, receiverBounds, k, cellWidth, cellHeight,
                                      cascades[k]);
            outMatrices[k] = cascades[k].shadowMatrix;
            const float radius = cascades[k].sphereRadius;
            data.splitSpheres[k] = Vector4f(cascades[k].sphereCenter, radius * radius);
            splits[k].valid = cascades[k].enabled;
            splits[k].center = cascades[k].sphereCenter;
            splits[k].radius = radius;
            splits[k].splitNear = cascades[k].splitNear;
            splits[k].splitFar = cascades[k].splitFar;
        }
        const Matrix4x4f& worldToLight = light.GetWorldToLocalMatrix();
        AssignCastersToSplits(casters, splits, data.splitCount,
                              Vector3f(worldToLight.Get(0, 0), worldToLight.Get(0, 1), worldToLight.Get(0, 2)),
                              Vector3f(worldToLight.Get(1, 0), worldToLight.Get(1, 1), worldToLight.Get(1, 2)),
                              light.GetDirection(), data);
        for (int k = 0; k < data.splitCount; ++k)
        {
            const ShadowCascade& cascade = cascades[k];
            // The cell of a disabled split keeps its cleared depth, and its matrix becomes
            // identity.
            if (!cascade.enabled)
            {
                outMatrices[k].SetIdentity();
                continue;
            }
            const int column = k % columns, row = k / columns;
            device.SetProjectionMatrix(cascade.projection);
            device.SetViewMatrix(cascade.view);
            // Scales the bias by the depth scale of the device's projection, so it has to follow
            // SetProjectionMatrix. Where that entry is -0.1, a bias of 0.05 becomes 0.005.
            values.vectors[kShaderVecLightShadowBias] =
                Vector4f(-(bias * device.GetDeviceProjectionMatrix().Get(2, 2)), 1.0f, 0, 0);
            SetShadowProjectionParams(cascade.depthNear, cascade.depthFar);
            // Squeezes 0..1 into the split's cell. In a 2 x 2 grid, split 3 has column 1 and row
            // 1, so both coordinates run from 0.5 to 1.
            Matrix4x4f atlas;
            atlas.SetIdentity();
            atlas.Get(0, 0) = 1.0f / float(columns);
            atlas.Get(1, 1) = 1.0f / float(rows);
            atlas.Get(0, 3) = float(column) / float(columns);
            atlas.Get(1, 3) = float(row) / float(rows);
            outMatrices[k] = atlas * outMatrices[k];
            const int x = column * cellWidth, y = row * cellHeight;
            // A single split leaves a one-texel border at the cleared far depth, so the outermost
            // texels never hold a caster. Several splits fill their cells completely.
            if (data.splitCount == 1)
                device.SetViewport(x + 1, y + 1, cellWidth - 2, cellHeight - 2);
            else
                device.SetViewport(x, y, cellWidth, cellHeight);
            RenderShadowCasters(k, casters, parts, data);
        }
    }
    else if (type == kLightSpot)
    {
        RenderTexture::SetActive(texture);
        ClearCurrentViewport(kGfxClearAll, white, 1.0f, 0);
        Matrix4x4f flip, view, projection;
        // The light looks along its positive z axis while the projection expects negative z, hence
        // the flip.
        flip.SetScale(Vector3f(1, 1, -1));
        view = flip * light.GetWorldToLocalMatrix();
        const float range = light.GetRange();
        projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), range * 0.04f, range);
        device.SetViewMatrix(view);
        device.SetProjectionMatrix(projection);
        values.vectors[kShaderVecLightShadowBias] = Vector4f(bias, 0, 0, 0);
        outMatrices[0] = ShadowTextureBias() * projection * view;
        SetShadowProjectionParams(range * 0.04f, range);
        // There is just one view, so every caster gets bit 0 and is drawn as split 0.
        for (ShadowCaster& caster : casters)
            caster.splitMask = 1;
        RenderShadowCasters(0, casters, parts, data);
    }
    else if (cube)
    {
        const Vector3f position = light.GetWorldPosition();
        const float range = light.GetRange();
        values.vectors[kShaderVecLightPositionRange] = Vector4f(position, 1.0f / range);
        // The near plane is 1 percent of the range but at most 0.01: range 0.5 gives 0.005 and
        // range 10 gives 0.01. The far plane lies 1 percent past the range, so casters at its very
        // end are not clipped.
        const float nearPlane = std::min(range * 0.01f, 0.01f), farPlane = range * 1.01f;
        Matrix4x4f projection;
        projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
        for (int face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(texture, 0, face);
            ClearCurrentViewport(kGfxClearAll, white, 1.0f, 0);
            Matrix4x4f basis, translate;
            basis.SetAxesAsRows(Vector3f(kCubeFaceBasis[face][0]), Vector3f(kCubeFaceBasis[face][1]),
                                Vector3f(kCubeFaceBasis[face][2]));
            translate.SetTranslate(-position);
            const Matrix4x4f view = basis * translate;
            device.SetViewMatrix(view);
            device.SetProjectionMatrix(projection);
            SetShadowProjectionParams(nearPlane, farPlane);
            // The split mask serves as a flag for the current face and is rewritten for each one,
            // so a caster is drawn only into faces whose planes its bounds meet.
            Plane planes[6];
            ExtractProjectionPlanes(projection * view, planes);
            for (ShadowCaster& caster : casters)
                caster.splitMask = IntersectAABBPlanes(*caster.worldAABB, planes, 4) ? 1u : 0u;
            RenderShadowCasters(0, casters, parts, data);
        }
    }
    RenderTexture::SetActive(previousTarget);
    device.SetWireframe(wireframe);
    return texture;
}

void ReleaseShadowMap(RenderTexture* texture)
{
    if (texture)
    {
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
            pool->Release(texture);
    }
}

// For a 1024-texel side the offset is 0.5 / 1024, about 0.000488, in texture coordinates.
void SetShadowMapOffsets(const RenderTexture* texture)
{
    Vector4f* v = GetGfxDevice().GetBuiltinParamValues().vectors;
    const float x = texture ? 0.5f / float(texture->GetWidth()) : 0, y = texture ? 0.5f / float(texture->GetHeight()) : 0;
    v[kShaderVecShadowOffsets0 + 0] = Vector4f(-x, -y, 0, 0);
    v[kShaderVecShadowOffsets0 + 1] = Vector4f(x, -y, 0, 0);
    v[kShaderVecShadowOffsets0 + 2] = Vector4f(-x, y, 0, 0);
    v[kShaderVecShadowOffsets0 + 3] = Vector4f(x, y, 0, 0);
}

void SetShadowMapTexture(RenderTexture* texture)
{
    if (Shadewright::PropertySheet* global = Shadewright::GetGlobalPropertySheet())
        global->SetTexture(s_ShadowMapTexture.index, texture);
}

// Ownership passes through the return value: on success input is back in the pool and must not be
// used again, otherwise the caller still holds it. The output is left as the active render target.
RenderTexture* BlurScreenShadows(RenderTexture* input, float cameraFar, float softness, float softnessFade)
{
    GfxDevice& device = GetGfxDevice();
    // Both values are divided by the far distance, which must not be zero: with far 100 and fade 1
    // they are 0.002 and 0.04.
    if (Shadewright::PropertySheet* global = Shadewright::GetGlobalPropertySheet())
        global->SetVectorXYZW(s_ShadowBlurParams.index, 0.2f / cameraFar, 4 * softnessFade / cameraFar, 0, 0);
    input->SetFilterMode(kShadowMapFilterPoint);
    Kelto::Material* plain =
        GetHiddenShaderMaterial(s_PlainBlurMaterial, "Hidden/Shadow-ScreenBlur", "Shadow-ScreenBlur.shader");
    Kelto::Material* rotated = GetHiddenShaderMaterial(s_RotatedBlurMaterial, "Hidden/Shadow-ScreenBlurRotated",
                                                       "Shadow-ScreenBlurRotated.shader");
    Kelto::Material* material = plain;
    // The rotated shader is preferred when supported, with the softness cut by a fifth; otherwise
    // the plain material stays in use.
    if (rotated && rotated->GetShader() && rotated->GetShader()->IsSupported())
    {
        material = rotated;
        softness *= 0.8f;
    }
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    const RectInt viewport = GetRenderManager().GetCurrentViewport();
    RenderTexture* output = material && pool ? pool->Get(std::max(1, viewport.width), std::max(1, viewport.height), 0,
                                                         RenderTexture::kFormatARGB32, 0, 0, 1)
                                             : nullptr;
    if (!output)
        return input;
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    RenderTexture::SetActive(output);
    device.Clear(kGfxClearColor, ColorRGBA(1, 0, 1, 0), 1.0f, 0);
    // The radius is in texels, and the texel size turns it into texture coordinates. A radius of 2
    // on a 1000-texel width gives ox 0.002, so the third tap lands about 0.00188 to the right.
    const float radius = softness * GetShadowBlurScale(float(viewport.width), float(viewport.height));
    const float ox = radius * input->GetTexelSizeX(), oy = radius * input->GetTexelSizeY();
    for (int i = 0; i < 8; ++i)
    {
        material->SetColor(s_BlurOffsets[i].index, ColorRGBA(ox * kBlurDisc[i][0], oy * kBlurDisc[i][1], 0, 0));
    }
    material->SetTexture(s_BlurMainTex.index, input);
    DrawFullScreenPass(*material, 0);
    device.SetWireframe(wireframe);
    // Released only after the draw that samples it, since the pool may hand the texture out again.
    pool->Release(input);
    return output;
}
