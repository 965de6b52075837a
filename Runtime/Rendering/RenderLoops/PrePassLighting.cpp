/*
 * Accumulates the light of a camera's visible lights into one screen-sized buffer that the final
 * passes read. RenderPrePassLighting binds depth and normals, then sends the lights one by one
 * through RenderPrePassLight, the main light last. That step fills in shader values, renders
 * shadows where wanted, and draws a quad or a light volume whose pixels are picked by the stencil
 * classes of the base passes. A PrePassLightContext carries the buffer, depth surface and settings
 * from light to light. The base passes must have run first, because the depth and stencil they
 * leave decide which pixels are lit.
 */
#include "Runtime/Rendering/RenderLoops/PrePassRenderLoop.h"

#include "Runtime/Rendering/RenderLoops/RenderLoop_Local.h"
#include "Runtime/Rendering/RenderLoops/RenderLoop.h"

#include "Runtime/Rendering/Shadows/ShadowCullData.h"
#include "Runtime/Rendering/Shadows/ShadowKeywords.h"
#include "Runtime/Rendering/RenderLoops/ShadowMaps.h"

#include "Runtime/Rendering/ActiveLights.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightShaderSetup.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/RenderingServices.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"

#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"
#include "Runtime/Textures/Texture2D.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Shaders/FastPropertyName.h"

#include <algorithm>
#include <cmath>

