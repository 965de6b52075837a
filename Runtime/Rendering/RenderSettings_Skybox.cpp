// The skybox of a camera that clears with it: a cube around the camera, far
// plane at infinity, one face per pass for six-pass shaders, else the whole
// cube once per pass with its positions as 3D texture coordinates.
#include "Runtime/Rendering/RenderSettings.h"

#include "Runtime/Rendering/Camera.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubShader.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Quaternionf.h"

namespace
{
// Corners of a cube from -1 to 1, four per quad. The rows are z = 1, z = -1, x = 1, x = -1, y = 1
// and y = -1; for six-pass shaders the row number is also the pass number, so reordering rows
// would put images on the wrong sides.
constexpr float kSkyboxFaces[6][4][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},     {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},     {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},     {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
};
// Paired with the corners by index: in the first face, corner (-1, 1, 1) takes (0, 1).
constexpr float kSkyboxFaceUVs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

struct SavedMatrices
{
    explicit SavedMatrices(GfxDevice& device)
        : device(device), world(device.GetWorldMatrix()), view(device.GetViewMatrix()),
          projection(device.GetProjectionMatrix())
    {
    }
    // Restoring in the destructor covers both ways out of the drawing code, including the early
    // return after six-pass shaders.
    ~SavedMatrices()
    {
        device.SetWorldMatrix(world);
        device.SetViewMatrix(view);
        device.SetProjectionMatrix(projection);
    }
    GfxDevice& device;
    Matrix4x4f world, view, projection;
};
} // namespace

void RenderSkybox(Kelto::Material* material, Camera& camera)
{
    if (!material)
        return;
    Shader* shader = material->GetShader();
    if (!shader || !shader->GetRuntimeShader())
        return;
    GfxDevice& device = GetGfxDevice();
    SavedMatrices saved(device);

    const float nearPlane = camera.GetNear() * 0.01f;
    // With a far distance of 1000 the cube's sides lie 10000 away from the camera, beyond the
    // normal far plane, which the projection changes below make room for.
    const float scale = camera.GetFar() * 10.0f;
    Matrix4x4f world;
    world.SetTRS(camera.GetPosition(), kQuaternionfIdentity, Vector3f(scale, scale, scale));
    Matrix4x4f projection;
    if (camera.GetOrthographic())
        projection.SetIdentity();
    else
        camera.CalculateProjectionWithNear(projection, nearPlane);
    // These entries push the far plane out to infinity. At the near distance n, depth over w is
    // (0.999999n - 1.999999n) / n = -1; far away it approaches 0.999999, just inside the limit of
    // 1, so the large cube is not clipped.
    projection.Get(2, 2) = -0.99999899f;
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = nearPlane * -1.999999f;
    device.SetWorldMatrix(world);
    device.SetProjectionMatrix(projection);

    const int passes = shader->GetRuntimeShader()->GetActiveSubShader().GetPassCount();
    if (passes == 6)
    {
        for (int face = 0; face < 6; ++face)
        {
            // A pass that cannot be set loses its own face, and the loop goes on with the others.
            if (!material->SetPass(face))
                continue;
            device.ImmediateBegin(kPrimitiveQuads);
            for (int i = 0; i < 4; ++i)
            {
                device.ImmediateTexCoordAll(kSkyboxFaceUVs[i][0], kSkyboxFaceUVs[i][1], 0);
                device.ImmediateVertex(kSkyboxFaces[face][i][0], kSkyboxFaces[face][i][1], kSkyboxFaces[face][i][2]);
            }
            device.ImmediateEnd();
        }
        // Without this return the loop below would draw the whole cube again with all six face
        // passes.
        return;
    }
    for (int pass = 0; pass < passes; ++pass)
    {
        if (!material->SetPass(pass))
            continue;
        device.ImmediateBegin(kPrimitiveQuads);
        for (const auto& face : kSkyboxFaces)
        {
            for (const auto& vertex : face)
            {
                // The cube is centred on the camera, so a corner's position doubles as its view
                // direction for the texture lookup.
                device.ImmediateTexCoordAll(vertex[0], vertex[1], vertex[2]);
                device.ImmediateVertex(vertex[0], vertex[1], vertex[2]);
            }
        }
        device.ImmediateEnd();
    }
}
