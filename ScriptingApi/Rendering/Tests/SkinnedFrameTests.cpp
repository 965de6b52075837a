// A bone-animated mesh with a blend shape, its bone moved by a script's
// Update, rendered by a camera into a render texture on the GL ES 3.0 device
// with a fixed-function colour. The frame must equal the committed golden
// image (KELTO_UPDATE_GOLDENS=1 writes it).

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Tests/ScriptFrameStartup.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/ShellKit/FrameOutput.h"
#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderLoops/CameraRender.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace SkinnedFrameTest
{
using namespace Aotrun;
using namespace KeltoEngine;

// Swings and lifts the transform it is attached to a little more each frame.
class BoneSwing : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(BoneSwing, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, int32_t, frames);

    KELTO_METHOD(public, void, Update, ());
};

void BoneSwing::Update()
{
    // The test reads this count to prove that Update ran exactly once per simulated frame.
    ++frames;
    // Both steps add to the current pose, so after three frames the turn is 36 and the lift 0.24.
    // The lift is in world space; in the bone's own space it would lean with the rotation.
    get_transform()->Rotate(0, 0, 12);
    get_transform()->Translate(Vector3(0, 0.08f, 0), Space::World);
}
} // namespace SkinnedFrameTest

KELTO_REGISTER_CLASS(SkinnedFrameTest::BoneSwing, "Assembly-CSharp", "Tests", "BoneSwing") {}

void RegisterSkinnedFrameScriptClasses()
{
    SkinnedFrameTest::BoneSwing::GetClass();
}

namespace
{
constexpr int kSkinnedFrameSize = 64;
constexpr int kSkinnedFrameTolerance = 2;
// Counts quads, not vertices: each row has nine vertices.
constexpr int kGridColumns = 8;

// Cull Off draws both sides. In 8-bit channels the colour is 255, 128, 64 (0.5 * 255 = 127.5 and
// 0.25 * 255 = 63.75, rounded), the exact value the test counts.
const char kFlatColourShader[] = "Shader \"Test/Flat Colour\" { SubShader { Pass { Cull Off Color (1, 0.5, 0.25, 1) } } }";

// An 8 x 2 grid from x = -1 to 1, y = -0.25 to 0.25 facing -z. Bone 0 holds
// the left end, bone 1 the right end, the middle columns blend; both bones
// rest at the origin (identity bind poses). The channel "bulge" lifts the top
// middle vertices by 0.5 at full weight 100.
Mesh* NewSwingGrid()
{
    Mesh* mesh = KELTO_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(mesh);
    mesh->ResetToDefaults();
    mesh->AwakeAfterLoad(kAwakePlain);
    std::vector<Vector3f> positions, normals;
    std::vector<BoneInfluence> skin;
    BlendShapeData& shapes = mesh->GetBlendShapeData();
    // Vertices are stored row by row, the bottom row as 0 to 8 and the top row as 9 to 17; the
    // triangle loop relies on that.
    for (int row = 0; row < 2; ++row)
    {
        for (int column = 0; column <= kGridColumns; ++column)
        {
            const float t = float(column) / kGridColumns;
            positions.push_back(Vector3f(-1 + 2 * t, row ? 0.25f : -0.25f, 0));
            normals.push_back(Vector3f(0, 0, -1));
            // The share of bone 1 is 0 up to column 2, then 0.25, 0.5 and 0.75 at columns 3, 4 and
            // 5, and 1 from column 6 on. For column 3, t = 0.375 gives (0.375 - 0.25) * 2 = 0.25.
            const float right = std::clamp((t - 0.25f) * 2, 0.0f, 1.0f);
            // The two used weights sum to 1. The other two slots have weight 0, so the bone index
            // stored there has no effect.
            skin.push_back({{1 - right, right, 0, 0}, {0, 1, 0, 0}});
            // Picks top-row vertices 12, 13 and 14. The position has already been pushed, so
            // size() - 1 is the index of the current vertex.
            if (row == 1 && column >= 3 && column <= 5)
                shapes.vertices.push_back({Vector3f(0, 0.5f, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0),
                                           uint32_t(positions.size() - 1)});
        }
    }
    // Covers the three entries collected above, so it can only be added once the loop has
    // finished.
    shapes.shapes.push_back({0, uint32_t(shapes.vertices.size()), false, false});
    shapes.fullWeights.push_back(100);
    shapes.channels.push_back({"bulge", 0, 0, 1}); // no curve binds it: the name hash is not needed
    // One entry per vertex, in the same order as the positions.
    mesh->GetSkin() = skin;
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    std::vector<int32_t> triangles;
    const int row = kGridColumns + 1;
    for (int column = 0; column < kGridColumns; ++column)
    {
        // Two triangles per column sharing the edge from row to 1; column 0 gives 0, 9, 1 and 1,
        // 9, 10. The eight columns make 48 indices.
        for (int i : {0, row, 1, 1, row, row + 1})
            triangles.push_back(column + i);
    }
    mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0, 0);
    // One bind pose per bone, and the count must match the two bones the test hands to the
    // renderer. With identity poses a bone's transform acts on the mesh positions directly.
    mesh->GetBindPoses().assign(2, Matrix4x4f::Identity());
    mesh->GetBoneNameHashes().assign(2, 0);
    return mesh;
}

