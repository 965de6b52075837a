#pragma once
// Camera (class 20): one view of the scene - where it looks from (its game
// object's transform), how it projects (perspective or orthographic), which
// part of which target it covers, what it clears, which layers it renders and
// culls, which rendering path it wants, and its optional features (HDR,
// occlusion culling, depth textures, per-layer cull distances, stereo).
//
// Matrices are lazy: setters mark what depends on them dirty and the getters
// recompute while the matrix is implicit (derived); a matrix set explicitly
// stays until ResetWorldToCameraMatrix / ResetProjectionMatrix.
//
// The camera lists, the window rectangle and the current camera belong to the
// render manager, reached through RenderingServices. Culling is in
// Camera_Cull.cpp; the render of one camera is not part of this file set
// (it adds its own members here, below "Render").
//
// Main thread only.

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/GraphicsDevice/RenderSurface.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>
#include <string>

class Camera;
class IntermediateRenderers;
class Shader;
struct CullResults;
struct CullingParameters;
struct RectInt;

// A reference to a render texture ("PPtr<RenderTexture>"); resolved through
// RenderingServices while no render texture class exists here.
struct RenderTextureReference
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return "PPtr<RenderTexture>"; }
    static constexpr size_t kMinStreamSize = 8;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(instanceID);
    }
    bool operator==(const RenderTextureReference&) const = default;
};

enum CameraClearFlags : uint32_t
{
    kClearSkybox = 1,
    kClearSolidColor = 2,
    kClearDepthOnly = 3,
    kClearNothing = 4,
};

enum RenderingPath : int32_t
{
    kRenderPathUsePlayerSettings = -1,
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2,
};

enum DepthTextureModeBits : int32_t
{
    kDepthTexDepthBit = 1,
    kDepthTexDepthNormalsBit = 2,
};

// Bits of a cull request.
enum CullFlags : uint32_t
{
    kCullFlagForceEvenIfCameraIsNotActive = 1,
    kCullFlagOcclusionCull = 2,
    kCullFlagNeedsLighting = 4,
};

// What Camera::Cull is asked to do.
struct CameraCullRequest
{
    Camera* camera = nullptr;
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = 0;
    bool replacementTagSet = false;
    uint32_t flags = 0;
    int32_t occlusionQuerySettings = 0;
    int32_t occlusionQueryFlags = 0;
};

constexpr int kCameraLayerCount = 32;
constexpr int kMaxCameraTargets = 4;

class Camera : public Behaviour
{
    KELTO_DECLARE_OBJECT(Camera, Behaviour)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    // Enabled; identity matrices; the back buffer's surfaces as targets when
    // a device exists; the viewport rectangle zero until Reset.
    Camera(MemLabel label, ObjectCreationMode mode);
    ~Camera() override;

    // "OnTransformChanged" marks the view matrices dirty; data saved as
    // "is ortho graphic" loads into "orthographic".
    static void InitializeClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // --- Lifecycle.
    void AwakeAfterLoad(AwakeMode mode) override;
    // Rendering path into -1..2; a perspective near plane at least 0.01; far
    // at least near + 0.01.
    void CheckConsistency() override;
    // The defaults of the component (the reset operation).
    void ResetToDefaults() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // Between AddToManager and RemoveFromManager.
    bool IsInRenderManager() const { return m_InRenderManager; }

