/*
 * Draws a camera's opaque objects in three phases: a base phase that writes normals, depth and
 * stencil classes, a lighting phase, and a final phase that combines materials with the light
 * buffer. DoPrePassRenderLoop sorts the objects, gives stencil bits to layers that some light
 * leaves out, and runs the phases in that order, since each reads what the one before produced.
 * Objects without a suitable sub-shader go to leftOvers for the caller. Textures made on the way
 * are registered with the loop as temporary targets. The remaining functions choose depth surfaces
 * and supply hidden shaders, materials and screen-sized textures.
 */
#include "Runtime/Rendering/RenderLoops/PrePassRenderLoop.h"

#include "Runtime/Rendering/RenderLoops/RenderLoop_Local.h"
#include "Runtime/Rendering/RenderLoops/RenderLoop.h"

#include "Runtime/Rendering/Shadows/ShadowCullData.h"
#include "Runtime/Rendering/Shadows/ShadowKeywords.h"

#include "Runtime/Rendering/ActiveLights.h"
#include "Runtime/Rendering/BaseRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CullResults.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightManager.h"
#include "Runtime/Rendering/LightProbes.h"
#include "Runtime/Rendering/LightShaderSetup.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/Renderer.h"

#include "Runtime/Renderers/BatchCollector.h"

#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShaderKeywordRegistry.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"
#include "Runtime/Shaders/SubShader.h"

#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"

#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kPrePassPath = 3;
constexpr int kPrePassPointFilter = 0;
constexpr int kHiddenFlags = 13;
constexpr int kPrePassOwnDepthFormat = 2; // 24-bit depth with stencil
const FastPropertyName s_LightBufferName("_LightBuffer");
const FastPropertyName s_CameraDepthNormalsName("_CameraDepthNormalsTexture");
CachedShaderKeyword s_HDRLightPrePassOn("HDR_LIGHT_PREPASS_ON");
int32_t s_CombineDepthNormalsMaterial = 0;
int32_t s_CameraDepthShader = 0;

// Everything that forces a new set-up when it changes between neighbours. The null material in the
// defaults means that the first object never matches.
struct PrePassBatchState
{
    int transformType = -1;
    const Kelto::Material* material = nullptr;
    const Shader* shader = nullptr;
    int subShader = -1;
    uint32_t propertyBlockHash = 0;
    float inverseScale = 0;
    float lodFade = 0;
    int lightmapIndex = -1;
    Vector4f lightmapST = Vector4f(0, 0, 0, 0);
};

// Static-batched neighbours share a set-up; the final phase also needs equal
// lightmaps and a LOD fade equal within 0.000001 (the base phase: 0.0625).
bool SamePrePassBatch(const PrePassBatchState& a, const PrePassBatchState& b, bool finalPhase)
{
    // The inverse scale must also agree, because it is set on the device for the batch and not
    // passed with each object.
    if (a.transformType != b.transformType || a.material != b.material || a.shader != b.shader ||
        a.subShader != b.subShader || a.propertyBlockHash != b.propertyBlockHash ||
        std::fabs(a.inverseScale - b.inverseScale) >= 0.000001f)
        return false;
    if (!finalPhase)
        return std::fabs(a.lodFade - b.lodFade) < 0.0625f;
    return a.lightmapIndex == b.lightmapIndex && a.lightmapST == b.lightmapST &&
           std::fabs(a.lodFade - b.lodFade) < 0.000001f;
}

// Uses the index stored with the object when there is one, otherwise asks the shader. -1 means the
// object cannot take part in this path: the base phase then moves it to leftOvers and the final
// phase skips it, so both must use this same answer.
int PrePassSubShader(const RenderObjectData& object)
{
    if (object.subShaderIndex != -1)
        return object.subShaderIndex;
    const Shadewright::RuntimeShader* runtime = object.shader ? object.shader->GetRuntimeShader() : nullptr;
    return runtime ? runtime->GetPathSubShader(kPrePassPath) : -1;
}

// The renderer type is tested first because an intermediate renderer is not a Renderer, and the
// cast would be invalid for it.
bool RendererUsesProbes(const BaseRenderer& renderer)
{
    return renderer.GetRendererType() != kRendererIntermediate &&
           static_cast<const Renderer&>(renderer).GetUseLightProbes();
}

