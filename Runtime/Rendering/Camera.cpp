/*
 * Turns a camera's settings and its object's transform into view, projection and clip matrices,
 * and decides how and where the camera renders. Setters store a value and mark the matrices that
 * depend on it dirty; the getters rebuild them on demand. Aspect, view and projection each have an
 * implicit flag: while it is set the value is derived, and an explicit setter clears it until the
 * matching reset. Registration, the current camera and image filters are reached through optional
 * service callbacks, which are tested for null before use. The rendering path is worked out anew
 * on each query, and the HDR and target decisions build on it.
 */
#include "Runtime/Rendering/Camera.h"

#include "Runtime/Rendering/IntermediateRenderers.h"
#include "Runtime/Rendering/RenderingServices.h"

#include "Runtime/Shaders/ColorSpaceConversion.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Serialization/FormerFieldNames.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <cmath>

KELTO_IMPLEMENT_OBJECT(Camera)

namespace
{
void CameraTransformChangedHandler(Object* receiver, int32_t, MessageData&)
{
    // The cast is unchecked; it holds because InitializeClass registers this handler under
    // Camera's own class ID.
    static_cast<Camera*>(receiver)->TransformChanged();
}

// Upper 3x3 off-diagonal elements: an explicit projection that is not a
// plain frustum or box keeps the stored plane values.
bool HasSkewedUpper3x3(const Matrix4x4f& m)
{
    // Elements are stored column by column, so 8 and 9 are the x and y rows of the third column.
    // An off-centre frustum has values there and therefore counts as skewed too.
    return m[1] != 0 || m[2] != 0 || m[4] != 0 || m[6] != 0 || m[8] != 0 || m[9] != 0;
}
} // namespace

Camera::Camera(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    m_IntermediateRenderers = new IntermediateRenderers();
    // A camera can be created without a graphics device; its target handles then keep their
    // default values.
    if (GfxDevice* device = GetGfxDeviceNoCheck())
    {
        m_TargetColor[0] = device->GetBackBufferColorSurface();
        m_TargetDepth = device->GetBackBufferDepthSurface();
    }
    m_WorldToCameraMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldToClipMatrix.SetIdentity();
    m_CullingProjectionMatrix.SetIdentity();
}

Camera::~Camera()
{
    // The loop is destroyed through the function stored with it, so this code does not need to
    // know its type.
    if (m_RenderLoop && m_DestroyRenderLoop)
        m_DestroyRenderLoop(m_RenderLoop);
    m_IntermediateRenderers->Clear(0);
    delete m_IntermediateRenderers;
}

void Camera::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &CameraTransformChangedHandler, kMessageParameterInt);
    RegisterRenamedField("Camera", "is ortho graphic", "orthographic");
}

void Camera::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_ClearFlags = kClearSkybox;
    m_BackGroundColor = ColorRGBA(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
    m_CullingMask = 0xFFFFFFFFu;
    m_EventMask = 0xFFFFFFFFu;
    m_Depth = 0;
    m_OrthographicSize = 5;
    m_FieldOfView = 60;
    m_NearClip = 0.3f;
    m_FarClip = 1000;
    m_RenderingPath = kRenderPathUsePlayerSettings;
    std::fill(m_LayerCullDistances, m_LayerCullDistances + kCameraLayerCount, 0.0f);
    m_Orthographic = false;
    m_OcclusionCulling = true;
    m_LayerCullSpherical = false;
    m_HDR = false;
    m_TargetDisplay = 0;
    m_TargetTexture = RenderTextureReference();
    m_StereoSeparation = 0.022f;
    m_StereoConvergence = 10;
    // With the implicit flags back on, explicit matrices set earlier no longer apply; marking them
    // dirty makes the getters derive new ones.
    m_ImplicitAspect = true;
    m_ImplicitWorldToCamera = true;
    m_ImplicitProjection = true;
    m_ImplicitCullingProjection = true;
    MarkMatricesDirty();
}

void Camera::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, int32_t(-1), int32_t(2));
    // A perspective projection needs a near plane in front of the eye. An orthographic one may
    // start at zero or behind the camera, so it is left alone.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    // Runs after the near plane is corrected, since it builds on it: perspective values of near
    // 0.005 and far 0.01 become 0.01 and 0.02.
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::AwakeAfterLoad(AwakeMode mode)
{
    Behaviour::AwakeAfterLoad(mode);
    if (!(mode & 1) && m_InRenderManager)
        ReAddToRenderManager();
    MarkMatricesDirty();
    if (m_ImplicitAspect)
        ResetAspect();
    if (m_HDR)
        CheckHDRSupport();
}