    // --- Properties.
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float degrees);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic);
    float GetNear() const { return m_NearClip; }
    void SetNear(float value);
    float GetFar() const { return m_FarClip; }
    void SetFar(float value);
    float GetAspect() const { return m_Aspect; }
    void SetAspect(float aspect);
    // Width / height of the pixel rectangle (without window offset), 1 when
    // the height is 0; the aspect becomes implicit again.
    void ResetAspect();
    bool IsAspectImplicit() const { return m_ImplicitAspect; }
    const ColorRGBA& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBA& color) { m_BackGroundColor = color; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth) { m_Depth = depth; }
    int32_t GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int32_t path) { m_RenderingPath = path; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    bool GetUsingHDR() const { return m_UsingHDR; }
    bool GetUseOcclusionCulling() const { return m_OcclusionCulling; }
    void SetUseOcclusionCulling(bool use) { m_OcclusionCulling = use; }
    uint32_t GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(uint32_t display) { m_TargetDisplay = display; }
    int32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(int32_t mode) { m_DepthTextureMode = mode; }
    int32_t GetTargetCubeFace() const { return m_TargetCubeFace; }
    void SetTargetCubeFace(int32_t face) { m_TargetCubeFace = face; }
    float GetStereoSeparation() const { return m_StereoSeparation; }
    void SetStereoSeparation(float value) { m_StereoSeparation = value; }
    float GetStereoConvergence() const { return m_StereoConvergence; }
    void SetStereoConvergence(float value) { m_StereoConvergence = value; }
    // 32 per-layer far distances (0 = the far plane).
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[kCameraLayerCount]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    const Vector3f& GetVelocity() const { return m_Velocity; }

    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    // Pixel rect divided by the target size (zero for a non-positive size).
    void SetScreenViewportRect(const Rectf& pixelRect);

    // --- Targets.
    const RenderTextureReference& GetTargetTexture() const { return m_TargetTexture; }
    // The texture's colour and depth surfaces (given by the caller that owns
    // the texture), or the back buffer's when instanceID is 0.
    void SetTargetTexture(RenderTextureReference texture, RenderSurfaceHandle color = {},
                          RenderSurfaceHandle depth = {});
    void SetTargetBuffers(RenderTextureReference texture, int count, const RenderSurfaceHandle* colors,
                          RenderSurfaceHandle depth);
    int GetTargetColorCount() const { return m_TargetColorCount; }
    RenderSurfaceHandle GetTargetColor(int index) const { return m_TargetColor[index]; }
    RenderSurfaceHandle GetTargetDepth() const { return m_TargetDepth; }

    // Replacement shader and tag of the whole camera (read by culling).
    PPtr<Shader> GetReplacementShader() const { return m_ReplacementShader; }
    const std::string& GetReplacementTag() const { return m_ReplacementTag; }
    void SetReplacementShader(PPtr<Shader> shader, const std::string& tag)
    {
        m_ReplacementShader = shader;
        m_ReplacementTag = tag;
    }
    // Drawables queued for this camera only.
    IntermediateRenderers& GetIntermediateRenderers() { return *m_IntermediateRenderers; }

    // --- Matrices.
    const Matrix4x4f& GetWorldToCameraMatrix();
    Matrix4x4f GetCameraToWorldMatrix();
    const Matrix4x4f& GetProjectionMatrix();
    const Matrix4x4f& GetWorldToClipMatrix();
    const Matrix4x4f& GetCullingProjectionMatrix() const { return m_CullingProjectionMatrix; }
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    bool IsWorldToCameraImplicit() const { return m_ImplicitWorldToCamera; }
    bool IsProjectionImplicit() const { return m_ImplicitProjection; }
    bool IsCullingProjectionImplicit() const { return m_ImplicitCullingProjection; }
    // The near / far plane, read from an explicit projection when it has one.
    float GetProjectionNear();
    float GetProjectionFar();
    void CalculateProjectionWithNear(Matrix4x4f& out, float nearPlane);
    void CalculateProjection(Matrix4x4f& out, float nearPlane, float farPlane) const;
    // "OnTransformChanged".
    void TransformChanged();

    // --- Pixel rectangle and conversions.
    // In pixels of the target; the window offset unless withoutOffset.
    Rectf GetScreenViewportRect(bool withoutOffset = false) const;
    // The pixel rect without offset, or the whole current target when that
    // is an intermediate texture (size given by the render).
    Rectf GetCurrentTargetRect() const;
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* ok = nullptr);
    Vector3f WorldToViewportPoint(const Vector3f& point);
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Vector3f ViewportToScreenPoint(const Vector3f& point) const;
    Vector3f ScreenToWorldPoint(const Vector3f& point, bool* ok = nullptr);
    Vector3f ViewportToWorldPoint(const Vector3f& point);
    Ray ScreenPointToRay(const Vector2f& point);
    Ray ViewportPointToRay(const Vector2f& point);
    Vector3f ViewportToCameraPoint(const Vector3f& point);
    float GetFarPlaneWidth();
    Vector3f GetPosition() const;
    // The normalized -Z axis of the camera-to-world matrix; zero when that
    // axis is not longer than 1e-5.
    Vector3f GetViewDirection();
    struct StereoViewParameters
    {
        Vector3f position;
        float worldToCamera[3];
        float separation, convergence, nearPlane, farPlane, fieldOfView, aspect;
    };
    StereoViewParameters GetStereoViewParameters();

    // --- Decisions.
    bool IsValidToRender() const;
    // The path this camera renders with on this device (0, 1 or 2).
    int CalculateRenderingPath() const;
    // HDR this render: the request, a supported HDR format and (no
    // anti-aliasing or the pre-pass path). Stored in GetUsingHDR.
    bool UsesHDR() const;
    void SetUsingHDR(bool using_) { m_UsingHDR = using_; }
    // The two load-time warnings.
    void CheckHDRSupport() const;
    bool NeedsIntermediateTarget() const;
    int GetIntermediateAntiAliasing() const;
    bool RendersDirectlyToBackBuffer(bool needsIntermediate) const;
    // The device clear mask of the clear flags (bit 0 colour, 1 depth, 2 stencil).
    int GetClearMask(bool colorOnly) const;
    // The background colour, linearised in a linear colour space.
    ColorRGBA GetClearColor() const;

    // --- Culling (Camera_Cull.cpp).
    // Flags 4, or 6 with occlusion culling.
    void StandardCull(CullResults& results);
    // Flags 5, or 7 with occlusion culling; the shader (may be null) and tag.
    void CustomCull(Shader* replacement, const std::string& tag, CullResults& results);
    void Cull(const CameraCullRequest& request, CullResults& results);
    void CalculateCullingParameters(CullingParameters& out);
    bool IsCulling() const { return m_IsCulling; }

    // --- Render: the render of one camera keeps its state here. The members
    // below are defined by the frame render (Rendering/RenderLoops,
    // Camera_Render.cpp); flags are RenderFlags (CameraRender.h).
    void Render(CullResults& results, int flags);
    void DoRender(CullResults& results, void (*renderFunction)(Camera&, CullResults&), int flags);
    void SetupRender(int flags);
    void StandaloneRender(int flags, Shader* replacement, const std::string& tag);
    void SetupBuiltinParameters();
    bool m_IsRendering = false;
    // Opaque per-camera render loop context (owned by the render code).
    void* m_RenderLoop = nullptr;
    void (*m_DestroyRenderLoop)(void* loop) = nullptr;
    // The render texture the camera renders into during a render.
    int32_t m_CurrentTargetTexture = 0;
    int32_t m_CurrentTargetWidth = 0;
    int32_t m_CurrentTargetHeight = 0;