// An empty probe set is reported as null, so callers need only one test.
LightProbes* SceneProbes()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    LightProbes* probes = settings ? settings->GetLightProbesPtr() : nullptr;
    return probes && probes->GetProbeCount() > 0 ? probes : nullptr;
}

// Every visible pixel of the base phase replaces the stencil with its object's reference value.
// The write mask 0xEF leaves the bit worth 16 untouched.
GfxStencilState* PrePassBaseStencil()
{
    GfxStencilDesc desc;
    desc.stencilEnable = true;
    desc.readMask = 0xFF;
    desc.writeMask = 0xEF;
    desc.stencilFuncFront = desc.stencilFuncBack = kFuncAlways;
    desc.stencilPassOpFront = desc.stencilPassOpBack = kStencilOpReplace;
    return GetGfxDevice().CreateStencilState(desc);
}

// Fills the normals texture and the stencil, collects the objects that must be drawn forward, and
// grows receiverBounds around what can receive shadows. Null means the whole path is off for this
// camera.
RenderTexture* RenderPrePassBase(RenderLoop& loop, RenderObjectList& objects, PrePassOutputs& out,
                                 const int32_t* layerTable, MinMaxAABB& receiverBounds)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *loop.camera;
    GfxStencilState* stencil = PrePassBaseStencil();
    const bool ownDepth = PrePassNeedsOwnDepth(camera);
    RenderTexture* normals = GetScreenTemporary(camera, ownDepth ? kPrePassOwnDepthFormat : 0,
                                                RenderTexture::kFormatDefault);
    // A texture from the pool may still fail to be created. It goes straight back, and the
    // function continues as if none had been available.
    if (normals && !normals->Create())
    {
        GetTemporaryRenderTexturePool()->Release(normals);
        normals = nullptr;
    }
    if (!normals)
    {
        // Without a normals texture nothing can be lit here: all draw forward.
        out.leftOvers = objects;
        return nullptr;
    }
    // An own depth buffer starts cleared whatever the camera keeps.
    const bool clearsNothing = camera.GetClearFlags() == kClearNothing && !ownDepth;
    // The flags follow the clear below: 4 when only colour is cleared, 12 when depth is cleared
    // too.
    SetColorWithDepthActive(normals, GetPrePassDepthSurface(camera, normals), clearsNothing ? 4 : 12);
    AddTemporaryTarget(loop, normals->GetInstanceID());
    // A camera that clears nothing keeps its earlier depth, so new objects are still hidden by
    // what was drawn before. The normals are cleared in both cases.
    device.Clear(clearsNothing ? kGfxClearColor : kGfxClearAll, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
    device.SetViewMatrix(loop.worldToCamera);

    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    // In dual lightmap mode, probe-lit objects stay in the realtime class, so probes do not count
    // towards the class choice below.
    const bool probes = SceneProbes() && !(lightmaps && lightmaps->GetLightmapsMode() == kDualLightmapsMode);
    // Space for one object in sixteen is a starting guess: 160 objects reserve 10 places, and the
    // list grows beyond that if needed.
    out.leftOvers.reserve(objects.size() / 16);
    const ShadowCullData* cull = static_cast<const ShadowCullData*>(loop.shadowCullData);
    // Without shadow cull data the distance is 0, so an object lying wholly in front of the camera
    // counts as beyond it.
    const float shadowDistance = cull ? cull->shadowDistance : 0;
    // The third row of the view matrix points backwards from the camera, so its negation is the
    // viewing direction in world space.
    const Vector3f view = Vector3f(loop.worldToCamera.Get(2, 0), loop.worldToCamera.Get(2, 1),
                                   loop.worldToCamera.Get(2, 2)) * -1.0f;

    BatchCollector batch;
    PrePassBatchState previous;
    int counted = 0;
    int previousPass = -1, previousRef = -1;
    const ChannelBindings* channels = nullptr;
    for (const RenderObjectData& object : objects)
    {
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const AABB& bounds = node.transformInfo.worldAABB;
        // The absolute sum is half the box's depth along the view. Looking along z at depth 51
        // with a z extent of 2, the nearest point is at 49, so with a shadow distance of 50 the
        // object still counts as within range.
        const float nearest = object.viewDepth - (std::fabs(view.x) * bounds.m_Extent.x +
                                                  std::fabs(view.y) * bounds.m_Extent.y +
                                                  std::fabs(view.z) * bounds.m_Extent.z);
        const bool beyond = shadowDistance < object.viewDepth && shadowDistance < nearest;
        const bool receives = !beyond && renderer.m_ReceiveShadows;
        const int subShader = PrePassSubShader(object);
        if (subShader == -1)
        {
            // Objects drawn forward can receive shadows from the same map, so they have to widen
            // the bounds as well.
            if (receives)
            {
                receiverBounds.Encapsulate(bounds.GetMin());
                receiverBounds.Encapsulate(bounds.GetMax());
            }
            out.leftOvers.push_back(object);
            continue;
        }
        PrePassBatchState state{node.transformInfo.transformType, object.material, object.shader, subShader,
                                renderer.m_CustomPropertiesHash, node.transformInfo.invScale, node.lodFade};
        // The comparison is with the object that opened the batch, because previous is not updated
        // for objects that join. Small LOD fade differences therefore cannot add up along a long
        // batch.
        const bool batched = object.staticBatchIndex != 0 && SamePrePassBatch(state, previous, false);
        if (!batched)
        {
            // Collected geometry has to be drawn before the state for the next object is set, or
            // it would be drawn with the wrong values.
            batch.Flush();
            previous = state;
            counted = 0;
        }
        SetupLODFadeAndInverseScale(device, node.lodFade, node.transformInfo.invScale);
        ApplyCustomPropertiesToMaterial(renderer, *object.material, object.shader, subShader);
        int lightingClass = kPrePassClassRealtime;
        // Lightmapped and probe-lit objects share a class, which lets the lighting phase treat
        // surfaces that already have baked light differently from the rest.
        if (renderer.IsLightmapped() || (probes && RendererUsesProbes(renderer)))
            lightingClass = kPrePassClassLightmapped;
        const int layerBit = layerTable[1 + (renderer.GetLayer() & 31)];
        const Shadewright::SubShader& sub = object.shader->GetRuntimeShader()->GetSubShader(subShader);
        for (int pass = 0; pass < sub.GetPassCount(); ++pass)
        {
            // The upper 16 bits of the word hold the light mode. Passes meant for other phases are
            // left alone.
            if (int(sub.GetPass(pass)->GetLightModeWord() >> 16) != Shadewright::kLightModePrePassBase)
                continue;
            // The reference combines lighting class, distance flag and layer bit. A table entry of
            // 3 adds 8, and -1 adds nothing.
            const int reference =
                lightingClass + (beyond ? kPrePassBeyondShadowDistance : 0) + (layerBit >= 0 ? (1 << layerBit) : 0);
            bool setUp = true;
            // A new pass or stencil value ends the batch. Within a batch the first two draws are
            // set up in full, with counted at 0 and 1, and from the third on the existing state
            // and channels are reused.
            if (pass != previousPass || reference != previousRef)
            {
                batch.Flush();
                counted = 0;
            }
            else if (counted > 1)
                setUp = false;
            ++counted;
            previousPass = pass;
            previousRef = reference;
            if (setUp)
            {
                device.SetStencilState(stencil, reference);
                channels = object.material->SetPassWithShader(pass, object.shader, subShader);
            }
            if (receives)
            {
                receiverBounds.Encapsulate(bounds.GetMin());
                receiverBounds.Encapsulate(bounds.GetMax());
            }
            if (channels)
                batch.Add(renderer, object.subsetIndex, *channels, node.transformInfo.worldMatrix,
                          node.transformInfo.transformType);
        }
    }
    batch.Flush();
    return normals;
}