namespace
{
// These values index s_LightShapeMeshes and kLightShapeNames, so the order here and in both arrays
// has to stay the same. The quad is drawn from immediate vertices and never reaches the mesh
// lookup.
constexpr int kLightShapeQuad = 0;
constexpr int kLightShapePyramid = 1;
constexpr int kLightShapeIcosphere = 2;
constexpr int kLightShapeIcosahedron = 3;

const FastPropertyName s_LightPos("_LightPos");
const FastPropertyName s_LightDir("_LightDir");
const FastPropertyName s_LightColor("_LightColor");
const FastPropertyName s_LightTexture0("_LightTexture0");
const FastPropertyName s_LightTextureB0("_LightTextureB0");
const FastPropertyName s_LightAsQuad("_LightAsQuad");
const FastPropertyName s_ShadowMapTextureName("_ShadowMapTexture");
const FastPropertyName s_CameraDepthTexture("_CameraDepthTexture");
const FastPropertyName s_CameraNormalsTexture("_CameraNormalsTexture");

// The caches hold instance IDs instead of pointers: 0 means nothing is loaded, and the ID of a
// destroyed object dereferences to null, which makes the next use load it again.
int32_t s_LightMaterial = 0;
int32_t s_CollectorMaterial = 0;
int32_t s_LightShapeMeshes[4] = {};
const char* const kLightShapeNames[4] = {"", "pyramid", "icosphere", "icosahedron"};

// Returns the kept mesh while it is still alive, otherwise loads it from the built-in resources.
// Null is a normal result, and DrawPrePassLightShape then draws nothing.
Mesh* GetLightShapeMesh(int shape)
{
    if (Mesh* kept = PPtr<Mesh>(s_LightShapeMeshes[shape]).Dereference())
        return kept;
    const ShaderAssetServices& services = GetShaderAssetServices();
    Object* object = nullptr;
    if (services.getBuiltinResource)
    {
        // The name with its extension is tried first, then the bare name, so a resource table
        // keyed either way is served.
        const std::string file = std::string(kLightShapeNames[shape]) + ".fbx";
        object = services.getBuiltinResource(Mesh::kClassID, file.c_str());
        if (!object)
            object = services.getBuiltinResource(Mesh::kClassID, kLightShapeNames[shape]);
    }
    // The class is checked before the cast. A miss stores 0, so the lookup is repeated on the next
    // call instead of the failure being remembered.
    Mesh* mesh = object && object->GetClassID() == Mesh::kClassID ? static_cast<Mesh*>(object) : nullptr;
    s_LightShapeMeshes[shape] = mesh ? mesh->GetInstanceID() : 0;
    return mesh;
}

// Front and back faces get the same function and operations, so the result does not depend on
// which side of a volume is being drawn or on the cull mode.
GfxStencilState* MakeStencil(int func, int readMask, int writeMask, int pass, int fail, int zfail)
{
    GfxStencilDesc desc;
    desc.stencilEnable = true;
    desc.readMask = uint8_t(readMask);
    desc.writeMask = uint8_t(writeMask);
    desc.stencilFuncFront = desc.stencilFuncBack = func;
    desc.stencilPassOpFront = desc.stencilPassOpBack = pass;
    desc.stencilFailOpFront = desc.stencilFailOpBack = fail;
    desc.stencilZFailOpFront = desc.stencilZFailOpBack = zfail;
    return GetGfxDevice().CreateStencilState(desc);
}

// State shared by all lights of one camera. The references must outlive the lighting loop;
// lightBuffer is the one member that changes while lights are drawn.
struct PrePassLightContext
{
    RenderLoop& loop;
    Camera& camera;
    Kelto::Material& material;
    const Vector4f& fade;
    // Maps a layer to its stencil bit, as filled in by BuildPrePassLayerStencilBits.
    const int32_t* layerTable;
    const MinMaxAABB& receiverBounds;
    bool linear;
    // 0 turns shadows off, and 1 limits every shadowed light to shadow type 1; other values leave
    // the light's own type in place.
    int qualityShadows;
    int lightmapsMode;
    // Null until the first light needs it. If it is still null after the loop, no light was drawn
    // and a small neutral texture takes its place.
    RenderTexture* lightBuffer = nullptr;
    RenderSurfaceHandle depthSurface{};
    GfxStencilState* neutral = nullptr;
};

// Draws the area a light can reach. The quad covers only the light's screen rectangle, while
// volumes are unit meshes scaled to the light: a pyramid for spots, and a sphere shape without
// rotation for points, since those look alike from all sides.
void DrawPrePassLightShape(PrePassLightContext& context, const ActiveLight& active, const Light& light, int shape)
{
    GfxDevice& device = GetGfxDevice();
    if (shape == kLightShapeQuad)
    {
        // The quad needs its own orthographic matrices, so the camera's are kept and put back for
        // whatever is drawn next.
        const Matrix4x4f view = device.GetViewMatrix(), projection = device.GetProjectionMatrix();
        const float n = context.camera.GetProjectionNear();
        const Rectf& r = active.screenRect;
        const float corners[4][2] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height},
                                     {r.x + r.width, r.y}};
        LoadFullScreenOrtho(0, context.camera.GetProjectionFar());
        device.ImmediateBegin(kPrimitiveQuads);
        for (const auto& c : corners)
        {
            // The normal slot carries the corner's camera-space position just beyond the near
            // plane (near 0.3 gives 0.3003). Interpolated over the quad, it gives each pixel a
            // view ray that can be scaled by depth.
            const Vector3f normal = context.camera.ViewportToCameraPoint(Vector3f(c[0], c[1], n * 1.001f));
            device.ImmediateNormal(normal.x, normal.y, normal.z);
            device.ImmediateVertex(c[0], c[1], 0);
        }
        device.ImmediateEnd();
        device.SetViewMatrix(view);
        device.SetProjectionMatrix(projection);
        return;
    }
    Mesh* mesh = GetLightShapeMesh(shape);
    if (!mesh)
        return;
    Matrix4x4f matrix;
    if (shape == kLightShapePyramid)
    {
        // Dividing by the cotangent multiplies by the tangent of the half angle. A 60 degree spot
        // with range 10 has a cotangent of about 1.732, so the side scale is about 5.77; at 90
        // degrees it equals the range.
        const float side = light.GetRange() / light.GetCotanHalfSpotAngle();
        matrix = light.GetLocalToWorldMatrix();
        matrix.Scale(Vector3f(side, side, light.GetRange()));
    }
    else
        matrix.SetTRS(light.GetWorldPosition(), Quaternionf(0, 0, 0, 1),
                      Vector3f(light.GetRange(), light.GetRange(), light.GetRange()));
    const ChannelBindings* channels = context.material.SetPass(0);
    if (channels)
        DrawMeshNow(*channels, *mesh, matrix, 0, 0);
}