private:
    void MarkMatricesDirty();
    void MarkProjectionDirty();
    void ReAddToRenderManager();
    // Target size in pixels and the offset to add.
    void GetTargetSize(float& x, float& y, float& width, float& height, bool withoutOffset) const;

    Matrix4x4f m_WorldToCameraMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_WorldToClipMatrix;
    Matrix4x4f m_CullingProjectionMatrix;
    RenderTextureReference m_TargetTexture;
    RenderSurfaceHandle m_TargetColor[kMaxCameraTargets];
    int32_t m_TargetColorCount = 1;
    RenderSurfaceHandle m_TargetDepth;
    uint32_t m_TargetDisplay = 0;
    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;
    IntermediateRenderers* m_IntermediateRenderers = nullptr;
    uint32_t m_ClearFlags = kClearSkybox;
    ColorRGBA m_BackGroundColor = ColorRGBA(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    Rectf m_NormalizedViewPortRect = Rectf(0, 0, 0, 0);
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    uint32_t m_EventMask = 0xFFFFFFFFu;
    float m_Depth = 0;
    Vector3f m_Velocity = Vector3f(0, 0, 0);
    Vector3f m_LastPosition = Vector3f(0, 0, 0);
    float m_OrthographicSize = 5;
    float m_FieldOfView = 60;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000;
    int32_t m_RenderingPath = kRenderPathUsePlayerSettings;
    float m_LayerCullDistances[kCameraLayerCount] = {};
    float m_Aspect = 1;
    int32_t m_TargetCubeFace = -1;
    int32_t m_DepthTextureMode = 0;
    // How many of this camera's culls are inside their "OnPreCull" now.
    int32_t m_PreCullDepth = 0;
    bool m_IsCulling = false;
    bool m_DirtyWorldToCamera = true;
    bool m_DirtyProjection = true;
    bool m_DirtyWorldToClip = true;
    bool m_ImplicitWorldToCamera = true;
    bool m_ImplicitProjection = true;
    bool m_ImplicitCullingProjection = true;
    bool m_ImplicitAspect = true;
    bool m_Orthographic = false;
    bool m_OcclusionCulling = true;
    bool m_LayerCullSpherical = false;
    bool m_HDR = false;
    bool m_UsingHDR = false;
    bool m_InRenderManager = false;
    float m_StereoSeparation = 0.022f;
    float m_StereoConvergence = 10;
};

// Rounds a float rectangle to whole pixels: x and y to nearest, the far edges
// truncated after adding 0.5.
RectInt RoundRectToPixels(const Rectf& rect);
// The camera's pixel rect without offset; without a camera the window
// rectangle's size at (0, 0).
Rectf GetCameraOrWindowRect(const Camera* camera);
