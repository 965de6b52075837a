// The render of one camera: re-entrance guard, target and viewport set-up,
// the camera's built-in shader values, "OnPreRender"/"OnPostRender" around
// the render loop, the after-render steps and the stand-alone render scripts
// use.
#include "Runtime/Rendering/RenderLoops/CameraRender.h"

#include "Runtime/Rendering/RenderLoops/GraphicsBlit.h"
#include "Runtime/Rendering/RenderLoops/RenderLoop.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CullResults.h"
#include "Runtime/Rendering/CullingParameters.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/FlareLayer.h"
#include "Runtime/Rendering/FlareManager.h"
#include "Runtime/Rendering/IntermediateRenderers.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/RenderingServices.h"

#include "Runtime/Textures/RenderTexture.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeServices.h"
#include "Runtime/Shaders/ShadewrightRuntime.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Geometry/RectInt.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Plane.h"
#include "Runtime/Core/Shaders/FastPropertyName.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPi = 3.14159265358979f;

// Divides each of the first three columns by its own length and leaves the fourth column, the
// translation, as it was: an axis (0, 0, 2) becomes (0, 0, 1). A column of length zero is copied
// unchanged, which avoids a division by zero.
Matrix4x4f WithoutScale(const Matrix4x4f& m)
{
    Matrix4x4f out = m;
    for (int column = 0; column < 3; ++column)
    {
        const float length = std::sqrt(m.Get(0, column) * m.Get(0, column) + m.Get(1, column) * m.Get(1, column) +
                                       m.Get(2, column) * m.Get(2, column));
        if (length > 0)
        {
            for (int row = 0; row < 3; ++row)
                out.Get(row, column) = m.Get(row, column) / length;
        }
    }
    return out;
}

void SendCameraMessage(Camera& camera, const MessageIdentifier& message)
{
    MessageData data;
    camera.SendMessage(message, data);
}

// Used by DoRender when its caller passes no render function. The render path is read from the
// cull results, so drawing follows the same path the culling was done for.
void DefaultRenderFunction(Camera& camera, CullResults& results)
{
    DoRenderLoop(GetCameraRenderLoop(camera), results.parameters.renderPath, results, false);
}
} // namespace

// Reads projection and view back from the device, so both must be set before the call. Projection
// times view takes world space to clip space, which is why the extracted planes are in world
// space. Each plane is stored as its normal in xyz and its distance in w.
void SetCameraWorldClipPlanes(GfxDevice& device)
{
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(device.GetProjectionMatrix(), device.GetViewMatrix(), viewProjection);
    Plane planes[6];
    ExtractProjectionPlanes(viewProjection, planes);
    Vector4f* v = device.GetBuiltinParamValues().vectors;
    for (int i = 0; i < 6; ++i)
        v[kShaderVecCameraWorldClipPlanes0 + i] =
            Vector4f(planes[i].m_Normal.x, planes[i].m_Normal.y, planes[i].m_Normal.z, planes[i].m_Distance);
}

void ClearCamera(Camera& camera)
{
    // A mask of zero means the camera has nothing to clear, and no clear is issued.
    const int mask = camera.GetClearMask(false);
    if (mask != 0)
        ClearCurrentViewport(uint32_t(mask), camera.GetClearColor(), 1.0f, 0);
}

void RenderCameraSkybox(Camera& camera)
{
    if (camera.GetClearFlags() != kClearSkybox)
        return;
    // Without render settings there is no skybox material to ask for, so nothing is drawn.
    if (RenderSettings* settings = GetRenderSettingsPtr())
        RenderSkybox(settings->GetSkyboxMaterial(), camera);
}