class SkinnedFrameGLESTest : public ScriptFrameFixture
{
protected:
    // Returns its argument so it can wrap a KELTO_NEW expression. Waking is left to the caller,
    // because the render target needs its size set before that.
    template<class T>
    static T* MadeNow(T* object)
    {
        Object::AssignRuntimeInstanceID(object);
        object->ResetToDefaults();
        return object;
    }
};

// The target's pixels as a frame image (top row first).
ShellKit::FrameImage ReadTarget(GfxDevice& device, RenderTexture& target)
{
    // The readback call names no target, so the wanted one is made active first and released again
    // afterwards.
    RenderTexture::SetActive(&target);
    std::vector<uint8_t> rows(size_t(kSkinnedFrameSize * kSkinnedFrameSize * 4));
    EXPECT_TRUE(device.ReadbackPixels(0, 0, kSkinnedFrameSize, kSkinnedFrameSize, rows.data()));
    RenderTexture::SetActive(nullptr);
    ShellKit::FrameImage frame;
    frame.width = frame.height = kSkinnedFrameSize;
    const size_t rowBytes = size_t(kSkinnedFrameSize) * 4;
    // The readback delivers the bottom row first, so rows are copied from last to first. The first
    // copy starts at byte 63 * 256 = 16128.
    for (int y = kSkinnedFrameSize - 1; y >= 0; --y)
        frame.rgba.insert(frame.rgba.end(), rows.begin() + long(y * rowBytes), rows.begin() + long((y + 1) * rowBytes));
    return frame;
}

std::vector<int> PixelAt(const ShellKit::FrameImage& frame, int x, int yFromTop)
{
    // Four bytes per pixel: x = 2 in row 1 of a 64-wide image starts at (64 + 2) * 4 = 264. Alpha
    // is not returned.
    const size_t i = (size_t(yFromTop) * size_t(frame.width) + size_t(x)) * 4;
    return {frame.rgba[i], frame.rgba[i + 1], frame.rgba[i + 2]};
}
} // namespace