// Draws the same objects a second time, now into the camera's target, with the light buffer,
// lightmaps, probes and ambient light as inputs. Objects without a sub-shader for this path are
// passed over.
void RenderPrePassFinal(RenderLoop& loop, RenderObjectList& objects, RenderTexture* lightBuffer, bool hdr,
                        bool linear, bool ownDepth)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *loop.camera;
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    RenderTexture* target = GetCameraTargetTexture(camera);
    RenderTexture::SetActive(target);
    // The hardware encodes to sRGB only in linear rendering without HDR, and only if the target is
    // the screen or an sRGB texture.
    device.SetSRGBWrite(!hdr && linear && (!target || target->GetSRGBReadWrite()));
    // The base phase kept the target's depth untouched when it had its own:
    // the final passes write it here, for the objects drawn after them.
    const int colorMask = camera.GetClearMask(!ownDepth);
    if (colorMask)
        ClearCurrentViewport(uint32_t(colorMask), camera.GetClearColor(), 1.0f, 0);
    if (Shadewright::PropertySheet* global = Shadewright::GetGlobalPropertySheet())
    {
        if (lightBuffer)
            global->SetTexture(s_LightBufferName.index, lightBuffer);
        else
            global->SetTexture(s_LightBufferName.index, hdr ? GetBlackTexture() : GetWhiteTexture());
    }
    // The keyword mask is global and outlives this camera, so the bit has to be cleared as well as
    // set.
    if (hdr)
        gShaderKeywords |= s_HDRLightPrePassOn.GetMask();
    else
        gShaderKeywords &= ~s_HDRLightPrePassOn.GetMask();

    LightProbes* probes = SceneProbes();
    const LightmapTable lightmaps = GetCurrentLightmapTable();
    // Ambient is converted to the working colour space once here, then added to the SH values of
    // each set-up.
    ColorRGBA ambient(0, 0, 0, 0);
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        ambient = linear ? GammaToLinearSpace(settings->GetAmbientLight()) : settings->GetAmbientLight();
    BatchCollector batch;
    PrePassBatchState previous;
    int counted = 0, previousPass = -1;
    const ChannelBindings* channels = nullptr;
    for (const RenderObjectData& object : objects)
    {
        const int subShader = PrePassSubShader(object);
        if (subShader == -1)
            continue;
        const VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        // Static-batched objects use the neutral tiling and offset. They all get the same value,
        // so it never splits a batch.
        const Vector4f st = object.staticBatchIndex != 0 ? Vector4f(1, 1, 0, 0) : renderer.m_LightmapTilingOffset;
        PrePassBatchState state{node.transformInfo.transformType, object.material, object.shader, subShader,
                                renderer.m_CustomPropertiesHash, node.transformInfo.invScale, node.lodFade,
                                object.lightmapIndex, st};
        const bool batched = object.staticBatchIndex != 0 && SamePrePassBatch(state, previous, true);
        if (!batched)
        {
            batch.Flush();
            previous = state;
            counted = 0;
        }
        SetupLODFadeAndInverseScale(device, node.lodFade, node.transformInfo.invScale);
        ApplyCustomPropertiesToMaterial(renderer, *object.material, object.shader, subShader);
        const Shadewright::SubShader& sub = object.shader->GetRuntimeShader()->GetSubShader(subShader);
        for (int pass = 0; pass < sub.GetPassCount(); ++pass)
        {
            if (int(sub.GetPass(pass)->GetLightModeWord() >> 16) != Shadewright::kLightModePrePassFinal)
                continue;
            bool setUp = true;
            if (pass != previousPass)
            {
                batch.Flush();
                counted = 0;
            }
            else if (counted >= 2)
                setUp = false;
            ++counted;
            previousPass = pass;
            if (setUp)
            {
                SetupLightmaps(lightmaps, object.lightmapIndex, st, false);
                // Starting from zero means that an object without probes gets ambient light alone,
                // with nothing carried over from the object before.
                float sh[27] = {};
                if (probes && RendererUsesProbes(renderer))
                {
                    const Renderer& withProbes = static_cast<const Renderer&>(renderer);
                    int cell = -1;
                    probes->GetInterpolatedLightProbe(
                        withProbes.GetLightProbeAnchorPosition(node.transformInfo.worldAABB.m_Center),
                        const_cast<Renderer*>(&withProbes), sh, &cell, nullptr);
                }
                // There are nine coefficients per channel, so 0, 9 and 18 are the constant terms
                // of red, green and blue. The factor is twice the square root of pi, the inverse
                // of the constant basis value 0.2820948: an ambient of 0.2 adds about 0.709, which
                // evaluates back to 0.2.
                sh[0] += ambient.r * 3.5449078f;
                sh[9] += ambient.g * 3.5449078f;
                sh[18] += ambient.b * 3.5449078f;
                SetSHConstants(sh);
                channels = object.material->SetPassWithShader(pass, object.shader, subShader);
            }
            if (channels)
                batch.Add(renderer, object.subsetIndex, *channels, node.transformInfo.worldMatrix,
                          node.transformInfo.transformType);
        }
    }
    batch.Flush();
    // Switched off again so that later drawing is not encoded by accident.
    device.SetSRGBWrite(false);
}