// Runs SetupRender, then DoRender, then the flares, render-object callbacks, image filters and GUI
// layer, and lastly releases what the render borrowed. An invalid camera or invalid cull results
// return before any state has changed.
void Camera::Render(CullResults& results, int flags)
{
    if (!IsValidToRender() || !results.isValid)
        return;
    // A script answering OnPreRender or OnPostRender can call back into this method while the
    // outer render is still running. The nested call leaves without touching m_IsRendering,
    // because the flag belongs to the outer call, which clears it near its end.
    if (m_IsRendering)
    {
        WarningStringObject("Attempting to render from a camera that is currently rendering. Create a copy of the "
                            "camera (Camear.CopyFrom) if you wish to do this.",
                            GetInstanceID());
        return;
    }
    m_IsRendering = true;
    const Vector3f position = GetPosition();
    // Velocity is the movement since the last render over the frame time: 0.5 units in 0.02
    // seconds gives 25 units per second. With a delta time of zero the division is skipped and the
    // old velocity stays, though the last position is still updated.
    if (const TimeManager* time = GetTimeManager(); time && time->GetDeltaTime() > 0)
        m_Velocity = (position - m_LastPosition) * (1.0f / time->GetDeltaTime());
    m_LastPosition = position;
    RenderManager& manager = GetRenderManager();
    manager.SetCurrentCamera(this);

    // The filters have to be prepared before SetupRender asks them for a target. The extra flag is
    // added for this call alone, so later SetupRender calls for the same camera do not prepare
    // them again.
    SetupRender(flags | kRenderFlagPrepareFilters);
    DoRender(results, nullptr, flags);
    RenderLoop& loop = GetCameraRenderLoop(*this);
    // A disabled camera gets these steps only when it is rendered stand-alone.
    if ((flags & kRenderFlagStandalone) || GetEnabled())
    {
        if (!results.replacementShader)
        {
            Kelto::GameObject* gameObject = GetGameObjectPtr();
            auto* flares = gameObject ? static_cast<FlareLayer*>(gameObject->QueryComponentExactClass(FlareLayer::kClassID))
                                      : nullptr;
            if (flares && flares->GetEnabled())
                GetFlareManager().RenderFlares();
            manager.InvokeOnRenderObject();
        }
        // Outside the replacement test, so image filters also run for a render with a replacement
        // shader.
        RunImageFilters(loop, GetTargetTexture().instanceID, false);
    }
    if (!(flags & kRenderFlagReplacement) && ((flags & kRenderFlagStandalone) || GetEnabled()))
    {
        // The GUI layer is an optional service and may be unset. It comes after the image filters,
        // so they do not process what it draws.
        if (const auto renderGUILayer = GetRenderingServices().renderGUILayer)
            renderGUILayer(*this);
    }
    // SetupRender may have recorded a filter target here. The record goes back to the camera's own
    // target texture before the temporary targets are released.
    m_CurrentTargetTexture = GetTargetTexture().instanceID;
    m_IsRendering = false;
    if (!(flags & kRenderFlagKeepIntermediates))
        GetIntermediateRenderers().Clear(0);
    ReleaseTemporaryTargets(loop);
}

// Sends the two camera messages around the render function, and leaves both out for a replacement
// render. A null renderFunction selects DefaultRenderFunction.
void Camera::DoRender(CullResults& results, void (*renderFunction)(Camera&, CullResults&), int flags)
{
    if (!IsValidToRender())
        return;
    if (!(flags & kRenderFlagReplacement))
        SendCameraMessage(*this, kOnPreRender);
    (renderFunction ? renderFunction : &DefaultRenderFunction)(*this, results);
    if (!(flags & kRenderFlagReplacement))
        SendCameraMessage(*this, kOnPostRender);
    GfxDevice& device = GetGfxDevice();
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    ReplaceShadersWithMissingPrograms();
}