void Camera::AddToManager()
{
    m_InRenderManager = true;
    if (const RenderingServices& services = GetRenderingServices(); services.addCamera)
        services.addCamera(*this);
    if (m_ImplicitAspect)
        ResetAspect();
    // Motion state starts afresh at the current position, so nothing carries over from an earlier
    // time in the manager.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0, 0, 0);
    // The signed cast makes very large stored values negative, which the second test catches. With
    // one display, index 0 alone passes; otherwise the camera disables itself.
    if (int32_t(m_TargetDisplay) >= GetDisplayCount() || int32_t(m_TargetDisplay) < 0)
        SetEnabled(false);
}

void Camera::RemoveFromManager()
{
    m_InRenderManager = false;
    if (const RenderingServices& services = GetRenderingServices(); services.removeCamera)
        services.removeCamera(*this);
}

// Unlike RemoveFromManager followed by AddToManager, this keeps the registered flag, the aspect
// and the motion state as they are.
void Camera::ReAddToRenderManager()
{
    const RenderingServices& services = GetRenderingServices();
    if (services.removeCamera)
        services.removeCamera(*this);
    if (services.addCamera)
        services.addCamera(*this);
}

void Camera::MarkMatricesDirty()
{
    m_DirtyWorldToCamera = true;
    m_DirtyProjection = true;
    m_DirtyWorldToClip = true;
}

// The view matrix does not depend on the lens, so it stays valid; the clip matrix is a product of
// both and must be rebuilt.
void Camera::MarkProjectionDirty()
{
    m_DirtyProjection = true;
    m_DirtyWorldToClip = true;
}

void Camera::SetFov(float degrees)
{
    m_FieldOfView = degrees;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    MarkProjectionDirty();
}

// Stores the value unclamped; the limits of CheckConsistency apply when that runs. Until then
// IsValidToRender rejects a far plane that is not beyond the near one.
void Camera::SetNear(float value)
{
    m_NearClip = value;
    MarkProjectionDirty();
}

void Camera::SetFar(float value)
{
    m_FarClip = value;
    MarkProjectionDirty();
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    // From here on, viewport and target changes leave the aspect alone until ResetAspect is
    // called.
    m_ImplicitAspect = false;
    MarkProjectionDirty();
}

void Camera::ResetAspect()
{
    const Rectf rect = GetScreenViewportRect(true);
    // A 1920 by 1080 viewport gives about 1.78. Zero height falls back to 1 instead of dividing by
    // zero.
    m_Aspect = rect.height != 0 ? rect.width / rect.height : 1.0f;
    m_ImplicitAspect = true;
    MarkProjectionDirty();
}