// Shadows of one light into its map (and, for the main directional light,
// into a screen-space texture); the returned texture is what the light
// material samples, null without shadows.
RenderTexture* RenderPrePassLightShadows(PrePassLightContext& context, const ActiveLight& active, const Light& light)
{
    // This changes render target, matrices and stencil state, so on success everything the light
    // draw relies on is bound again at the end.
    GfxDevice& device = GetGfxDevice();
    // At quality 1 a light that asks for soft shadows (type 2) is lowered to type 1, which also
    // skips the screen-space blur further down.
    const int shadowType = context.qualityShadows == 1 && light.HasShadows() ? 1 : light.GetShadowSettings().m_Type;
    SetShadowsKeywords(light.GetType(), shadowType, false, true);
    device.SetViewMatrix(context.loop.worldToCamera);
    // The stencil test left by the previous light would otherwise mask what is drawn into the
    // shadow map.
    device.SetStencilState(context.neutral, 0);
    device.ClearActiveSurfacesResolveFlag();
    ShadowCullData* cull = static_cast<ShadowCullData*>(context.loop.shadowCullData);
    Matrix4x4f matrices[4];
    const Matrix4x4f savedView = device.GetViewMatrix(), savedProjection = device.GetProjectionMatrix();
    RenderTexture* map = cull ? RenderShadowMap(*cull, active, context.receiverBounds, matrices) : nullptr;
    // Without cull data or a map the light is still drawn, only with the no-shadow keywords.
    if (!map)
    {
        SetNoShadowsKeywords();
        return nullptr;
    }
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // The first component is the light that remains in full shadow: a strength of 0.8 gives 0.2,
    // and a strength of 1 gives 0.
    values.vectors[kShaderVecLightShadowData] = Vector4f(1 - light.GetShadowSettings().m_Strength, 0, 0, 0);
    RenderTexture* texture = map;
    if (light.GetType() == kLightDirectional)
    {
        values.matrices[kShaderMatWorld2Shadow] = matrices[0];
        SetShadowSplitParams(matrices, cull->splitDistances, cull->splitSpheres);
        SetShadowsKeywords(kLightDirectional, shadowType, false, false);
        Kelto::Material* collector = GetHiddenShaderMaterial(s_CollectorMaterial, "Hidden/Internal-PrePassCollectShadows",
                                                             "Internal-PrePassCollectShadows.shader");
        // For directional lights the split map is resolved once into a screen-space texture, so
        // the lighting pass needs one lookup per pixel instead of choosing a split itself.
        RenderTexture* screen = collector ? GetScreenTemporary(context.camera, 0, RenderTexture::kFormatARGB32) : nullptr;
        if (screen)
        {
            RenderTexture::SetActive(screen);
            device.Clear(kGfxClearColor, ColorRGBA(1, 0, 1, 0), 1.0f, 0);
            LoadFullScreenOrtho(-1, 100);
            collector->SetTexture(s_ShadowMapTextureName.index, map);
            if (const ChannelBindings* channels = collector->SetPass(0))
            {
                (void)channels;
                // The far-plane corners are moved into the camera's space without its scale. As
                // with the light quad, they travel in the normal slot as rays for rebuilding
                // positions from depth.
                const Matrix4x4f toCamera = context.camera.GetGameObjectPtr()->GetTransform()->GetWorldToLocalMatrixNoScale();
                const float far = context.camera.GetProjectionFar();
                const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                device.ImmediateBegin(kPrimitiveQuads);
                for (const auto& c : corners)
                {
                    const Vector3f n =
                        toCamera.MultiplyPoint3(context.camera.ViewportToWorldPoint(Vector3f(c[0], c[1], far)));
                    device.ImmediateTexCoord(0, c[0], c[1], 0);
                    device.ImmediateNormal(n.x, n.y, n.z);
                    device.ImmediateVertex(c[0], c[1], 0.1f);
                }
                device.ImmediateEnd();
            }
            // The map is no longer needed once its result is in the screen texture. From here on
            // that texture is what gets bound and returned.
            ReleaseShadowMap(map);
            SetShadowsKeywords(kLightDirectional, shadowType, true, true);
            texture = screen;
            if (shadowType == 2 && AreSoftShadowsEnabled())
                texture = BlurScreenShadows(screen, context.camera.GetFar(), light.GetShadowSettings().m_Softness,
                                            light.GetShadowSettings().m_SoftnessFade);
        }
    }
    else if (light.GetType() == kLightSpot)
        values.matrices[kShaderMatWorld2Shadow] = matrices[0];
    SetShadowMapOffsets(texture);
    context.material.SetTexture(s_ShadowMapTextureName.index, texture);
    // The shadow work made other textures active. The light buffer is bound again with flags 0
    // because it already holds the lights drawn so far, and the depth surface still holds the
    // stencil classes.
    SetColorWithDepthActive(context.lightBuffer, context.depthSurface, 0);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
    device.SetWorldMatrix(Matrix4x4f::Identity());
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    return texture;
}