// Picks the target, records its ID and size, binds it if kRenderFlagSetTargets is given, then sets
// the matrices and built-in values. The forward loop calls it again after drawing shadow maps, and
// StandaloneRender calls it with no flags for the previous camera, which binds nothing.
void Camera::SetupRender(int flags)
{
    const bool hdr = UsesHDR();
    SetUsingHDR(hdr);
    const bool intermediate = NeedsIntermediateTarget();
    ImageFilters& filters = GetCameraRenderLoop(*this).imageFilters;
    if (flags & kRenderFlagPrepareFilters)
        filters.Prepare(intermediate, hdr, GetIntermediateAntiAliasing());

    RenderTexture* targetTexture = PPtr<RenderTexture>(GetTargetTexture().instanceID).Dereference();
    RenderTexture* current = nullptr;
    // When the camera draws straight to the back buffer, current stays null and the recorded ID
    // and size become 0. The forward loop tests for that ID of 0 when it decides on sRGB writes.
    if (!RendersDirectlyToBackBuffer(intermediate))
    {
        RenderTexture* filterTarget =
            (flags & kRenderFlagSecondFilterTarget) ? filters.GetSecondTarget() : filters.GetFirstTarget();
        // Clearing only depth or nothing keeps the previous image: start the
        // filter target from the target texture's content.
        if (filterTarget && targetTexture && (m_ClearFlags == kClearDepthOnly || m_ClearFlags == kClearNothing))
            BlitCopy(targetTexture, filterTarget);
        current = filterTarget ? filterTarget : targetTexture;
    }
    m_CurrentTargetTexture = current ? current->GetInstanceID() : 0;
    m_CurrentTargetWidth = current ? current->GetWidth() : 0;
    m_CurrentTargetHeight = current ? current->GetHeight() : 0;

    RenderManager& manager = GetRenderManager();
    const RectInt viewport = RoundRectToPixels(GetScreenViewportRect());
    manager.SetCurrentViewport(viewport);
    GfxDevice& device = GetGfxDevice();
    if (flags & kRenderFlagSetTargets)
    {
        // The texture is created on first use. If creation fails, the test below is false and the
        // explicit colour targets or the default target are bound instead.
        if (current && !current->IsCreated())
            current->Create();
        if (current && current->IsCreated())
            RenderTexture::SetActive(current, 0, -1, RenderTexture::kActiveKeepViewport);
        else if (m_TargetColor[0].IsValid())
            RenderTexture::SetActiveMRT(m_TargetColorCount, m_TargetColor, m_TargetDepth, nullptr, 0, -1,
                                        RenderTexture::kActiveKeepViewport);
        else
            RenderTexture::SetActive(nullptr, 0, -1, RenderTexture::kActiveKeepViewport);
        if (GetTargetDisplay() == 0)
        {
            const RenderSurfaceHandle active = device.GetActiveRenderColorSurface(0);
            // On the back buffer the camera covers its own part of the screen, so the screen
            // viewport applies. In a texture the rectangle is taken relative to the current
            // target.
            if (!active.IsValid() || active.object->isBackBuffer)
                device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
            else
            {
                const RectInt target = RoundRectToPixels(GetCurrentTargetRect());
                device.SetViewport(target.x, target.y, target.width, target.height);
            }
        }
    }
    // Both matrices must reach the device before SetupBuiltinParameters, which derives the world
    // clip planes from them.
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix());
    SetupBuiltinParameters();
}