TEST_F(SkinnedFrameGLESTest, ScriptMovedBoneAndBlendShapeMatchTheGoldenFrame)
{
    if (!StartDevice(3))
        return;
    StartScriptFrameEngine();
    GetRenderManager().SetWindowRect(Rectf(0, 0, kDisplaySize, kDisplaySize));
    KeepWhatExists();
    GfxDevice& device = *m_GfxDevice;

    Shader* shader = MadeNow(KELTO_NEW(Shader, kMemBaseObject)(kMemShader, kRegisterNow));
    shader->SetScriptText(kFlatColourShader);
    Kelto::Material* material = Kelto::Material::CreateMaterial(*shader, 0);

    Kelto::GameObject* skinned = Kelto::CreateGameObject("skinned", {"Transform", "SkinnedMeshRenderer"});
    SkinnedMeshRenderer& renderer = *skinned->QueryComponent<SkinnedMeshRenderer>();
    std::vector<PPtr<Transform>> bones;
    // The order fixes the bone indices used by the skin weights: 0 stays still and holds the left
    // end, 1 gets the script and moves the right end.
    for (const char* name : {"root bone", "swinging bone"})
        bones.push_back(PPtr<Transform>(Kelto::CreateGameObject(name, {"Transform"})->GetTransform()));
    renderer.SetBones(bones);
    // The mesh is passed by ID, so NewSwingGrid must have assigned one before returning.
    renderer.SetMesh(NewSwingGrid()->GetInstanceID());
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Kelto::Material>(material), 0);
    // Skinning first runs before any camera has rendered, so it must not depend on the renderer
    // having been seen.
    renderer.SetUpdateWhenOffscreen(true);
    // The weight equals the channel's full weight, so the top middle vertices rise by the whole
    // 0.5.
    renderer.SetBlendShapeWeight(0, 100);

    // The script on the swinging bone, made as a scene load makes it.
    auto* script = static_cast<::ScriptBehaviour*>(
        Object::Produce(ClassID::ScriptBehaviour, 0, kMemBaseObject, kRegisterNow));
    script->ResetToDefaults();
    script->SetScriptClass(SkinnedFrameTest::BoneSwing::GetClass());
    // The script moves the transform of the object it sits on, so attaching it to bone 1 is what
    // makes the mesh swing.
    bones[1]->GetGameObjectPtr()->AddComponentInternal(*script);

    RenderTexture* target = MadeNow(KELTO_NEW(RenderTexture, kMemBaseObject)(kMemTexture, kRegisterNow));
    target->SetWidth(kSkinnedFrameSize);
    target->SetHeight(kSkinnedFrameSize);
    target->AwakeAfterLoad(kAwakePlain);
    // Everything below draws into this target or reads from it, so a failure ends the test here.
    // Its size has to be set before this call.
    ASSERT_TRUE(target->Create());
    Kelto::GameObject* eye = Kelto::CreateGameObject("eye", {"Transform", "Camera"});
    // The grid rests around y = 0, but the bulge reaches 0.75 and the bone climbs as well, so the
    // camera sits above the middle of the grid.
    eye->GetTransform()->SetPosition(Vector3f(0, 0.4f, -5));
    Camera& camera = *eye->QueryComponent<Camera>();
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(1.2f);
    camera.SetClearFlags(kClearSolidColor);
    // Ends up as 26, 26, 51 in 8-bit channels (0.1 * 255 = 25.5, rounded, and 0.2 * 255 = 51), the
    // background value counted below.
    camera.SetBackgroundColor(ColorRGBA(0.1f, 0.1f, 0.2f, 1));
    camera.SetTargetTexture({target->GetInstanceID()}, target->GetColorSurface(), target->GetDepthSurface());

    // Three frames in the player loop's order: scripts, skinning, cameras.
    for (int frame = 0; frame < 3; ++frame)
    {
        // The bone has to move before skinning reads it, and skinning has to finish before the
        // camera draws. In another order the image would show an older pose and differ from the
        // golden one.
        GetBehaviourManager()->Update();
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
        camera.StandaloneRender(kRenderFlagSetTargets, nullptr, "");
    }
    EXPECT_EQ(Aotrun::Ref<SkinnedFrameTest::BoneSwing>(static_cast<SkinnedFrameTest::BoneSwing*>(script->GetInstance()))->frames, 3);
    const ShellKit::FrameImage frame = ReadTarget(device, *target);

    // Not black: the fixed-function colour shows, and so does the background.
    const std::vector<int> colour = {255, 128, 64}, background = {26, 26, 51};
    // Pixels must match one of the two colours exactly to be counted; any other value adds to
    // neither sum. The image has 4096 pixels, so both limits leave plenty of room for the shape's
    // outline.
    size_t coloured = 0, cleared = 0;
    for (int y = 0; y < kSkinnedFrameSize; ++y)
        for (int x = 0; x < kSkinnedFrameSize; ++x)
        {
            const std::vector<int> pixel = PixelAt(frame, x, y);
            coloured += pixel == colour;
            cleared += pixel == background;
        }
    EXPECT_GT(coloured, 200u);
    EXPECT_GT(cleared, 1000u);
    // The bulge shows: without it some of those pixels are background.
    renderer.SetBlendShapeWeight(0, 0);
    // The scripts are not updated again, so the bone keeps its pose and the blend shape weight is
    // the only difference between the two images.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
    camera.StandaloneRender(kRenderFlagSetTargets, nullptr, "");
    const ShellKit::FrameImage flat = ReadTarget(device, *target);
    // Counts pixels the shape covers with the bulge and leaves as background without it, which
    // shows that the blend shape itself reached the screen.
    size_t bulge = 0;
    for (int y = 0; y < kSkinnedFrameSize; ++y)
        for (int x = 0; x < kSkinnedFrameSize; ++x)
            bulge += PixelAt(frame, x, y) == colour && PixelAt(flat, x, y) == background;
    EXPECT_GT(bulge, 20u);

    const std::string golden = std::string(KELTO_SCRIPTING_GOLDEN_DIR) + "/SkinnedFrame.png";
    // Compares the image taken with the bulge, not the flat one. The small tolerance lets slight
    // rounding differences pass.
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(frame, golden, kSkinnedFrameTolerance));
}