// Adds the forward objects to the depth that the shadow collection and depth readers use, since
// the base phase did not draw them. It does nothing unless the main directional light has shadows
// or the camera asks for a depth texture.
void RenderLeftOversIntoDepth(RenderLoop& loop, PrePassOutputs& out, RenderTexture* colorSurfaceTexture,
                              RenderSurfaceHandle depthSurface, const ActiveLights& lights)
{
    Camera& camera = *loop.camera;
    const bool mainShadowed = lights.hasMainLight && !lights.lights.empty() && lights.lights[0].light &&
                              lights.lights[0].light->GetType() == kLightDirectional &&
                              lights.lights[0].light->HasShadows();
    const bool wantsDepth = (camera.GetDepthTextureMode() & 1) != 0;
    if (!g_GraphicsCaps.hasDepthStencilRenderTexture || !(mainShadowed || wantsDepth) || out.leftOvers.empty())
        return;
    Shader* depthShader = PPtr<Shader>(s_CameraDepthShader).Dereference();
    if (!depthShader)
    {
        depthShader = FindHiddenShader("Hidden/Camera-DepthTexture", "Camera-DepthTexture.shader");
        // The instance ID is kept so that the lookup by name runs only until it succeeds, or again
        // after the shader is destroyed.
        s_CameraDepthShader = depthShader ? depthShader->GetInstanceID() : 0;
    }
    if (!depthShader || !depthShader->IsSupported())
        return;
    RenderObjectList list;
    for (const RenderObjectData& object : out.leftOvers)
    {
        const Shadewright::RuntimeShader* runtime = object.shader ? object.shader->GetRuntimeShader() : nullptr;
        // A requested depth texture needs every object. If depth serves only the shadows, objects
        // that receive none are left out.
        if (wantsDepth ||
            (object.visibleNode->renderer->m_ReceiveShadows && runtime && runtime->GetPathSubShader(2) != -1))
            list.push_back(object);
    }
    if (list.empty())
        return;
    // Flags 0 keep what is already there: the new objects have to be tested against the depth of
    // the base phase and added to it.
    SetColorWithDepthActive(colorSurfaceTexture, depthSurface, 0);
    RenderQueueShaderReplacement(list, *depthShader, "RenderType");
}
} // namespace