// Draws one light into the shared buffer. The result is non-null only for the main light with
// shadows, and its texture then belongs to the caller; other lights give their shadow texture back
// before returning.
RenderTexture* RenderPrePassLight(PrePassLightContext& context, const ActiveLight& active, bool isMainLight)
{
    GfxDevice& device = GetGfxDevice();
    const Light& light = *active.light;
    const int mode = light.GetLightmappingForRender();
    const Vector3f position = light.GetWorldPosition();
    const Vector3f direction = light.GetDirection();
    // The buffer is created by the first light, so a view without lights never pays for a
    // full-screen one.
    if (!context.lightBuffer)
    {
        const int format = context.camera.GetUsingHDR() ? RenderTexture::kFormatDefaultHDR : RenderTexture::kFormatDefault;
        context.lightBuffer = GetScreenTemporary(context.camera, 0, format);
        if (!context.lightBuffer || !context.lightBuffer->Create())
            return nullptr;
        SetColorWithDepthActive(context.lightBuffer, context.depthSurface, 4);
        // The value that stands for no light is 0 in HDR and 1 otherwise. The fallback buffer and
        // the final pass follow the same rule, so the three places have to change together.
        const float neutral = context.camera.GetUsingHDR() ? 0.0f : 1.0f;
        device.Clear(kGfxClearColor, ColorRGBA(neutral, neutral, neutral, neutral), 1.0f, 0);
    }
    SetLightKeyword(light);
    ColorRGBA color = light.GetColor();
    // The colour is converted before intensity is applied, so intensity scales linear light and is
    // not bent by the gamma curve.
    if (context.linear)
        color = GammaToLinearSpace(color);
    // Intensity is doubled on its way to the shader: 0.5 leaves the colour as it is, and 1 doubles
    // it.
    const float scale = light.GetIntensity() * 2.0f;
    color = ColorRGBA(color.r * scale, color.g * scale, color.b * scale, color.a * scale);

    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    Matrix4x4f lightMatrix = light.GetWorldToLocalMatrix();
    CalculateLightMatrix(light, light.GetWorldToLocalMatrix(), lightMatrix);
    values.matrices[kShaderMatLightMatrix0] = lightMatrix;
    // A cookie set on the light wins. A spot without one takes the default spot cookie from the
    // render settings.
    if (Texture* cookie = light.GetCookie().Dereference())
        context.material.SetTexture(s_LightTexture0.index, cookie);
    else if (light.GetType() == kLightSpot)
    {
        if (RenderSettings* settings = GetRenderSettingsPtr())
            context.material.SetTexture(s_LightTexture0.index, settings->GetDefaultSpotCookie());
    }
    // A volume cut by both the near and the far plane has no complete side left to draw, so it is
    // treated like a directional light and covers its screen rectangle.
    const bool asQuad = (active.intersectsNear && active.intersectsFar) || light.GetType() == kLightDirectional;
    if (Shadewright::PropertySheet* global = Shadewright::GetGlobalPropertySheet())
    {
        global->SetFloat(s_LightAsQuad.index, asQuad ? 1.0f : 0.0f);
        const float range = light.GetRange();
        // w holds the inverse squared range, so squared distance times w reaches 1 exactly at the
        // range. For range 10 it is 0.01, and a point 5 away gives 0.25.
        global->SetVectorXYZW(s_LightPos.index, position.x, position.y, position.z, 1.0f / (range * range));
        global->SetVectorXYZW(s_LightDir.index, direction.x, direction.y, direction.z, 0);
        global->SetVectorXYZW(s_LightColor.index, color.r, color.g, color.b, color.a);
    }
    context.material.SetTexture(s_LightTextureB0.index, GetAttenuationTexture());

    RenderTexture* shadow = nullptr;
    // An inverted box means that no shadow receiver was added to it, in which case rendering a map
    // would be wasted work.
    const bool boundsEmpty = context.receiverBounds.m_Min.x > context.receiverBounds.m_Max.x;
    if (active.shadowInfo && !boundsEmpty && context.qualityShadows != 0)
        shadow = RenderPrePassLightShadows(context, active, light);
    else
        SetNoShadowsKeywords();

    const PrePassLightPasses passes = GetPrePassLightPasses(mode, context.lightmapsMode);
    const int excluded = GetPrePassExcludedLayerBits(light.GetCullingMask(), context.layerTable);
    const int shape = GetPrePassLightShape(asQuad ? kLightDirectional : light.GetType(), active.intersectsNear,
                                           active.intersectsFar, active.screenRect.height);
    const bool local = light.GetType() == kLightSpot || light.GetType() == kLightPoint;
    // Marking needs a whole volume, so neither clip plane may cut it. It also needs mode 0, which
    // has a single lighting pass: that pass erases the mark, so a second one would find nothing.
    const bool marking = mode == 0 && local && !active.intersectsNear && !active.intersectsFar;
    if (marking)
    {
        Kelto::Material* shaderless = Kelto::Material::GetShaderlessMaterial();
        shaderless->SetPass(0);
        GfxBlendDesc blend;
        blend.renderTargetWriteMask = 0;
        device.SetBlendState(device.CreateBlendState(blend), 0);
        GfxRasterDesc raster;
        raster.cullMode = kCullOff;
        device.SetRasterState(device.CreateRasterState(raster));
        GfxDepthDesc depth;
        depth.depthWrite = false;
        depth.depthFunc = kFuncLEqual;
        device.SetDepthState(device.CreateDepthState(depth));
        // The mark flips whenever a face fails the depth test. A surface inside the volume hides
        // only the back face, so one flip leaves it marked. A surface in front hides both faces
        // and flips twice, back to unmarked; one behind hides neither.
        device.SetStencilState(MakeStencil(excluded ? kFuncNotEqual : kFuncAlways, 0xFF, kPrePassVolumeMark,
                                           kStencilOpKeep, kStencilOpKeep, kStencilOpInvert),
                               kPrePassClassRealtime | excluded);
        DrawPrePassLightShape(context, active, light, shape);
        // Colour writes were off for marking and have to be on again for the lighting passes.
        blend.renderTargetWriteMask = kColorWriteAll;
        device.SetBlendState(device.CreateBlendState(blend), 0);
    }
    const float strength = 1 - light.GetShadowSettings().m_Strength;
    for (int i = 0; i < passes.count; ++i)
    {
        // The first pass, and any pass of a mode 0 light, puts the z and w fade terms into the
        // shadow data. The second pass of other lights moves them to the lightmap fade and leaves
        // them zero for shadows.
        if (mode == 0 || i == 0)
        {
            values.vectors[kShaderVecLightmapFade] = Vector4f(context.fade.x, context.fade.y, 0, 0);
            values.vectors[kShaderVecLightShadowData] = Vector4f(strength, context.fade.y, context.fade.z, context.fade.w);
        }
        else
        {
            values.vectors[kShaderVecLightmapFade] = context.fade;
            values.vectors[kShaderVecLightShadowData] = Vector4f(strength, context.fade.y, 0, 0);
        }
        if (!context.material.GetPropertiesIfBuilt())
            context.material.BuildProperties();
        const int pass = context.material.GetPassCount() >= 2 && context.camera.GetUsingHDR() ? 1 : 0;
        context.material.SetPass(pass);
        // Excluded layer bits are added to the read mask but not to the reference, so a pixel must
        // have them clear. With bit 8 excluded, a surface that wrote its class plus 8 fails the
        // equality test and stays unlit.
        int readMask = passes.readMask[i] | excluded;
        int reference = passes.lightingClass[i];
        int writeMask = 0xFF;
        int op = kStencilOpKeep;
        // The light now also requires the mark. Zero is used for pass, fail and depth fail alike
        // and the write mask covers only the mark, so it is wiped for the next light while the
        // classes stay intact.
        if (marking)
        {
            writeMask = kPrePassVolumeMark;
            readMask |= kPrePassVolumeMark;
            reference |= kPrePassVolumeMark;
            op = kStencilOpZero;
        }
        device.SetStencilState(MakeStencil(kFuncEqual, readMask, writeMask, op, op, op), reference);
        GfxRasterDesc raster;
        GfxDepthDesc depth;
        depth.depthWrite = false;
        // When the near plane cuts the volume, its front faces may be missing. The back faces are
        // then drawn where they lie behind the scene surface; otherwise front faces are drawn
        // where they lie in front of it.
        const bool front = PrePassLightCullsFront(light.GetType(), active.intersectsNear, active.intersectsFar);
        raster.cullMode = front ? kCullFront : kCullBack;
        depth.depthFunc = front ? kFuncGreater : kFuncLEqual;
        device.SetRasterState(device.CreateRasterState(raster));
        device.SetDepthState(device.CreateDepthState(depth));
        DrawPrePassLightShape(context, active, light, shape);
    }
    if (!isMainLight && shadow)
    {
        ReleaseShadowMap(shadow);
        return nullptr;
    }
    return isMainLight ? shadow : nullptr;
}
} // namespace