void Camera::SetupBuiltinParameters()
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    Vector4f* v = values.vectors;
    const Vector3f position = GetPosition();
    v[kShaderVecWorldSpaceCameraPos] = Vector4f(position.x, position.y, position.z, 0);

    // The transform's frame (+z ahead), not the view space (-z ahead).
    const Transform* transform = GetGameObjectPtr() ? GetGameObjectPtr()->GetTransform() : nullptr;
    const Matrix4x4f cameraToWorld =
        transform ? transform->GetLocalToWorldMatrixNoScale() : WithoutScale(GetCameraToWorldMatrix());
    Matrix4x4f worldToCamera;
    InvertMatrix4x4Affine(cameraToWorld, worldToCamera);
    values.matrices[kShaderMatWorldToCamera] = worldToCamera;
    values.matrices[kShaderMatCameraToWorld] = cameraToWorld;
    if (Shadewright::PropertySheet* global = Shadewright::GetGlobalPropertySheet())
    {
        Matrix4x4f flip;
        // Scaling by -1 on the right negates the second column, the camera's up axis: up (0, 1, 0)
        // becomes (0, -1, 0), while right, forward and position stay.
        flip.SetScale(Vector3f(1, -1, 1));
        Matrix4x4f reflection;
        MultiplyMatrices4x4(cameraToWorld, flip, reflection);
        global->SetFloatArray(FastPropertyName("_Reflection").index, 16, reflection.GetPtr());
    }
    SetCameraWorldClipPlanes(device);

    const TimeManager* time = GetTimeManager();
    const float t = time ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    // The clamp keeps 1 / dt finite and between 5 and 200. A paused frame with a delta of 0 yields
    // 0.005 and 200.
    const float dt = std::clamp(time ? time->GetDeltaTime() : 0.0f, 0.005f, 0.2f);
    // At 10 seconds this holds (0.5, 10, 20, 30).
    v[kShaderVecTime] = Vector4f(t / 20, t, 2 * t, 3 * t);
    v[kShaderVecSinTime] = Vector4f(std::sin(t / 8), std::sin(t / 4), std::sin(t / 2), std::sin(t));
    v[kShaderVecCosTime] = Vector4f(std::cos(t / 8), std::cos(t / 4), std::cos(t / 2), std::cos(t));
    // The remainders stay below pi however long the level runs. At 4 seconds they are about 0.858,
    // 1.717, 2.575 and 0.292.
    v[kShaderVecPiTime] =
        Vector4f(std::fmod(t, kPi), std::fmod(2 * t, kPi), std::fmod(3 * t, kPi), std::fmod(4 * t, kPi));
    v[kShaderVecDeltaTime] = Vector4f(dt, 1 / dt, dt, 1 / dt);

    const float nearPlane = GetProjectionNear(), farPlane = GetProjectionFar();
    v[kShaderVecProjectionParams] = Vector4f(device.GetFlipProjectionY() ? -1.0f : 1.0f, nearPlane, farPlane,
                                             1.0f / farPlane);
    const Rectf rect = GetScreenViewportRect(true);
    v[kShaderVecScreenParams] = Vector4f(rect.width, rect.height, 1 + 1 / rect.width, 1 + 1 / rect.height);
    // With near 1 and far 100 the vector is (-99, 100, -0.99, 1). For a depth d from 0 to 1, 1 /
    // (x * d + y) runs from 0.01 to 1, the distance as a fraction of far, and 1 / (z * d + w) runs
    // from 1 to 100, the distance itself.
    const float ratio = farPlane / nearPlane;
    v[kShaderVecZBufferParams] = Vector4f(1 - ratio, ratio, (1 - ratio) / farPlane, ratio / farPlane);
    // Middle grey of 0.5 converted from sRGB: (0.5 + 0.055) / 1.055 is 0.52606636, and its power
    // of 2.4 is about 0.214. Alpha stays 0.5 in both colour spaces.
    const float grey = GetShaderActiveColorSpace() == 1 ? std::pow(0.52606636f, 2.4f) : 0.5f;
    v[kShaderVecColorSpaceGrey] = Vector4f(grey, grey, grey, 0.5f);
}

// Saves the device and manager state, culls and renders this camera, then puts the state back
// unless kRenderFlagDontRestore is given. In that case this camera stays current and its target
// and matrices stay set.
void Camera::StandaloneRender(int flags, Shader* replacement, const std::string& tag)
{
    UpdateAllRenderers();
    GfxDevice& device = GetGfxDevice();
    RenderManager& manager = GetRenderManager();
    RectInt savedViewport;
    device.GetViewport(savedViewport);
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    // Camera and target are held as handles, not raw pointers, because scripts run during the
    // render may destroy either of them. They are resolved again at restore time.
    const PPtr<Camera> savedCamera(manager.GetCurrentCamera());
    const PPtr<RenderTexture> savedTarget(RenderTexture::GetActive());

    manager.SetCurrentCamera(this);
    // Done before culling, since the view frustum depends on the aspect ratio.
    if (IsAspectImplicit())
        ResetAspect();
    CullResults results;
    CustomCull(replacement, tag, results);
    // A call made inside a running frame must neither begin nor end one, so EndFrame is tied to
    // this flag.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            manager.SetCurrentCamera(savedCamera.Dereference());
            return;
        }
    }
    Render(results, flags | kRenderFlagStandalone | (replacement ? kRenderFlagReplacement : 0));
    if (!(flags & kRenderFlagDontRestore))
    {
        Camera* previous = savedCamera.Dereference();
        manager.SetCurrentCamera(previous);
        // This rebuilds the previous camera's target record and built-in values, but also sets its
        // matrices on the device. The saved target, viewport and matrices are therefore restored
        // after it, and the clip planes are computed last from the restored matrices.
        if (previous)
            previous->SetupRender(0);
        RenderTexture::SetActive(savedTarget.Dereference(), 0, -1, RenderTexture::kActiveKeepViewport);
        device.SetViewport(savedViewport.x, savedViewport.y, savedViewport.width, savedViewport.height);
        device.SetProjectionMatrix(savedProjection);
        device.SetViewMatrix(savedView);
        device.SetWorldMatrix(savedWorld);
        SetCameraWorldClipPlanes(device);
    }
    if (beganFrame)
        device.EndFrame();
}