// Null means the camera draws to the default framebuffer; callers rely on this to tell the two
// cases apart.
RenderTexture* GetCameraTargetTexture(Camera& camera)
{
    return PPtr<RenderTexture>(camera.m_CurrentTargetTexture).Dereference();
}

bool PrePassNeedsOwnDepth(Camera& camera)
{
    // The default framebuffer's depth cannot be paired with a texture's
    // colour on OpenGL ES.
    const int renderer = GetGfxDevice().GetRenderer();
    return !GetCameraTargetTexture(camera) &&
           (renderer == kGfxRendererGLES20 || renderer == kGfxRendererGLES20Alt || renderer == kGfxRendererGLES30);
}

// The one place that decides which depth belongs to the normals texture. Base, lighting and shadow
// steps all ask here, which keeps them on the same depth and stencil. The texture is created
// first, because its surfaces are fetched right after.
RenderSurfaceHandle GetPrePassDepthSurface(Camera& camera, RenderTexture* normals)
{
    if (normals && normals->GetDepthFormat() != 0)
    {
        if (!normals->IsCreated())
            normals->Create();
        return normals->GetDepthSurface();
    }
    return GetCameraTargetDepthSurface(camera);
}

RenderSurfaceHandle GetCameraTargetDepthSurface(Camera& camera)
{
    if (RenderTexture* target = GetCameraTargetTexture(camera))
    {
        if (!target->IsCreated())
            target->Create();
        return target->GetDepthSurface();
    }
    return GetGfxDevice().GetBackBufferDepthSurface();
}