// Maps x and y from 0 to 1 onto the whole viewport. It replaces projection, view and world
// matrices without saving them, so callers that need the old ones must keep them.
void LoadFullScreenOrtho(float nearPlane, float farPlane)
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f projection;
    projection.SetOrtho(0, 1, 0, 1, nearPlane, farPlane);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::Identity());
    device.SetWorldMatrix(Matrix4x4f::Identity());
}

// Draws into whatever target is active. View and projection are restored afterwards, but the world
// matrix is left at identity.
void DrawFullScreenPass(Kelto::Material& material, int pass)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = device.GetViewMatrix(), projection = device.GetProjectionMatrix();
    LoadFullScreenOrtho(-1, 100);
    if (material.SetPass(pass))
    {
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        device.ImmediateBegin(kPrimitiveQuads);
        for (const auto& c : corners)
        {
            device.ImmediateTexCoord(0, c[0], c[1], 0);
            device.ImmediateVertex(c[0], c[1], 0.1f);
        }
        device.ImmediateEnd();
    }
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
}

// Chooses which stencil classes a light touches, one entry per draw. Where mask and reference are
// equal, a pixel passes as soon as all bits of the class are set, whatever its other bits are.
PrePassLightPasses GetPrePassLightPasses(int lightmappingMode, int lightmapsMode)
{
    PrePassLightPasses out;
    if (lightmappingMode == 0)
    {
        out.count = 1;
        out.lightingClass[0] = kPrePassClassLightmapped;
        out.readMask[0] = kPrePassClassLightmapped;
    }
    else if (lightmappingMode == 1 && lightmapsMode != 1)
    {
        out.count = 1;
        out.lightingClass[0] = kPrePassClassRealtime;
        out.readMask[0] = kPrePassClassRealtime;
    }
    else
    {
        out.count = 2;
        out.lightingClass[0] = kPrePassClassRealtime;
        out.lightingClass[1] = kPrePassClassLightmapped;
        out.readMask[0] = kPrePassClassRealtime;
        // The mask 0xE0 compares the top three bits exactly, so this pass rejects pixels that
        // carry another of those bits. Layer bits (8, 4, 2 and 1) lie outside it.
        out.readMask[1] = 0xE0;
    }
    return out;
}

