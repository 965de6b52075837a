// The camera: defaults, pixel rectangles and rounding, the consistency
// check, the rendering path and HDR decisions, the target display, and its
// matrices and conversions against a GLM reference.
#include "Runtime/Rendering/Tests/RenderingTestFixture.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderingServices.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Geometry/RectInt.h"
#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>

namespace
{
// Read by the captureless lambdas that SetUp installs, so a test can change the window,
// anti-aliasing or display count midway and the next service call sees it.
Rectf s_CameraWindow(0, 0, 1024, 768);
int32_t s_CameraAntiAliasing = 0;
int32_t s_CameraDisplays = 1;

class CameraTest : public RenderingTest
{
protected:
    // Resets the static values, since another test may have changed them, then describes a device
    // that can run rendering path 2; the tests switch single capabilities off from there.
    void SetUp() override
    {
        RenderingTest::SetUp();
        s_CameraWindow = Rectf(0, 0, 1024, 768);
        s_CameraAntiAliasing = 0;
        s_CameraDisplays = 1;
        RenderingServices services;
        services.getWindowRect = [] { return s_CameraWindow; };
        services.getAntiAliasing = [] { return s_CameraAntiAliasing; };
        services.getDisplayCount = [] { return s_CameraDisplays; };
        m_Services = std::make_unique<ScopedRenderingServices>(services);
        InitGraphicsCaps();
        g_GraphicsCaps.shaderCapabilityLevel = 30;
        g_GraphicsCaps.hasRenderToTexture = true;
        g_GraphicsCaps.hasPrePassRenderLoop = true;
    }
    void TearDown() override
    {
        InitGraphicsCaps();
        m_Services.reset();
        RenderingTest::TearDown();
    }

    Camera& MakeCamera(const Vector3f& position = Vector3f(0, 0, 0),
                       const Quaternionf& rotation = Quaternionf(0, 0, 0, 1))
    {
        Kelto::GameObject* go = Kelto::CreateGameObjectWithName("camera");
        go->GetTransform()->SetPosition(position);
        go->GetTransform()->SetRotation(rotation);
        std::string error;
        Camera* camera = static_cast<Camera*>(Kelto::AddComponent(*go, Camera::kClassID, &error));
        EXPECT_NE(camera, nullptr) << error;
        return *camera;
    }

private:
    std::unique_ptr<ScopedRenderingServices> m_Services;
};

// Works without a transpose because both types store columns one after another: the translation
// sits in elements 12 to 14.
glm::mat4 ToGlm(const Matrix4x4f& m)
{
    return glm::make_mat4(m.GetPtr());
}

void ExpectNearMatrix(const Matrix4x4f& ours, const glm::mat4& reference, float tolerance)
{
    const float* r = glm::value_ptr(reference);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(ours[i], r[i], tolerance) << "element " << i;
}

TEST_F(CameraTest, CreatedCameraHasTheResetDefaults)
{
    Camera& camera = MakeCamera();
    EXPECT_EQ(camera.GetClearFlags(), uint32_t(kClearSkybox));
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().g, 77.0f / 255.0f);
    EXPECT_EQ(camera.GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(camera.GetFov(), 60);
    EXPECT_FLOAT_EQ(camera.GetNear(), 0.3f);
    EXPECT_FLOAT_EQ(camera.GetFar(), 1000);
    EXPECT_FLOAT_EQ(camera.GetOrthographicSize(), 5);
    EXPECT_EQ(camera.GetRenderingPath(), -1);
    EXPECT_TRUE(camera.GetUseOcclusionCulling());
    EXPECT_FLOAT_EQ(camera.GetStereoSeparation(), 0.022f);
    EXPECT_FLOAT_EQ(camera.GetStereoConvergence(), 10);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1024.0f / 768.0f) << "implicit aspect from the window";
}