// Pairs one texture's colour with a depth surface that may belong to another, so the light buffer
// can be drawn against the base phase's depth and stencil. With a null texture the current target
// simply stays active.
void SetColorWithDepthActive(RenderTexture* texture, RenderSurfaceHandle depth, uint32_t flags)
{
    if (!texture)
        return;
    if (!texture->IsCreated())
        texture->Create();
    RenderSurfaceHandle color = texture->GetColorSurface();
    RenderTexture::SetActiveMRT(1, &color, depth, &texture, 0, -1, flags);
}

// A shader known to the script mapper takes precedence over the built-in resource. The result is
// null if neither has it, and callers have to cope with that.
Shader* FindHiddenShader(const char* name, const char* builtinFile)
{
    if (ScriptMapper* mapper = GetScriptMapper())
    {
        if (Shader* shader = mapper->FindShader(name))
            return shader;
    }
    const ShaderAssetServices& services = GetShaderAssetServices();
    Object* object = services.getBuiltinResource ? services.getBuiltinResource(Shader::kClassID, builtinFile) : nullptr;
    // The class is checked before the cast, so a resource of another type counts as not found.
    return object && object->GetClassID() == Shader::kClassID ? static_cast<Shader*>(object) : nullptr;
}

// The caller owns the ID slot, and each hidden shader needs its own. A live material is reused; a
// destroyed one is built again. If the shader is missing the slot is unchanged, so the next call
// tries again.
Kelto::Material* GetHiddenShaderMaterial(int32_t& keptID, const char* name, const char* builtinFile)
{
    if (Kelto::Material* kept = PPtr<Kelto::Material>(keptID).Dereference())
        return kept;
    Shader* shader = FindHiddenShader(name, builtinFile);
    if (!shader)
        return nullptr;
    Kelto::Material* material = Kelto::Material::CreateMaterial(*shader, kHiddenFlags);
    keptID = material ? material->GetInstanceID() : 0;
    return material;
}

// Takes a pooled texture the size of the camera's viewport. It may be null and may not be created
// yet, so callers that need it at once call Create themselves. Each one has to be released or
// registered as a temporary target.
RenderTexture* GetScreenTemporary(Camera& camera, int depthFormat, int colorFormat)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    const Rectf rect = camera.GetScreenViewportRect();
    // Sizes are rounded to the nearest pixel and never fall below 1: a width of 801.5 becomes 802,
    // and 0.3 becomes 1 instead of 0.
    const int width = std::max(1, int(std::lround(rect.width))), height = std::max(1, int(std::lround(rect.height)));
    RenderTexture* texture =
        pool ? pool->Get(width, height, depthFormat, colorFormat, 0, TemporaryRenderTexturePool::kReadWriteDefault, 1)
             : nullptr;
    if (texture)
        texture->SetFilterMode(kPrePassPointFilter);
    return texture;
}

// Entry 0 keeps the mask, entries 1 to 32 hold a bit index or -1 for each layer, and entry 33
// holds the number of excluded layers. If layers 5 and 9 are excluded, table[6] is 3, table[10] is
// 2 and the count is 2.
void BuildPrePassLayerStencilBits(int32_t table[kPrePassLayerTableSize], uint32_t excludedMask)
{
    table[0] = int32_t(excludedMask);
    int next = 3, count = 0;
    for (int layer = 0; layer < 32; ++layer)
    {
        table[1 + layer] = -1;
        if (!(excludedMask & (1u << layer)))
            continue;
        ++count;
        // Only bits 3 down to 0 are handed out, lowest layers first. From the fifth excluded layer
        // on, the entry stays -1 although the layer is still counted.
        if (next >= 0)
            table[1 + layer] = next--;
    }
    table[33] = count;
}

// Orders by the user-visible sorting values first, then by what makes neighbours share a set-up,
// and by distance last. Equal objects compare false both ways, which std::sort requires.
bool PrePassObjectLess(const RenderObjectData& a, const RenderObjectData& b)
{
    if (a.sortingLayer != b.sortingLayer)
        return a.sortingLayer < b.sortingLayer;
    if (a.sortingOrder != b.sortingOrder)
        return a.sortingOrder < b.sortingOrder;
    if (a.queueIndex != b.queueIndex)
        return a.queueIndex < b.queueIndex;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex;
    // The larger index comes first, so static batches stand together ahead of objects with index
    // 0, which are never batched.
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex;
    // The material is read without a test, so every object in the list must have one.
    const int32_t ma = a.material->GetInstanceID(), mb = b.material->GetInstanceID();
    if (ma != mb)
        return ma < mb;
    if (a.distance != b.distance)
        return a.distance > b.distance;
    return a.distanceSortOrder > b.distanceSortOrder;
}