void Camera::SetLayerCullDistances(const float distances[kCameraLayerCount])
{
    // The parameter is really a pointer, so the caller must supply kCameraLayerCount values.
    std::copy(distances, distances + kCameraLayerCount, m_LayerCullDistances);
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetScreenViewportRect(const Rectf& pixelRect)
{
    float x, y, width, height;
    GetTargetSize(x, y, width, height, false);
    // On a 1920 by 1080 target, the pixel rectangle (960, 0, 960, 1080) becomes (0.5, 0, 0.5, 1).
    // A target without size gives an empty rectangle, which IsValidToRender rejects.
    if (width > 0 && height > 0)
        m_NormalizedViewPortRect =
            Rectf(pixelRect.x / width, pixelRect.y / height, pixelRect.width / width, pixelRect.height / height);
    else
        m_NormalizedViewPortRect = Rectf(0, 0, 0, 0);
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetTargetTexture(RenderTextureReference texture, RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    // ID 0 means no texture: the surfaces passed in are ignored and the back buffer is used.
    if (texture.instanceID == 0)
    {
        GfxDevice* device = GetGfxDeviceNoCheck();
        color = device ? device->GetBackBufferColorSurface() : RenderSurfaceHandle();
        depth = device ? device->GetBackBufferDepthSurface() : RenderSurfaceHandle();
    }
    SetTargetBuffers(texture, 1, &color, depth);
}

void Camera::SetTargetBuffers(RenderTextureReference texture, int count, const RenderSurfaceHandle* colors,
                              RenderSurfaceHandle depth)
{
    count = std::clamp(count, 0, kMaxCameraTargets);
    // A texture that is already bound counts as unchanged without looking at its surfaces. ID 0
    // does not identify a target by itself, so there the count and the handles are compared.
    if (texture == m_TargetTexture)
    {
        if (texture.instanceID != 0)
            return;
        bool same = count == m_TargetColorCount && depth == m_TargetDepth;
        for (int i = 0; same && i < count; ++i)
            same = colors[i] == m_TargetColor[i];
        if (same)
            return;
    }
    // Must be read before the next line overwrites the old target.
    const bool wasOnScreen = m_TargetTexture.instanceID == 0;
    m_TargetTexture = texture;
    // Slots past count are reset, so no handle of the previous target stays behind.
    for (int i = 0; i < kMaxCameraTargets; ++i)
        m_TargetColor[i] = i < count ? colors[i] : RenderSurfaceHandle();
    m_TargetColorCount = count;
    m_TargetDepth = depth;
    if (m_ImplicitAspect)
        ResetAspect();
    if (m_InRenderManager)
    {
        const RenderingServices& services = GetRenderingServices();
        // Asked before the camera is removed and added again, so that the removal cannot affect
        // the answer.
        const bool wasCurrent = services.getCurrentCamera && services.getCurrentCamera() == this;
        ReAddToRenderManager();
        if (wasCurrent && wasOnScreen && texture.instanceID != 0 && services.setCurrentCamera)
            services.setCurrentCamera(this);
    }
}

// --- Matrices.

const Matrix4x4f& Camera::GetWorldToCameraMatrix()
{
    // An explicit view matrix is returned as stored, even when a transform change has set the
    // dirty flag.
    if (m_DirtyWorldToCamera && m_ImplicitWorldToCamera)
    {
        Matrix4x4f worldToLocal;
        worldToLocal.SetIdentity();
        if (Kelto::GameObject* go = GetGameObjectPtr(); go && go->GetTransform())
            worldToLocal = go->GetTransform()->GetWorldToLocalMatrixNoScale();
        Matrix4x4f flip;
        // The transform looks along positive z and view space along negative z: a point 5 units
        // ahead has local z 5 and view z -5.
        flip.SetScale(Vector3f(1, 1, -1));
        m_WorldToCameraMatrix = flip * worldToLocal;
        m_DirtyWorldToCamera = false;
    }
    return m_WorldToCameraMatrix;
}

Matrix4x4f Camera::GetCameraToWorldMatrix()
{
    Matrix4x4f inverse;
    InvertMatrix4x4General(GetWorldToCameraMatrix(), inverse);
    return inverse;
}

const Matrix4x4f& Camera::GetProjectionMatrix()
{
    if (m_DirtyProjection && m_ImplicitProjection)
    {
        CalculateProjection(m_ProjectionMatrix, m_NearClip, m_FarClip);
        m_DirtyProjection = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix()
{
    if (m_DirtyWorldToClip)
    {
        // The getters refresh their own matrices first, so the product never uses a stale one. The
        // view is applied to a point before the projection.
        MultiplyMatrices4x4(GetProjectionMatrix(), GetWorldToCameraMatrix(), m_WorldToClipMatrix);
        m_DirtyWorldToClip = false;
    }
    return m_WorldToClipMatrix;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCamera = false;
    m_DirtyWorldToClip = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCamera = true;
    m_DirtyWorldToCamera = true;
    m_DirtyWorldToClip = true;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjection = false;
    m_DirtyWorldToClip = true;
    // An oblique near plane puts x and y terms into the depth row. Such a matrix is used for
    // drawing but does not replace the culling projection, which stays what it was.
    if (matrix.Get(2, 0) == 0 && matrix.Get(2, 1) == 0)
    {
        m_CullingProjectionMatrix = matrix;
        m_ImplicitCullingProjection = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjection = true;
    m_ImplicitCullingProjection = true;
    MarkProjectionDirty();
}

float Camera::GetProjectionNear()
{
    if (m_ImplicitProjection)
        return m_NearClip;
    const Matrix4x4f& m = GetProjectionMatrix();
    if (HasSkewedUpper3x3(m))
        return m_NearClip;
    // The sum of the fourth and third rows is the near plane. For near 1 and far 3, elements 10,
    // 11, 14 and 15 are -2, -1, -3 and 0; the normal is (0, 0, -3) and the result 3 / 3 = 1.
    const Vector3f normal(m[3] + m[2], m[7] + m[6], m[11] + m[10]);
    return -(m[15] + m[14]) / Magnitude(normal);
}

float Camera::GetProjectionFar()
{
    if (m_ImplicitProjection)
        return m_FarClip;
    const Matrix4x4f& m = GetProjectionMatrix();
    if (HasSkewedUpper3x3(m))
        return m_FarClip;
    // The far plane is the difference of the same rows: with near 1 and far 3 the normal is (0, 0,
    // 1) and the result 3 / 1 = 3.
    const Vector3f normal(m[3] - m[2], m[7] - m[6], m[11] - m[10]);
    return (m[15] - m[14]) / Magnitude(normal);
}

void Camera::CalculateProjection(Matrix4x4f& out, float nearPlane, float farPlane) const
{
    // The orthographic size is half the height: size 5 with aspect 2 spans -10 to 10 across and -5
    // to 5 up.
    if (m_Orthographic)
        out.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize,
                     m_OrthographicSize, nearPlane, farPlane);
    else
        out.SetPerspective(m_FieldOfView, m_Aspect, nearPlane, farPlane);
}

void Camera::CalculateProjectionWithNear(Matrix4x4f& out, float nearPlane)
{
    if (m_ImplicitCullingProjection)
    {
        CalculateProjection(out, nearPlane, m_FarClip);
        return;
    }
    // Recovers the side planes from the explicit culling matrix and scales them to the new near
    // distance, which keeps the opening angles. With m(0,0) = 1, a = 0 and a near clip of 1, a
    // nearPlane of 2 gives f = 2 and sx = 2, so left is -2 and right is 2. The far plane still
    // comes from m_FarClip.
    const Matrix4x4f& m = m_CullingProjectionMatrix;
    const float a = m.Get(0, 2);
    const float b = m.Get(1, 2);
    const float f = nearPlane / m_NearClip;
    const float sx = 2.0f * m_NearClip / m.Get(0, 0);
    const float sy = 2.0f * m_NearClip / m.Get(1, 1);
    const float left = f * sx * ((a + 1) / 2 - 1);
    const float right = f * sx * (a + 1) / 2;
    const float bottom = f * sy * ((b + 1) / 2 - 1);
    const float top = f * sy * (b + 1) / 2;
    out.SetFrustum(left, right, top, bottom, nearPlane, m_FarClip);
}

void Camera::TransformChanged()
{
    m_DirtyWorldToCamera = true;
    m_DirtyWorldToClip = true;
}

Vector3f Camera::GetPosition() const
{
    if (Kelto::GameObject* go = GetGameObjectPtr(); go && go->GetTransform())
        return go->GetTransform()->GetPosition();
    return Vector3f(0, 0, 0);
}

Vector3f Camera::GetViewDirection()
{
    // The camera's third axis points backwards, hence the minus. An explicit view matrix may carry
    // scale, so the axis is normalised, and one of almost no length gives a zero vector.
    const Vector3f axis = -GetCameraToWorldMatrix().GetAxis(2);
    const float length = Magnitude(axis);
    return length > 1e-5f ? axis / length : Vector3f(0, 0, 0);
}

Camera::StereoViewParameters Camera::GetStereoViewParameters()
{
    StereoViewParameters p;
    p.position = GetPosition();
    const Matrix4x4f& view = GetWorldToCameraMatrix();
    // These three values are the first column of the view matrix, that is the world x axis seen in
    // camera space.
    p.worldToCamera[0] = view[0];
    p.worldToCamera[1] = view[1];
    p.worldToCamera[2] = view[2];
    p.separation = m_StereoSeparation;
    p.convergence = m_StereoConvergence;
    p.nearPlane = m_NearClip;
    p.farPlane = m_FarClip;
    p.fieldOfView = m_FieldOfView;
    p.aspect = m_Aspect;
    return p;
}

// --- Decisions.

bool Camera::IsValidToRender() const
{
    const Rectf& r = m_NormalizedViewPortRect;
    if (r.width <= 1e-5f || r.height <= 1e-5f)
        return false;
    // Rejects a rectangle wholly off the target; merely touching the edge is not enough. With x
    // -0.5 and width 0.5 it ends at 0 and is refused.
    if (r.x >= 1 || r.x + r.width <= 0 || r.y >= 1 || r.y + r.height <= 0)
        return false;
    if (m_FarClip <= m_NearClip)
        return false;
    // The sign of the size is ignored, so a negative, mirrored size still renders. The near plane
    // may be zero or negative here, unlike in the perspective case below.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 1e-6f;
    return m_NearClip > 0 && std::fabs(m_FieldOfView) >= 1e-6f;
}

int Camera::CalculateRenderingPath() const
{
    int path = m_RenderingPath;
    if (path == kRenderPathUsePlayerSettings)
    {
        const RenderingServices& services = GetRenderingServices();
        path = services.getMobileRenderingPath ? services.getMobileRenderingPath() : kRenderPathForward;
    }
    // The order of the two fallbacks matters: an orthographic pre-pass camera first drops to
    // forward and then, at a shader level below 20, on to vertex lit.
    if (path == kRenderPathPrePass &&
        (!g_GraphicsCaps.hasPrePassRenderLoop || m_Orthographic || !g_GraphicsCaps.hasRenderToTexture))
        path = kRenderPathForward;
    if (path == kRenderPathForward && g_GraphicsCaps.shaderCapabilityLevel < 20)
        path = kRenderPathVertexLit;
    return path;
}

namespace
{
bool DeviceSupportsHDRTarget()
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (!device)
        return false;
    const int format = device->GetDefaultHDRTargetFormat();
    // The range test comes first because the format indexes the capability table.
    return format >= 0 && format < kRenderTextureFormatCapsCount && g_GraphicsCaps.supportsRenderTextureFormat[format];
}
} // namespace

bool Camera::UsesHDR() const
{
    // Outside the pre-pass path any antialiasing turns HDR off; in that path the two can be
    // combined.
    return m_HDR && DeviceSupportsHDRTarget() &&
           (GetQualityAntiAliasing() == 0 || CalculateRenderingPath() == kRenderPathPrePass);
}

void Camera::CheckHDRSupport() const
{
    // This just warns. The setting stays on, and UsesHDR decides again on each query.
    if (GetQualityAntiAliasing() > 0 && CalculateRenderingPath() == kRenderPathForward)
        WarningStringObject("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera "
                            "will render without HDR buffers. Disable Antialiasing in the Quality settings if you want "
                            "to use HDR.",
                            GetInstanceID());
    if (!DeviceSupportsHDRTarget())
        WarningStringObject(
            "HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers.",
            GetInstanceID());
}

bool Camera::NeedsIntermediateTarget() const
{
    if (CalculateRenderingPath() == kRenderPathPrePass)
        return true;
    if (g_GraphicsCaps.hasMultisampledRenderTextures && GetQualityAntiAliasing() > 1)
        return false;
    const RenderingServices& services = GetRenderingServices();
    return services.cameraHasImageFilters && services.cameraHasImageFilters(*this);
}

int Camera::GetIntermediateAntiAliasing() const
{
    if (m_TargetTexture.instanceID == 0 || !g_GraphicsCaps.hasMultisampledRenderTextures ||
        CalculateRenderingPath() == kRenderPathPrePass)
        return 1;
    const RenderingServices& services = GetRenderingServices();
    return services.getRenderTextureAntiAliasing ? services.getRenderTextureAntiAliasing(m_TargetTexture.instanceID)
                                                 : 1;
}

bool Camera::RendersDirectlyToBackBuffer(bool needsIntermediate) const
{
    if (needsIntermediate || m_TargetTexture.instanceID != 0)
        return false;
    // Surfaces can be set without a texture, so ID 0 alone does not prove that the target is the
    // back buffer.
    if (m_TargetColor[0].IsValid() && !m_TargetColor[0].object->isBackBuffer)
        return false;
    if (g_GraphicsCaps.hasMultisampledRenderTextures && GetQualityAntiAliasing() >= 2)
        return true;
    return m_ClearFlags != kClearSkybox && m_ClearFlags != kClearSolidColor;
}

int Camera::GetClearMask(bool colorOnly) const
{
    // Bit 0 is the colour part: 7 clears everything, 6 leaves colour alone. A depth-only camera
    // asked for colour only gives 6 & 1 = 0, so nothing is cleared.
    int mask = 7;
    if (m_ClearFlags == kClearDepthOnly)
        mask = 6;
    else if (m_ClearFlags == kClearNothing)
        mask = 0;
    return colorOnly ? mask & 1 : mask;
}

ColorRGBA Camera::GetClearColor() const
{
    ColorRGBA color = m_BackGroundColor;
    if (GetRenderingActiveColorSpace() == 1)
    {
        // Converts a copy, so the stored background colour keeps its original value.
        color = GammaToLinearSpace(color);
    }
    return color;
}