// The height is a fraction of the viewport. A point light 0.3 high gets the finer icosphere, while
// at 0.25 or less the coarser icosahedron will do.
int GetPrePassLightShape(int lightType, bool crossesNear, bool crossesFar, float screenRectHeight)
{
    if ((crossesNear && crossesFar) || (lightType != kLightSpot && lightType != kLightPoint))
        return kLightShapeQuad;
    if (lightType == kLightSpot)
        return kLightShapePyramid;
    return screenRectHeight > 0.25f ? kLightShapeIcosphere : kLightShapeIcosahedron;
}

// A volume crossing both planes is drawn as a quad, which has no inner side, so it answers false
// here.
bool PrePassLightCullsFront(int lightType, bool crossesNear, bool crossesFar)
{
    return crossesNear && !crossesFar && (lightType == kLightSpot || lightType == kLightPoint);
}

// Turns the layers a light leaves out into stencil bits. If layer 8 is left out and table[9] is 3,
// the result is 8. Layers whose entry is -1 add nothing.
int GetPrePassExcludedLayerBits(uint32_t cullingMask, const int32_t table[kPrePassLayerTableSize])
{
    if (cullingMask == 0xFFFFFFFFu)
        return 0;
    int bits = 0;
    for (int layer = 0; layer < 32; ++layer)
    {
        if (!(cullingMask & (1u << layer)) && table[1 + layer] >= 0)
            bits |= 1 << table[1 + layer];
    }
    return bits;
}