// Runs the whole path for one camera. On return, out lists what is left to draw forward and which
// textures hold depth, normals with depth, and the main light's shadow.
void DoPrePassRenderLoop(RenderLoop& loop, RenderObjectList& objects, PrePassOutputs& out,
                         const ActiveLights& activeLights, bool linearColorSpace)
{
    out = PrePassOutputs();
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *loop.camera;
    // The base and final phases walk the list in this order and count on neighbours that can share
    // a batch.
    std::sort(objects.begin(), objects.end(), &PrePassObjectLess);

    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    Vector4f fade, fadeCenter;
    ComputeShadowFadeParams(camera, 1.0f, fade, fadeCenter);
    values.vectors[kShaderVecLightmapFade] = fade;
    values.vectors[kShaderVecShadowFadeCenterAndType] = fadeCenter;
    if (const RenderSettings* settings = GetRenderSettingsPtr())
    {
        const ColorRGBA ambient =
            linearColorSpace ? GammaToLinearSpace(settings->GetAmbientLight()) : settings->GetAmbientLight();
        values.vectors[kShaderVecAmbient] = Vector4f(ambient.r, ambient.g, ambient.b, ambient.a);
    }
    if (RenderTexture* target = GetCameraTargetTexture(camera); target && !target->IsCreated())
        target->Create();

    // A bit survives only if every light reaches that layer, so the inverse marks layers that at
    // least one light leaves out. With masks 0xFFFFFFFF and 0xFFFFFEFF only layer 8 is marked, and
    // it gets stencil bit 3.
    uint32_t lit = 0xFFFFFFFFu;
    if (LightManager* manager = GetLightManagerPtr())
    {
        IntrusiveList<Light>& list = manager->GetAllLights();
        for (ListNode<Light>* node = list.First(); node != list.End(); node = node->next)
        {
            const uint32_t mask = node->owner->GetCullingMask();
            // A light with mask 0 reaches nothing. Counted literally, it would mark all 32 layers
            // and use up the four stencil bits.
            lit &= mask == 0 ? 0xFFFFFFFFu : mask;
        }
    }
    int32_t layerTable[kPrePassLayerTableSize];
    BuildPrePassLayerStencilBits(layerTable, ~lit);

    // The stencil belongs to this path until lighting is done, so passes must not apply their own.
    // The early return below has to switch this back on too.
    Shadewright::SetPassStencilEnabled(false);
    MinMaxAABB receiverBounds;
    receiverBounds.Init();
    RenderTexture* normals = RenderPrePassBase(loop, objects, out, layerTable, receiverBounds);
    out.depthTarget = normals;
    // The base phase has already copied every object into leftOvers, so the caller can draw the
    // whole scene forward.
    if (!normals)
    {
        Shadewright::SetPassStencilEnabled(true);
        return;
    }

    const bool ownDepth = normals->GetDepthFormat() != 0;
    RenderTexture* depthTexture = ownDepth ? normals : GetCameraTargetTexture(camera);
    RenderTexture* depthColor = normals;
    const RenderSurfaceHandle baseDepth = GetPrePassDepthSurface(camera, normals);
    RenderSurfaceHandle depthSurface = baseDepth;
    const int renderer = device.GetRenderer();
    // Here the depth texture is made by drawing the base passes a second time into it. If it
    // cannot be created, the depth chosen above stays in use.
    if (renderer == kGfxRendererGLES20 || renderer == kGfxRendererGLES20Alt)
    {
        RenderTexture* depth = GetScreenTemporary(camera, 2, RenderTexture::kFormatDepth);
        if (depth && depth->Create())
        {
            RenderTexture::SetActive(depth);
            AddTemporaryTarget(loop, depth->GetInstanceID());
            device.Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
            device.SetViewMatrix(loop.worldToCamera);
            for (const RenderObjectData& object : objects)
            {
                const int subShader = PrePassSubShader(object);
                if (subShader == -1)
                    continue;
                const VisibleNode& node = *object.visibleNode;
                SetupLODFadeAndInverseScale(device, node.lodFade, node.transformInfo.invScale);
                ApplyCustomPropertiesToMaterial(*node.renderer, *object.material, object.shader, subShader);
                const Shadewright::SubShader& sub = object.shader->GetRuntimeShader()->GetSubShader(subShader);
                for (int pass = 0; pass < sub.GetPassCount(); ++pass)
                {
                    if (int(sub.GetPass(pass)->GetLightModeWord() >> 16) != Shadewright::kLightModePrePassBase)
                        continue;
                    if (const ChannelBindings* channels =
                            object.material->SetPassWithShader(pass, object.shader, subShader))
                    {
                        SetObjectMatrix(node.transformInfo.worldMatrix, node.transformInfo.transformType);
                        node.renderer->Render(object.subsetIndex, *channels);
                    }
                }
            }
            out.depthTarget = depth;
            out.depthTargetOwnsDepth = true;
            depthTexture = depth;
            // The forward objects drawn next have to land in the new texture, so both its colour
            // and its depth replace the base surfaces.
            depthColor = depth;
            depthSurface = depth->GetDepthSurface();
        }
    }
    // This has to come before the depth copy below and before lighting, or the forward objects
    // would be missing from the depth that both use.
    RenderLeftOversIntoDepth(loop, out, depthColor, depthSurface, activeLights);
    if (renderer == kGfxRendererGLES30)
    {
        RenderTexture* depth = GetScreenTemporary(camera, 2, RenderTexture::kFormatDepth);
        if (depth && depth->Create())
        {
            AddTemporaryTarget(loop, depth->GetInstanceID());
            // The depth drawn so far is current; the texture's own surfaces
            // receive it.
            SetColorWithDepthActive(normals, baseDepth, 0);
            device.ResolveDepthIntoTexture(depth->GetColorSurface(), depth->GetDepthSurface());
            out.depthTarget = depth;
            out.depthTargetOwnsDepth = true;
            depthTexture = depth;
        }
    }

    RenderTexture* lightBuffer = RenderPrePassLighting(loop, activeLights, depthTexture, normals, fade, layerTable,
                                                       receiverBounds, linearColorSpace, out.screenShadow);
    // Lighting was the last user of the stencil classes, so materials may apply their own stencil
    // settings in the final passes.
    Shadewright::SetPassStencilEnabled(true);
    RenderPrePassFinal(loop, objects, lightBuffer, camera.GetUsingHDR(), linearColorSpace, ownDepth);
    // The buffer is registered only after the final passes have read it. From then on the loop is
    // responsible for it.
    if (lightBuffer)
        AddTemporaryTarget(loop, lightBuffer->GetInstanceID());

    // Bit 2 of the depth texture mode asks for depth and normals in one texture, which a
    // full-screen pass builds here.
    if (camera.GetDepthTextureMode() & 2)
    {
        Kelto::Material* combine = GetHiddenShaderMaterial(s_CombineDepthNormalsMaterial,
                                                           "Hidden/Internal-CombineDepthNormals",
                                                           "Internal-CombineDepthNormals.shader");
        RenderTexture* depthNormals = combine ? GetScreenTemporary(camera, 0, RenderTexture::kFormatARGB32) : nullptr;
        if (depthNormals)
        {
            RenderTexture::SetActive(depthNormals);
            device.Clear(kGfxClearColor, ColorRGBA(0.5f, 0.5f, 1, 1), 1.0f, 0);
            DrawFullScreenPass(*combine, 0);
            AddTemporaryTarget(loop, depthNormals->GetInstanceID());
            if (Shadewright::PropertySheet* global = Shadewright::GetGlobalPropertySheet())
                global->SetTexture(s_CameraDepthNormalsName.index, depthNormals);
            out.depthNormals = depthNormals;
            // Drawing the combined texture changed the active target, so the camera's own is set
            // again for what follows.
            RenderTexture::SetActive(GetCameraTargetTexture(camera));
        }
    }
    // The phases leave other matrices behind, and the caller's later drawing needs the camera's
    // view.
    device.SetViewMatrix(loop.worldToCamera);
    device.SetNormalizationBackface(kNormalizationDisabled, false);
}