TEST_F(CameraTest, PixelRectIsScaledShiftedAndClippedToTheTarget)
{
    struct Case
    {
        Rectf window, viewport;
        bool withoutOffset;
        Rectf expected;
    };
    const Case cases[] = {
        {{0, 0, 1024, 768}, {0.5f, 0, 0.5f, 1}, false, {512, 0, 512, 768}},
        {{0, 0, 1024, 768}, {0.9f, 0, 0.2f, 1}, false, {921.6f, 0, 102.4f, 768}},
        {{0, 0, 1024, 768}, {-0.5f, 0, 1, 1}, false, {0, 0, 512, 768}},
        {{10, 20, 100, 50}, {0, 0, 1, 1}, false, {10, 20, 100, 50}},
        {{10, 20, 100, 50}, {0, 0, 1, 1}, true, {0, 0, 100, 50}},
        {{0, 0, 100, 100}, {1.5f, 0, 1, 1}, false, {150, 0, 0, 100}},
    };
    Camera& camera = MakeCamera();
    for (const Case& c : cases)
    {
        s_CameraWindow = c.window;
        camera.SetNormalizedViewportRect(c.viewport);
        const Rectf r = camera.GetScreenViewportRect(c.withoutOffset);
        EXPECT_NEAR(r.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(r.width, c.expected.width, 1e-3f) << c.viewport.x;
        EXPECT_NEAR(r.height, c.expected.height, 1e-3f);
    }
    s_CameraWindow = Rectf(0, 0, 200, 100);
    // The way back divides by the window size: 50 / 200, 25 / 100, 100 / 200, 50 / 100. The
    // implicit aspect follows the new pixel size, 100 / 50.
    camera.SetScreenViewportRect(Rectf(50, 25, 100, 50));
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0.25f, 0.25f, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
}

TEST_F(CameraTest, RoundRectToPixelsTruncatesTheFarEdges)
{
    struct Case
    {
        Rectf in;
        RectInt out;
    };
    const Case cases[] = {
        {{10.4f, 10.6f, 20.2f, 5.0f}, {10, 11, 21, 5}},
        {{921.6f, 0, 102.4f, 768}, {922, 0, 102, 768}},
        {{0.5f, 0.49f, 1, 1}, {1, 0, 1, 1}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const RectInt r = RoundRectToPixels(c.in);
        EXPECT_EQ(r.x, c.out.x);
        EXPECT_EQ(r.y, c.out.y);
        EXPECT_EQ(r.width, c.out.width) << c.in.x;
        EXPECT_EQ(r.height, c.out.height) << c.in.y;
    }
}

// Near is repaired first and far depends on the result: 0.005 rises to 0.01, then far must lie
// 0.01 beyond, at 0.02. Orthographic cameras keep a negative near plane. Paths are clamped to -1
// to 2, so 5 becomes 2 and -3 becomes -1.
TEST_F(CameraTest, ConsistencyCheckRepairsPlanesAndPath)
{
    struct Case
    {
        bool orthographic;
        float nearIn, farIn;
        int32_t pathIn;
        float nearOut, farOut;
        int32_t pathOut;
    };
    const Case cases[] = {
        {false, 0.005f, 0.01f, 1, 0.01f, 0.02f, 1},
        {true, -5, 10, 5, -5, 10, 2},
        {false, 0.3f, 0.2f, -3, 0.3f, 0.31f, -1},
        {false, 1, 100, 0, 1, 100, 0},
    };
    Camera& camera = MakeCamera();
    for (const Case& c : cases)
    {
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearIn);
        camera.SetFar(c.farIn);
        camera.SetRenderingPath(c.pathIn);
        // The setters take bad values as they are; the repair happens in this call.
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(camera.GetNear(), c.nearOut);
        EXPECT_FLOAT_EQ(camera.GetFar(), c.farOut);
        EXPECT_EQ(camera.GetRenderingPath(), c.pathOut);
    }
}

// Path 2 needs the pre-pass loop, a perspective camera and render textures, and falls back to 1
// when one is missing. Shader level 10 brings both 2 and 1 down to 0, a requested 0 stays 0, and
// -1 gives 1 here.
TEST_F(CameraTest, RenderingPathFollowsTheDevice)
{
    struct Case
    {
        int32_t path;
        bool prePass, orthographic, renderTextures;
        int shaderLevel;
        int expected;
    };
    const Case cases[] = {
        {2, true, false, true, 30, 2},  {2, true, true, true, 30, 1},   {2, false, false, true, 30, 1},
        {2, true, false, false, 30, 1}, {2, true, true, true, 10, 0},   {1, true, false, true, 10, 0},
        {0, true, false, true, 30, 0},  {-1, true, false, true, 30, 1},
    };
    Camera& camera = MakeCamera();
    for (const Case& c : cases)
    {
        g_GraphicsCaps.hasPrePassRenderLoop = c.prePass;
        g_GraphicsCaps.hasRenderToTexture = c.renderTextures;
        g_GraphicsCaps.shaderCapabilityLevel = c.shaderLevel;
        camera.SetOrthographic(c.orthographic);
        camera.SetRenderingPath(c.path);
        EXPECT_EQ(camera.CalculateRenderingPath(), c.expected) << c.path << " " << c.orthographic;
    }
}

// Multisampling rules HDR out for path 1 with a warning, but not for path 2. Path 0 gets no HDR
// and no warning, even with 4 samples. A missing format costs HDR and gives the other warning.
TEST_F(CameraTest, HDRWarningsAtLoadAndTheHDRDecision)
{
    struct Case
    {
        int32_t antiAliasing, path;
        bool formatSupported;
        int mainWarnings, formatWarnings;
        bool usesHDR;
    };
    const Case cases[] = {
        {4, 1, true, 1, 0, false}, {0, 1, true, 0, 0, true},   {4, 2, true, 0, 0, true},
        {0, 1, false, 0, 1, false}, {4, 0, true, 0, 0, false},
    };
    Camera& camera = MakeCamera();
    camera.SetHDR(true);
    for (const Case& c : cases)
    {
        s_CameraAntiAliasing = c.antiAliasing;
        camera.SetRenderingPath(c.path);
        g_GraphicsCaps.supportsRenderTextureFormat[2] = c.formatSupported;
        ConsoleCapture console;
        // Runs the load-time checks again on the same camera with the settings of this case; the
        // fresh capture keeps the counts apart.
        camera.AwakeAfterLoad(kAwakeLoadedOnDemand);
        EXPECT_EQ(console.Count("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported."),
                  c.mainWarnings);
        EXPECT_EQ(console.Count("HDR RenderTexture format is not supported on this platform."), c.formatWarnings);
        EXPECT_EQ(camera.UsesHDR(), c.usesHDR) << c.antiAliasing << " " << c.path;
    }
}

// A display index has to be below the display count: with one display, 1 fails on enabling and the
// camera ends up disabled; with two it stays on.
TEST_F(CameraTest, CameraForAMissingDisplayDisablesItself)
{
    for (uint32_t display : {0u, 1u})
    {
        Camera& camera = MakeCamera();
        // Disabled first, because the display is checked when the camera is switched on.
        camera.SetEnabled(false);
        camera.SetTargetDisplay(display);
        camera.SetEnabled(true);
        EXPECT_EQ(camera.GetEnabled(), display == 0) << display;
    }
    s_CameraDisplays = 2;
    Camera& second = MakeCamera();
    second.SetEnabled(false);
    second.SetTargetDisplay(1);
    second.SetEnabled(true);
    EXPECT_TRUE(second.GetEnabled());
}

TEST_F(CameraTest, ValidityOfTheViewportAndPlanes)
{
    Camera& camera = MakeCamera();
    EXPECT_TRUE(camera.IsValidToRender());
    camera.SetNormalizedViewportRect(Rectf(1, 0, 1, 1));
    EXPECT_FALSE(camera.IsValidToRender());
    // 1e-6 of 1024 pixels is about 0.001 pixel, too narrow to render though not zero.
    camera.SetNormalizedViewportRect(Rectf(0, 0, 1e-6f, 1));
    EXPECT_FALSE(camera.IsValidToRender());
    camera.SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    camera.SetFar(0.2f);
    EXPECT_FALSE(camera.IsValidToRender());
    camera.SetFar(100);
    camera.SetFov(0);
    EXPECT_FALSE(camera.IsValidToRender());
    // The field of view is still 0 here; an orthographic camera does not use it.
    camera.SetOrthographic(true);
    EXPECT_TRUE(camera.IsValidToRender()) << "size 5 counts for orthographic";
}

TEST_F(CameraTest, MatricesMatchTheReference)
{
    const Vector3f position(3, -2, 7);
    const Quaternionf rotation = Normalize(Quaternionf(0.2f, -0.4f, 0.1f, 0.9f));
    Camera& camera = MakeCamera(position, rotation);
    camera.SetFov(50);
    camera.SetNear(0.5f);
    camera.SetFar(250);

    // glm::quat takes w first, Quaternionf takes it last.
    const glm::quat q(rotation.w, rotation.x, rotation.y, rotation.z);
    const glm::mat4 world = glm::translate(glm::mat4(1), glm::vec3(3, -2, 7)) * glm::mat4_cast(q);
    // The camera looks along the +z axis of its transform, while view space looks along -z, so z
    // is negated after the inverse.
    const glm::mat4 view = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(world);
    const glm::mat4 projection = glm::perspective(glm::radians(50.0f), 1024.0f / 768.0f, 0.5f, 250.0f);
    ExpectNearMatrix(camera.GetWorldToCameraMatrix(), view, 1e-5f);
    ExpectNearMatrix(camera.GetProjectionMatrix(), projection, 1e-5f);
    ExpectNearMatrix(camera.GetWorldToClipMatrix(), projection * view, 1e-4f);

    camera.SetOrthographic(true);
    camera.SetOrthographicSize(4);
    const float aspect = 1024.0f / 768.0f;
    ExpectNearMatrix(camera.GetProjectionMatrix(), glm::ortho(-4 * aspect, 4 * aspect, -4.0f, 4.0f, 0.5f, 250.0f),
                     1e-6f);

    // Moving the transform marks the view dirty through "OnTransformChanged".
    camera.GetGameObjectPtr()->GetTransform()->SetPosition(Vector3f(0, 0, 0));
    // Element 12 is the x translation of the view, which is 0 at the origin whatever the rotation.
    EXPECT_NEAR(camera.GetWorldToCameraMatrix()[12], 0, 1e-6f);
}

TEST_F(CameraTest, ExplicitProjectionGivesItsPlanesAndRescalesTheNearPlane)
{
    Camera& camera = MakeCamera();
    camera.SetNear(1);
    camera.SetFar(100);
    const glm::mat4 frustum = glm::frustum(-0.5f, 1.5f, -1.0f, 0.5f, 2.0f, 80.0f);
    camera.SetProjectionMatrix(Matrix4x4f(glm::value_ptr(frustum)));
    EXPECT_FALSE(camera.IsCullingProjectionImplicit()) << "no oblique near plane";
    // An off-centre frustum has skewed elements: the camera's own planes.
    EXPECT_FLOAT_EQ(camera.GetProjectionNear(), 1);
    // A centred projection lets the planes be read back out of the matrix, 2 and 80 instead of the
    // camera's 1 and 100.
    const glm::mat4 symmetric = glm::perspective(glm::radians(40.0f), 1.5f, 2.0f, 80.0f);
    camera.SetProjectionMatrix(Matrix4x4f(glm::value_ptr(symmetric)));
    EXPECT_NEAR(camera.GetProjectionNear(), 2, 1e-4f);
    // The far plane is recovered from a small difference of nearly equal floats, so its tolerance
    // is wider.
    EXPECT_NEAR(camera.GetProjectionFar(), 80, 2e-2f);

    camera.SetProjectionMatrix(Matrix4x4f(glm::value_ptr(frustum)));
    camera.SetNear(2);
    Matrix4x4f rescaled;
    camera.CalculateProjectionWithNear(rescaled, 4);
    // Moving near from 2 to 4 doubles the window, -0.5 to -1 and 1.5 to 3, which keeps the viewing
    // angles. Far is the camera's 100, as an off-centre matrix does not supply its own 80.
    ExpectNearMatrix(rescaled, glm::frustum(-1.0f, 3.0f, -2.0f, 1.0f, 4.0f, 100.0f), 1e-5f);

    camera.ResetProjectionMatrix();
    EXPECT_TRUE(camera.IsProjectionImplicit());
    EXPECT_FLOAT_EQ(camera.GetProjectionNear(), 2);
}

TEST_F(CameraTest, ScreenPointToRayMatchesTheReferenceUnprojection)
{
    const Vector3f position(1, 2, -3);
    const Quaternionf rotation = Normalize(Quaternionf(-0.1f, 0.3f, 0.05f, 0.95f));
    Camera& camera = MakeCamera(position, rotation);
    camera.SetNormalizedViewportRect(Rectf(0.25f, 0, 0.5f, 1));
    const glm::mat4 clip = ToGlm(camera.GetWorldToClipMatrix());
    const glm::vec4 viewport(256, 0, 512, 768);
    for (const Vector2f& pixel : {Vector2f(300, 100), Vector2f(512, 384), Vector2f(700, 760)})
    {
        const Ray ray = camera.ScreenPointToRay(pixel);
        // Two depths on the same pixel give two points on its line, and their difference the
        // direction. The clip matrix already holds the view, so the model matrix is the identity.
        const glm::vec3 a = glm::unProject(glm::vec3(pixel.x, pixel.y, 0.2f), glm::mat4(1), clip, viewport);
        const glm::vec3 b = glm::unProject(glm::vec3(pixel.x, pixel.y, 0.9f), glm::mat4(1), clip, viewport);
        const glm::vec3 direction = glm::normalize(b - a);
        EXPECT_NEAR(ray.m_Direction.x, direction.x, 1e-3f);
        EXPECT_NEAR(ray.m_Direction.y, direction.y, 1e-3f);
        EXPECT_NEAR(ray.m_Direction.z, direction.z, 1e-3f);
        // The origin lies on the near plane along the reference line.
        const Vector3f view = camera.GetViewDirection();
        EXPECT_NEAR(Dot(ray.m_Origin - position, view), camera.GetNear(), 1e-3f);
        const glm::vec3 o(ray.m_Origin.x, ray.m_Origin.y, ray.m_Origin.z);
        // With a unit direction the length of the cross product is the distance of the origin from
        // the line.
        EXPECT_LT(glm::length(glm::cross(o - a, direction)), 1e-3f);

        bool ok = false;
        const Vector3f screen = camera.WorldToScreenPoint(ray.m_Origin + ray.m_Direction * 10.0f, &ok);
        ASSERT_TRUE(ok);
        EXPECT_NEAR(screen.x, pixel.x, 0.05f);
        EXPECT_NEAR(screen.y, pixel.y, 0.05f);
    }

    // In orthographic mode the pixel moves the origin instead of turning the direction.
    camera.SetOrthographic(true);
    const Ray r1 = camera.ScreenPointToRay(Vector2f(300, 100));
    const Ray r2 = camera.ScreenPointToRay(Vector2f(600, 700));
    const Vector3f view = camera.GetViewDirection();
    EXPECT_NEAR(Dot(r1.m_Direction, view), 1, 1e-6f) << "parallel rays along the view";
    EXPECT_NEAR(Dot(r2.m_Direction, view), 1, 1e-6f);
    EXPECT_NEAR(Dot(r1.m_Origin - position, view), camera.GetNear(), 1e-3f);
    // Size 5 puts 10 units over 768 pixels, so these pixels, about 671 apart, start rays about 8.7
    // units apart.
    EXPECT_GT(Magnitude(r1.m_Origin - r2.m_Origin), 1.0f);
}

TEST_F(CameraTest, ViewportConversionsRoundTrip)
{
    Camera& camera = MakeCamera(Vector3f(0, 1, -10));
    const Vector3f world(1.5f, 2, 4);
    const Vector3f viewport = camera.WorldToViewportPoint(world);
    // z is a distance in world units, not a depth value: 4 - (-10) = 14. ViewportToWorldPoint
    // takes it back in the same form.
    EXPECT_NEAR(viewport.z, 14, 1e-4f) << "distance along the view direction";
    const Vector3f back = camera.ViewportToWorldPoint(viewport);
    EXPECT_NEAR(back.x, world.x, 2e-3f);
    EXPECT_NEAR(back.y, world.y, 2e-3f);
    EXPECT_NEAR(back.z, world.z, 2e-3f);
    // Starts as true so that the call has to write false.
    bool ok = true;
    EXPECT_EQ(camera.WorldToScreenPoint(Vector3f(0, 1, -10), &ok), Vector3f(0, 0, 0)) << "w = 0 at the eye";
    EXPECT_FALSE(ok);
}
} // namespace