// Returns the light buffer, which the caller has to hand back later. It is null only if even the
// small fallback could not be had. screenShadow is set when the main light produced a shadow
// texture.
RenderTexture* RenderPrePassLighting(RenderLoop& loop, const ActiveLights& lights, RenderTexture* depthTexture,
                                     RenderTexture* normals, const Vector4f& fade,
                                     const int32_t layerTable[kPrePassLayerTableSize],
                                     const MinMaxAABB& receiverBounds, bool linearColorSpace,
                                     RenderTexture*& screenShadow)
{
    screenShadow = nullptr;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *loop.camera;
    // The copy is padded so that a flat set of receivers, such as a single ground plane, still has
    // some thickness. The caller's box is not changed.
    MinMaxAABB bounds = receiverBounds;
    bounds.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
    bounds.m_Max += Vector3f(0.01f, 0.01f, 0.01f);
    Kelto::Material* material =
        GetHiddenShaderMaterial(s_LightMaterial, "Hidden/Internal-PrePassLighting", "Internal-PrePassLighting.shader");
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    Shadewright::PropertySheet* global = Shadewright::GetGlobalPropertySheet();
    if (global && depthTexture && normals && g_GraphicsCaps.hasDepthStencilRenderTexture)
    {
        // A real depth texture is sampled through its depth ID, a colour texture holding depth
        // through its ordinary one.
        const TextureID id = depthTexture->IsDepthTexture() ? depthTexture->GetDepthTextureID() : depthTexture->GetTextureID();
        global->SetTextureWithSize(s_CameraDepthTexture.index, id, normals->GetWidth(), normals->GetHeight(),
                                   depthTexture->GetTexelSizeX(), depthTexture->GetTexelSizeY(), 1, 1);
    }
    if (global && normals)
        global->SetTexture(s_CameraNormalsTexture.index, normals);

    // Light shapes must be filled to reach every pixel they cover, so wireframe is switched off
    // here and restored at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    GfxStencilDesc neutralDesc;
    const Matrix4x4f savedWorld = device.GetWorldMatrix(), savedView = device.GetViewMatrix(),
                     savedProjection = device.GetProjectionMatrix();
    device.SetWorldMatrix(Matrix4x4f::Identity());

    RenderTexture* lightBuffer = nullptr;
    if (material)
    {
        PrePassLightContext context{loop,  camera,          *material,         fade,
                                    layerTable, bounds, linearColorSpace, GetQualityShadows(),
                                    lightmapSettings ? lightmapSettings->GetLightmapsMode() : 1};
        // This has to be the surface the base passes drew into, because their stencil classes live
        // there.
        context.depthSurface = GetPrePassDepthSurface(camera, normals);
        context.neutral = device.CreateStencilState(neutralDesc);
        const ActiveLight* main = lights.hasMainLight && !lights.lights.empty() ? &lights.lights[0] : nullptr;
        // The main light is skipped here and drawn after the loop, without the visibility test the
        // others must pass.
        for (const ActiveLight& active : lights.lights)
        {
            if (&active != main && active.isVisibleInPrepass && active.light)
                RenderPrePassLight(context, active, false);
        }
        if (main && main->light)
        {
            if (RenderTexture* shadow = RenderPrePassLight(context, *main, true))
            {
                // Registering the texture with the loop keeps it alive for later drawing, where
                // other lights' shadows are already released.
                AddTemporaryTarget(loop, shadow->GetInstanceID());
                screenShadow = shadow;
            }
        }
        lightBuffer = context.lightBuffer;
        SetNoShadowsKeywords();
        const bool dual = context.lightmapsMode == 1;
        device.GetBuiltinParamValues().vectors[kShaderVecLightmapFade] =
            Vector4f(fade.x, fade.y, dual ? fade.z : 1.0f, dual ? fade.w : 1.0f);
        device.SetStencilState(context.neutral, 0);
    }
    // No light was drawn or the material is missing. The final passes still sample a light buffer,
    // so a 16 by 16 texture cleared to the no-light value stands in at little cost.
    if (!lightBuffer)
    {
        lightBuffer = GetTemporaryRenderTexturePool()
                          ? GetTemporaryRenderTexturePool()->Get(16, 16, 0, RenderTexture::kFormatDefault, 0, 0, 1)
                          : nullptr;
        if (lightBuffer)
        {
            RenderTexture::SetActive(lightBuffer);
            const float neutral = camera.GetUsingHDR() ? 0.0f : 1.0f;
            device.Clear(kGfxClearColor, ColorRGBA(neutral, neutral, neutral, neutral), 1.0f, 0);
            device.ClearSurfaceResolveFlag(GetPrePassDepthSurface(camera, normals));
        }
    }
    device.SetWireframe(wireframe);
    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
    return lightBuffer;
}
