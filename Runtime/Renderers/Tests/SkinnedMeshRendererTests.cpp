// Skinned mesh renderers: skinning at draw and by the frame update, bounds,
// weights, quality bits, mismatched skins, destroyed bones and the choice of
// GPU skinning.

#include "Runtime/Renderers/SkinnedMeshRenderer.h"

#include "Runtime/Renderers/BlendshapePropertyBinding.h"
#include "Runtime/Meshes/SkinMesh.h"
#include "Runtime/Renderers/Testing/MeshRenderingTestFixture.h"

#include "Runtime/GraphicsDevice/BufferedVBO.h"

#include "Runtime/GraphicsDevice/GPUSkinningInfo.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/SkinMeshInfo.h"

#include "Runtime/Renderers/MeshRenderingClassList.h"

#include "Runtime/Rendering/Testing/RenderingTestSupport.h"

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/IAnimation.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Serialization/Tests/TestDataFolder.h"


#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// GPU skinning that records what the pipeline asks of it.
class FakeGPUSkinning : public GPUSkinningInfo
{
public:
    void UpdateSourceData(const void*, const void*, bool) override { ++sourceUploads; }
    void UpdateSourceBones(int count, const Matrix4x4f*) override { boneCount = count; }
    void SkinToDestination(bool) override { ++skins; }
    // Counts uploads of vertices and influences, so a test can tell whether an unchanged mesh was
    // sent again.
    int sourceUploads = 0;
    // Holds the count from the latest call, not a sum over calls.
    int boneCount = 0;
    int skins = 0;
};

// A recording device that can offer fake GPU skinning. Its skinning calls are passed on to the
// info object, so what the renderer asks of the device ends up in the counters of FakeGPUSkinning.
class GPUSkinningNullDevice : public RecordingNullGfxDevice
{
public:
    // The flag is read on each call, and null tells the renderer that GPU skinning is not
    // available. The object is handed back through DeleteGPUSkinningInfo.
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return offerGPU ? new FakeGPUSkinning() : nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override { delete info; }
    void SkinOnGPU(GPUSkinningInfo* info, bool flush) override { info->SkinToDestination(flush); }
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const BoneInfluence* influences,
                              bool dirty) override
    {
        info->UpdateSourceData(vertices, influences, dirty);
    }
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int count, const Matrix4x4f* poses) override
    {
        info->UpdateSourceBones(count, poses);
    }
    // Has to be set before a renderer asks the device for its skinning info; a later change does
    // not reach a renderer that has already asked.
    bool offerGPU = false;
};

// The two settings are at file scope so that lambdas without captures can read them. Tests change
// them at any point, and the next skin sees the new value.
bool s_GPUSkinningSetting = false;
int s_BlendWeightsSetting = 4;

// Runs each test with a fresh recording device and known settings. NewStrip builds the mesh,
// NewRenderer puts it on an object with bones, and Skinned reads the result back from the vertex
// buffer, so expected positions can be written out by hand.
class SkinnedMeshRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartMeshRenderingEngine();
        g_GraphicsCaps.hasVertexHalfFloat = false;
        m_Device = std::make_unique<GPUSkinningNullDevice>();
        SetGfxDevice(m_Device.get());
        // These variables outlive a test, so the values left by the previous one are overwritten.
        s_GPUSkinningSetting = false;
        s_BlendWeightsSetting = 4;
        SkinnedMeshRenderer::SetSettingsSource([] { return s_BlendWeightsSetting; }, [] { return s_GPUSkinningSetting; });
    }
    void TearDown() override
    {
        // The engine stops before the device is deleted, since renderers may still hold buffers
        // and skinning info made by it.
        StopMeshRenderingEngine();
        SetGfxDevice(nullptr);
        m_Device.reset();
        SkinnedMeshRenderer::SetSettingsSource(nullptr, nullptr);
    }

    // Four vertices at x = 0..3 with normals and tangents; vertex v belongs
    // to bone v % 2 (weight 1) unless skin says otherwise; bindPoses identity
    // bind poses; channels blend-shape channels, each moving vertex 0 by
    // (0, 0, 1) at full weight 100.
    Mesh* NewStrip(int bindPoses, std::vector<BoneInfluence> skin = {}, int channels = 0)
    {
        Mesh* mesh = NewTestMesh();
        // With no bind poses the skin stays empty, which gives a mesh moved by blend shapes alone.
        if (skin.empty() && bindPoses > 0)
        {
            for (int v = 0; v < 4; ++v)
                skin.push_back({{1, 0, 0, 0}, {v % 2, 0, 0, 0}});
        }
        mesh->GetSkin() = skin;
        BlendShapeData& shapes = mesh->GetBlendShapeData();
        for (int c = 0; c < channels; ++c)
        {
            const std::string name = "shape" + std::to_string(c);
            // One delta per channel, stored at index c; the last value is the vertex it moves,
            // always vertex 0.
            shapes.vertices.push_back({Vector3f(0, 0, 1), Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0});
            // Shape c covers one delta starting at index c. Its full weight is 100, so a channel
            // weight of 50 applies half of the delta.
            shapes.shapes.push_back({uint32_t(c), 1, false, false});
            shapes.fullWeights.push_back(100);
            // The hash is the CRC-32 of the channel name, and each channel owns a single shape,
            // number c.
            shapes.channels.push_back(
                {name, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(name.data()), uInt(name.size()))), c, 1});
        }
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
        const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        const Vector4f tangents[4] = {{1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}};
        mesh->SetVertices(positions, 4);
        mesh->SetNormals(normals, 4);
        mesh->SetTangents(tangents, 4);
        const int32_t triangles[6] = {0, 1, 2, 1, 3, 2};
        mesh->SetTriangles(triangles, 6, 0, 0);
        mesh->GetBindPoses().assign(size_t(bindPoses), Matrix4x4f::Identity());
        // There is one hash per bind pose, all zero. The Animator tests replace them, while tests
        // with bone transforms do not need them.
        mesh->GetBoneNameHashes().assign(size_t(bindPoses), 0);
        return mesh;
    }

    // An active renderer showing mesh with boneCount bones (children at the
    // origin).
    SkinnedMeshRenderer& NewRenderer(Mesh* mesh, int boneCount)
    {
        Kelto::GameObject* gameObject = Kelto::CreateGameObject("skinned", {"Transform", "SkinnedMeshRenderer"});
        SkinnedMeshRenderer& renderer = *gameObject->QueryComponent<SkinnedMeshRenderer>();
        std::vector<PPtr<Transform>> bones;
        for (int i = 0; i < boneCount; ++i)
        {
            Kelto::GameObject* bone = Kelto::CreateGameObject(("bone" + std::to_string(i)).c_str(), {"Transform"});
            // As children, the bones are carried along when the renderer moves. A test that moves
            // the renderer afterwards has to account for that in the bone positions.
            bone->GetTransform()->SetParent(gameObject->GetTransform());
            bones.push_back(PPtr<Transform>(bone->GetTransform()));
        }
        renderer.SetBones(bones);
        // ID 0 stands for no mesh.
        renderer.SetMesh(mesh ? mesh->GetInstanceID() : 0);
        return renderer;
    }

    // Valid for an existing index and only while that bone is alive, because the reference is
    // dereferenced straight away.
    static Transform& Bone(SkinnedMeshRenderer& renderer, int i) { return *renderer.GetBones()[size_t(i)]; }

    // Positions in the renderer's vertex buffer.
    static std::vector<Vector3f> Skinned(SkinnedMeshRenderer& renderer)
    {
        std::vector<Vector3f> out;
        // A missing buffer, one of another type or one without data gives an empty list, which
        // then fails the comparison in the test instead of crashing.
        auto* buffer = dynamic_cast<BufferedVBO*>(renderer.GetVertexBuffer());
        if (!buffer || !buffer->GetStreamPointer(0))
            return out;
        const uint32_t stride = renderer.GetCachedMesh()->GetVertexData().GetStream(0).stride;
        for (uint32_t v = 0; v < renderer.GetCachedMesh()->GetVertexCount(); ++v)
        {
            Vector3f p;
            // The position is taken from the start of each vertex, so it must be the first channel
            // in stream 0. Stepping by the stride skips the normal and tangent.
            std::memcpy(&p, buffer->GetStreamPointer(0) + v * stride, sizeof p);
            out.push_back(p);
        }
        return out;
    }

    // The cube bindings with the source mask set to positions and normals, as the channels that a
    // draw with them needs.
    static ChannelBindings Channels()
    {
        ChannelBindings channels = CubeTestChannels();
        channels.sourceMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal);
        return channels;
    }

    GPUSkinningNullDevice& Device() { return *m_Device; }

    std::unique_ptr<GPUSkinningNullDevice> m_Device;
};

// A renderer can be skinned on demand by a draw or ahead of time by the frame update, which
// handles just the visible ones. Both are checked on one renderer as it goes from hidden to
// visible and back.
TEST_F(SkinnedMeshRendererTest, SkinsAtDrawAndThroughTheFrameUpdateOnlyWhileVisible)
{
    SkinnedMeshRenderer& renderer = NewRenderer(NewStrip(2), 2);
    // Vertices 1 and 3 belong to bone 1, so they are the ones expected to rise to y = 5.
    Bone(renderer, 1).SetPosition(Vector3f(0, 5, 0));
    EXPECT_FALSE(renderer.IsInSkinnedList());
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
    EXPECT_EQ(renderer.GetVertexBuffer(), nullptr) << "not visible: not skinned by the frame update";

    // The draw finds no skinned vertices and makes them itself, so it works for a renderer the
    // frame update has skipped.
    renderer.Render(0, Channels());
    EXPECT_EQ(Skinned(renderer), (std::vector<Vector3f>{{0, 0, 0}, {1, 5, 0}, {2, 0, 0}, {3, 5, 0}}));
    EXPECT_EQ(Device().CountCalls("Draw"), 1);

    renderer.RendererBecameVisible();
    EXPECT_TRUE(renderer.IsInSkinnedList());
    EXPECT_TRUE(renderer.GetSkinNow());
    // Moves vertices 0 and 2 to z = 2. Their new place shows that the update skins again rather
    // than keeping the buffer from the draw.
    Bone(renderer, 0).SetPosition(Vector3f(0, 0, 2));
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
    EXPECT_EQ(Skinned(renderer), (std::vector<Vector3f>{{0, 0, 2}, {1, 5, 0}, {2, 0, 2}, {3, 5, 0}}));

    // The renderer's own transform is the root: vertices are drawn relative to it.
    renderer.GetGameObjectPtr()->GetTransform()->SetPosition(Vector3f(10, 0, 0));
    // Both bones are put at the renderer's own world position. Relative to the renderer they have
    // no offset, so the strip comes out unchanged instead of shifted by 10.
    Bone(renderer, 0).SetPosition(Vector3f(10, 0, 0));
    Bone(renderer, 1).SetPosition(Vector3f(10, 0, 0));
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
    EXPECT_EQ(Skinned(renderer), (std::vector<Vector3f>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));

    renderer.RendererBecameInvisible();
    EXPECT_FALSE(renderer.IsInSkinnedList());
}

// Skins eight different renderers one at a time for reference, then again in one frame update with
// a job scheduler, and expects equal positions.
TEST_F(SkinnedMeshRendererTest, RenderersSkinnedOnWorkersMatchThoseSkinnedOneByOne)
{
    std::vector<SkinnedMeshRenderer*> renderers;
    for (int i = 0; i < 8; ++i)
    {
        SkinnedMeshRenderer& renderer = NewRenderer(NewStrip(2, {}, 1), 2);
        Bone(renderer, 1).SetPosition(Vector3f(float(i), 1, 0));
        // Every renderer gets its own weight and bone position, so results mixed up between jobs
        // would show. Renderer 3 has weight 30, which moves vertex 0 to z = 0.3.
        renderer.SetBlendShapeWeight(0, float(i * 10));
        renderer.RendererBecameVisible();
        renderers.push_back(&renderer);
    }
    std::vector<std::vector<Vector3f>> expected;
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        // The reference is made before a job scheduler exists.
        ASSERT_TRUE(renderer->SkinNow(0));
        expected.push_back(Skinned(*renderer));
    }
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        renderer->RendererBecameVisible(); // draws again from scratch
        // Wipes the first 16 bytes, which cover the position of vertex 0. For renderer 3 its z of
        // 0.3 must be written again, so a leftover buffer cannot pass as a new result.
        std::memset(dynamic_cast<BufferedVBO*>(renderer->GetVertexBuffer())->GetStreamPointer(0), 0, 16);
    }
    // The scheduler exists just around the update. It is destroyed before the buffers are read, so
    // no job is still writing to them.
    CreateJobScheduler();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
    DestroyJobScheduler();
    for (size_t i = 0; i < renderers.size(); ++i)
        EXPECT_EQ(Skinned(*renderers[i]), expected[i]) << i;
}

// PrepareSkin has to refuse a skin that would index past the bones or bind poses, and leave
// nothing allocated when it does.
TEST_F(SkinnedMeshRendererTest, MismatchedSkinsAreNotSkinned)
{
    // An empty skin makes NewStrip use its default influences, so the first case differs in the
    // bone count alone.
    struct Case
    {
        const char* name;
        int bindPoses;
        int bones;
        std::vector<BoneInfluence> skin;
        const char* message; // null: nothing logged
    };
    const BoneInfluence plain{{1, 0, 0, 0}, {0, 0, 0, 0}};
    // The first case has 3 bind poses but 2 bones and is refused silently. In the second, vertex 2
    // names bone 2 while the bind poses end at index 1; the third bone does not make that valid.
    // In the third, vertex 1 has the index -1.
    const Case cases[] = {
        {"fewer bones than bind poses", 3, 2, {}, nullptr},
        {"influence beyond the bind poses", 2, 3, {plain, plain, {{1, 0, 0, 0}, {2, 0, 0, 0}}, plain},
         "Bone influences do not match bones."},
        {"negative influence", 2, 2, {plain, {{0.5f, 0.5f, 0, 0}, {1, -1, 0, 0}}, plain, plain},
         "Bone influences do not match bones."},
    };
    for (const Case& c : cases)
    {
        SkinnedMeshRenderer& renderer = NewRenderer(NewStrip(c.bindPoses, c.skin), c.bones);
        renderer.RendererBecameVisible();
        // Each frame has its own console capture and expects the message once, so it is logged
        // again on every attempt rather than just the first.
        for (int frame = 0; frame < 2; ++frame)
        {
            ConsoleCapture console;
            SkinMeshInfo info;
            std::memset(&info, 0, sizeof info);
            EXPECT_FALSE(renderer.PrepareSkin(0, 0, info, nullptr)) << c.name;
            // The structure was zeroed before the call, so a null block shows that a refused skin
            // leaves no buffer for the caller to free.
            EXPECT_EQ(info.bufferBlock, nullptr) << c.name;
            if (c.message)
                EXPECT_EQ(console.Count(c.message), 1) << c.name << console.Text();
            else
                EXPECT_TRUE(console.Writes().empty()) << c.name << console.Text();
        }
        // Removes the visible renderer, so the next case starts without it.
        Kelto::DestroyObjectChecked(renderer.GetGameObjectPtr(), false);
    }
}

// Extra channels in the skinned stream are reported but are no reason to refuse: the positions
// must still come out right.
TEST_F(SkinnedMeshRendererTest, AStreamWithOtherChannelsIsLoggedAndSkinnedByTheScalarKernels)
{
    Mesh* mesh = NewStrip(2);
    // Everything in one stream: colours and uvs sit between the skinned channels.
    mesh->ResizeVertices(4, mesh->GetAvailableChannels() | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0),
                         DefaultVertexStreamsLayout, DefaultVertexChannelsLayout);
    SkinnedMeshRenderer& renderer = NewRenderer(mesh, 2);
    Bone(renderer, 1).SetPosition(Vector3f(0, 5, 0));
    ConsoleCapture console;
    // The skin returns success even though the message is logged. The positions checked below are
    // the same as for a stream without the extra channels.
    EXPECT_TRUE(renderer.SkinNow(Channels().sourceMask));
    EXPECT_TRUE(console.Contains("Skinned mesh stream should contain only positions, normals and tangents. channelMask was"))
        << console.Text();
    EXPECT_EQ(Skinned(renderer), (std::vector<Vector3f>{{0, 0, 0}, {1, 5, 0}, {2, 0, 0}, {3, 5, 0}}));
}

TEST_F(SkinnedMeshRendererTest, BlendShapeWeights)
{
    // No bones and no bind poses, so whatever moves the vertices comes from the two blend shape
    // channels.
    SkinnedMeshRenderer& renderer = NewRenderer(NewStrip(0, {}, 2), 0);
    EXPECT_EQ(renderer.GetChannelCount(), 2);
    // Setting channel 1 first also creates the entry for channel 0, with weight 0.
    renderer.SetBlendShapeWeight(1, 50);
    EXPECT_EQ(renderer.GetBlendShapeWeights(), (std::vector<float>{0, 50}));
    EXPECT_EQ(renderer.GetBlendShapeWeight(1), 50);
    // Reading past the last channel quietly gives 0, while writing past it logs an error and
    // stores nothing.
    EXPECT_EQ(renderer.GetBlendShapeWeight(5), 0);
    ConsoleCapture console;
    renderer.SetBlendShapeWeight(2, 1);
    EXPECT_TRUE(console.Contains("Array index (2) is out of bounds (size=2)")) << console.Text();

    // Blend shapes only: the frame's delta at half strength.
    renderer.Render(0, Channels());
    // The delta of 1 along z at weight 50 of 100 gives 0.5. Channel 0 has weight 0 and adds
    // nothing.
    EXPECT_EQ(Skinned(renderer)[0].z, 0.5f);

    // Weights stored for more channels than the mesh has (five loaded for a
    // mesh of two) are cut to the mesh's channels on awake.
    SkinnedMeshRenderer& loaded = NewRenderer(NewStrip(0, {}, 5), 0);
    for (int i = 0; i < 5; ++i)
        loaded.SetBlendShapeWeight(i, float(i + 1));
    // Changing the mesh leaves five weights for two channels. The awake call cuts the list, and
    // the first two weights keep their values.
    loaded.SetMesh(NewStrip(0, {}, 2)->GetInstanceID());
    loaded.AwakeAfterLoad(kAwakePlain);
    EXPECT_EQ(loaded.GetBlendShapeWeights(), (std::vector<float>{1, 2}));
}

// The channel count passed on to skinning ends after the last channel with a weight. With the
// weights 0, 0, 30, 0 it is 3: the zeros in front stay so that an index still names the same
// channel, and the one behind is left out.
TEST_F(SkinnedMeshRendererTest, ActiveChannelsEndAtTheLastWeightedOne)
{
    SkinnedMeshRenderer& renderer = NewRenderer(NewStrip(2, {}, 4), 2);
    for (int i = 0; i < 4; ++i)
        renderer.SetBlendShapeWeight(i, i == 2 ? 30.0f : 0.0f);
    SkinMeshInfo info;
    std::memset(&info, 0, sizeof info);
    ASSERT_TRUE(renderer.PrepareSkin(0, 0, info, nullptr));
    EXPECT_EQ(info.blendShapeChannelCount, 3);
    EXPECT_EQ(info.blendShapeWeights[2], 30.0f);
    EXPECT_EQ(info.boneCount, 2);
    // A successful PrepareSkin leaves buffers in info that the caller has to free.
    FreeSkinMeshBuffers(info);
}

// A quality of 0 takes the bone count from the player setting, and any other value overrides it.
// With 0 and a setting of 1 the bit is clear, with 0 and 2 it is set, and quality 1 clears it even
// under a setting of 4.
TEST_F(SkinnedMeshRendererTest, QualitySetsTheNonUniformBitUnlessOneBone)
{
    SkinnedMeshRenderer& renderer = NewRenderer(NewStrip(2), 2);
    const struct
    {
        int quality, setting;
        bool nonUniform;
    } cases[] = {{1, 4, false}, {2, 1, true}, {4, 1, true}, {0, 1, false}, {0, 2, true}};
    for (const auto& c : cases)
    {
        renderer.SetQuality(c.quality);
        s_BlendWeightsSetting = c.setting;
        // Marks the stored transform info as out of date, so the type is worked out again for this
        // case.
        renderer.TransformChanged();
        const int type = renderer.GetUpdatedTransformInfo().transformType;
        // The type may carry other bits as well, so the one bit is masked out instead of comparing
        // the whole value.
        EXPECT_EQ((type & kNonUniformScaleTransform) != 0, c.nonUniform) << c.quality << " " << c.setting;
    }
}

// Covers the two sources of the world box. Normally it is computed once and then carried along by
// the renderer's transform; with offscreen updates it is rebuilt from the bones after each change.
TEST_F(SkinnedMeshRendererTest, BoundsFromTheStoredBoxOrFromTheBonesEveryFrame)
{
    SkinnedMeshRenderer& renderer = NewRenderer(NewStrip(2), 2);
    Transform& own = *renderer.GetGameObjectPtr()->GetTransform();
    AABB world;
    renderer.GetWorldAABB(world);
    // The strip reaches from x = 0 to 3 with no height, which gives centre 1.5 and extent 1.5.
    EXPECT_EQ(world, AABB(Vector3f(1.5f, 0, 0), Vector3f(1.5f, 0, 0))) << "computed once from the bones";
    EXPECT_FALSE(renderer.IsAABBDirty());

    // Without a root bone and without updates offscreen the stored box stays
    // and follows the renderer's own transform.
    Bone(renderer, 1).SetPosition(Vector3f(0, 4, 0));
    own.SetPosition(Vector3f(0, 0, 7));
    renderer.GetWorldAABB(world);
    // The box has moved to z = 7 with the renderer, and the bone raised to y = 4 has no influence
    // on it.
    EXPECT_EQ(world, AABB(Vector3f(1.5f, 0, 7), Vector3f(1.5f, 0, 0)));

    renderer.SetUpdateWhenOffscreen(true);
    renderer.GetWorldAABB(world);
    EXPECT_EQ(world.GetMin(), Vector3f(0, 0, 7));
    // Vertex 3 follows bone 1. Its y of 4 comes from the bone, and its z of 7 from the parent,
    // which carried the bone along.
    EXPECT_EQ(world.GetMax(), Vector3f(3, 4, 7));
    // This is a world position: z stays at 7 to keep the bone level with the renderer, so the
    // height is the one thing that changes.
    Bone(renderer, 1).SetPosition(Vector3f(0, 6, 7));
    renderer.TransformChanged();
    renderer.GetWorldAABB(world);
    EXPECT_EQ(world.GetMax(), Vector3f(3, 6, 7)) << "follows the bones while invisible";

    // A destroyed bone counts as identity.
    Kelto::DestroyObjectChecked(Bone(renderer, 1).GetGameObjectPtr(), false);
    renderer.TransformChanged();
    renderer.GetWorldAABB(world);
    // Identity is meant relative to the renderer: vertices 1 and 3 fall back to y = 0 but stay at
    // the renderer's z of 7, not at the world origin.
    EXPECT_EQ(world.GetMax(), Vector3f(3, 0, 7));
    std::vector<Matrix4x4f> matrices(2);
    EXPECT_TRUE(renderer.GetBoneMatrices(2, matrices.data()));
    EXPECT_EQ(matrices[1], Matrix4x4f::Identity());
}

// Starts from a case where GPU skinning is chosen and takes away one condition at a time, so each
// is shown to be enough to fall back to the CPU. For the GPU case it also follows the uploads and
// the frame counters.
TEST_F(SkinnedMeshRendererTest, GPUSkinningOnlyForPureBoneSkinning)
{
    struct Case
    {
        const char* name;
        bool offered, setting, blend, cloth;
        uint32_t flags;
        bool gpu;
    };
    const Case cases[] = {
        {"allowed", true, true, false, false, kSkinAllowGPU, true},
        {"no device support", false, true, false, false, kSkinAllowGPU, false},
        {"player setting off", true, false, false, false, kSkinAllowGPU, false},
        {"active blend shape", true, true, true, false, kSkinAllowGPU, false},
        {"cloth attached", true, true, false, true, kSkinAllowGPU, false},
        {"skinned at draw", true, true, false, false, 0, false},
    };
    int clothMarker = 0;
    for (const Case& c : cases)
    {
        // Set before the renderer is made and woken, because that is when it asks the device.
        Device().offerGPU = c.offered;
        s_GPUSkinningSetting = c.setting;
        SkinnedMeshRenderer& renderer = NewRenderer(NewStrip(2, {}, 1), 2);
        renderer.AwakeAfterLoad(kAwakePlain); // asks the device for GPU skinning
        // The mesh has a blend shape channel in every case. A weight of 0 leaves it inactive, and
        // then it does not prevent GPU skinning.
        renderer.SetBlendShapeWeight(0, c.blend ? 10.0f : 0.0f);
        renderer.SetCloth(c.cloth ? &clothMarker : nullptr);
        SkinMeshInfo info;
        std::memset(&info, 0, sizeof info);
        ASSERT_TRUE(renderer.PrepareSkin(0, c.flags, info, nullptr)) << c.name;
        EXPECT_EQ(info.skinOnGPU, c.gpu) << c.name;
        if (c.gpu)
        {
            // The cast holds because this device creates no other kind of skinning info.
            auto* fake = static_cast<FakeGPUSkinning*>(renderer.GetGPUSkinningInfo());
            EXPECT_EQ(fake->sourceUploads, 1) << c.name;
            // The GPU writes the vertices in this mode, so the stream is closed to the CPU.
            EXPECT_EQ(renderer.GetVertexBuffer()->GetStreamMode(0), kStreamModeNoAccess) << c.name;
            // The counters add up over the frame, so the check is made against the value before
            // this skin.
            const int32_t meshesBefore = Device().GetFrameStats().skinningCounters[0];
            renderer.Skin(info, true, 0, 0);
            EXPECT_EQ(fake->skins, 1) << c.name;
            EXPECT_EQ(Device().GetFrameStats().skinningCounters[0], meshesBefore + 1) << c.name;
            // Counter 3 grows by the vertices of each skinned mesh, four for a strip. With no mesh
            // before, it reads 4 * (0 + 1) = 4.
            EXPECT_EQ(Device().GetFrameStats().skinningCounters[3], 4 * (meshesBefore + 1)) << c.name;
            // The bone poses have reached the device by the end of Skin, two for this strip.
            EXPECT_EQ(fake->boneCount, 2) << c.name;
            // Unchanged mesh: the source is not uploaded again.
            std::memset(&info, 0, sizeof info);
            ASSERT_TRUE(renderer.PrepareSkin(0, c.flags, info, nullptr));
            EXPECT_EQ(fake->sourceUploads, 1) << c.name;
        }
        FreeSkinMeshBuffers(info);
        // Detaches the marker before the renderer is destroyed, so the renderer does not go down
        // holding a pointer to a local variable.
        renderer.SetCloth(nullptr);
        Kelto::DestroyObjectChecked(renderer.GetGameObjectPtr(), false);
    }
}

// Follows an animated attribute from its text form to a bound channel and back: MakeBinding parses
// the text, BindToTarget finds the channel on the renderer, and the curve then reads and writes
// the weight.
TEST_F(SkinnedMeshRendererTest, BlendShapeCurvesBindToChannelsByName)
{
    SkinnedMeshRenderer& renderer = NewRenderer(NewStrip(0, {}, 2), 0);
    const BlendshapePropertyBinding binding;
    struct Case
    {
        std::string attribute;
        bool reference;
        bool parsed;
        int32_t bound; // value type, or -1
        uint32_t channel;
    };
    // The prefix is case-sensitive, and a curve of object references is refused outright. A name
    // the mesh lacks still parses, because parsing does not look at the renderer; it fails later,
    // when BindToTarget returns -1.
    const Case cases[] = {
        {"blendShape.shape1", false, true, kBindingValueFloat, 1},
        {"blendShape.shape0", false, true, kBindingValueFloat, 0},
        {"BlendShape.shape1", false, false, -1, 0},
        {"blendShape.shape1", true, false, -1, 0},
        {"blendShape.missing", false, true, -1, 0},
    };
    for (const Case& c : cases)
    {
        GenericBinding generic;
        EXPECT_EQ(binding.MakeBinding(c.attribute, c.reference, generic), c.parsed) << c.attribute;
        if (!c.parsed)
            continue;
        BoundCurve bound;
        // ReadFloat and WriteFloat receive just the bound curve, so the object to act on has to be
        // stored in it.
        bound.targetObject = &renderer;
        EXPECT_EQ(binding.BindToTarget(renderer, generic, bound), c.bound) << c.attribute;
        if (c.bound < 0)
            continue;
        EXPECT_EQ(BlendShapeChannel(bound), int(c.channel));
        // The value depends on the channel, 41 for channel 1 and 40 for channel 0, so a write to
        // the wrong channel is noticed.
        binding.WriteFloat(bound, 40.0f + float(c.channel));
        EXPECT_EQ(renderer.GetBlendShapeWeight(int(c.channel)), 40.0f + float(c.channel));
        EXPECT_EQ(binding.ReadFloat(bound), 40.0f + float(c.channel));
    }
    EXPECT_EQ(binding.PropertyPathToAttribute(renderer, "m_BlendShapeWeights.Array.data[1]"),
              "blendShape.shape1");
    // The mesh has channels 0 and 1, so index 2 has no name to translate to. A path into another
    // array gives an empty result too.
    EXPECT_EQ(binding.PropertyPathToAttribute(renderer, "m_BlendShapeWeights.Array.data[2]"), "");
    EXPECT_EQ(binding.PropertyPathToAttribute(renderer, "m_Materials.Array.data[0]"), "");
    BoundCurve three;
    // The pointer field of a bound curve carries the channel number itself, not an address, so 3
    // turns into data[3].
    three.targetPtr = reinterpret_cast<void*>(uintptr_t(3));
    EXPECT_EQ(binding.BoundCurveToPropertyPath(three), "m_BlendShapeWeights.Array.data[3]");
    int32_t type = 0;
    EXPECT_NE(GetCustomAnimationBinding(SkinnedMeshRenderer::kClassID, &type), nullptr);
    EXPECT_EQ(type, kBlendShapeBindingType);
}

// Sets fields to values that are easy to recognise, writes the objects, loads them and compares.
// References are checked by instance ID against the loaded objects, so a link back to an original
// would fail.
TEST_F(SkinnedMeshRendererTest, RoundTripsThroughTheBuilderAndThePersistentManager)
{
    Mesh* mesh = NewStrip(2, {}, 2);
    SkinnedMeshRenderer& renderer = NewRenderer(mesh, 2);
    renderer.SetQuality(2);
    renderer.SetUpdateWhenOffscreen(true);
    renderer.SetRootBone(renderer.GetBones()[1]);
    renderer.SetBlendShapeWeight(1, 25);
    renderer.SetLocalAABB(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    Kelto::GameObject* gameObject = renderer.GetGameObjectPtr();
    std::vector<Object*> objects = {mesh, gameObject, gameObject->GetTransform(), &renderer};
    // The bones follow the four objects above as pairs of GameObject and Transform. Bone 0 is at 4
    // and 5, bone 1 at 6 and 7, so the root bone must come back as loaded[7].
    for (int i = 0; i < 2; ++i)
        objects.insert(objects.end(), {Bone(renderer, i).GetGameObjectPtr(), &Bone(renderer, i)});
    const std::vector<uint8_t> first = BuildTestLevelBytes(objects);

    TestDataFolder folder;
    const std::vector<Object*> loaded = WriteAndLoadTestLevel(objects, folder);
    ASSERT_EQ(loaded.size(), objects.size());
    auto* back = static_cast<SkinnedMeshRenderer*>(loaded[3]);
    EXPECT_EQ(back->GetMeshID(), loaded[0]->GetInstanceID());
    EXPECT_EQ(back->GetCachedMesh(), loaded[0]);
    ASSERT_EQ(back->GetBones().size(), 2u);
    EXPECT_EQ(back->GetBones()[0].GetInstanceID(), loaded[5]->GetInstanceID());
    EXPECT_EQ(back->GetRootBone().GetInstanceID(), loaded[7]->GetInstanceID());
    EXPECT_EQ(back->GetQuality(), 2);
    EXPECT_TRUE(back->GetUpdateWhenOffscreen());
    EXPECT_EQ(back->GetBlendShapeWeights(), (std::vector<float>{0, 25}));
    EXPECT_EQ(back->GetLocalAABB(), AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    // The stored box counts as valid after loading, so it is not recomputed from the bones and the
    // values set above survive.
    EXPECT_FALSE(back->IsAABBDirty());
    // Writing the loaded objects again must reproduce the first bytes, which also covers the
    // fields not checked one by one.
    EXPECT_EQ(BuildTestLevelBytes(loaded), first);
}

// Stands in for the animation module's Animator (its class ID) and module:
// skeleton node k sits at (0, k, 0); hash h maps to node h, hash 99 to none.
class TestAnimator : public Behaviour
{
    KELTO_DECLARE_OBJECT_WITH_ID(TestAnimator, Behaviour, 95, false)
public:
    TestAnimator(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    // Left empty so that the component joins no manager; it just has to exist on the object and be
    // found by its class ID.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
KELTO_IMPLEMENT_OBJECT(TestAnimator)

void SkinMatricesFromPose(SkinMatrixJobData* job)
{
    // Each matrix is root * node * bind pose: a vertex goes from mesh space to its bone, then to
    // the place of the skeleton node, then through the root. Index 7 gives a node at y = 7.
    for (int i = 0; i < job->count; ++i)
    {
        Matrix4x4f node, rooted;
        node.SetTranslate(Vector3f(0, float(job->skeletonIndices[i]), 0));
        MultiplyMatrices4x4(job->rootMatrix, node, rooted);
        MultiplyMatrices4x4(rooted, job->bindPoses[i], job->output[i]);
    }
}

// Offers the two ways to get bone matrices: a job function for the frame update and a direct call
// for a skin at draw time. Both use the same node positions, so the results can be compared, and
// the counter tells which way was taken.
class FakeAnimation : public IAnimation
{
public:
    // The pose is just a pointer that is not null. The job above places its nodes by index and
    // never reads it.
    const void* GetEvaluatedPose(Object&) override { return withPose ? this : nullptr; }
    bool ComputeBoneMatrices(Object&, const int16_t* indices, int count, Matrix4x4f* out) override
    {
        // Raised by the direct call alone; the job leaves it untouched.
        ++computed;
        for (int i = 0; i < count; ++i)
            out[i].SetTranslate(Vector3f(0, float(indices[i]), 0));
        return true;
    }
    void (*GetSkinMatrixJob())(SkinMatrixJobData*) override { return &SkinMatricesFromPose; }
    bool MapBoneHashesToSkeleton(Object&, const uint32_t* hashes, int count, int16_t* out) override
    {
        for (int i = 0; i < count; ++i)
        {
            // One unknown hash makes the whole mapping fail. Entries before it may already be
            // written, so out must not be used after false.
            if (hashes[i] == 99)
                return false;
            out[i] = int16_t(hashes[i]);
        }
        return true;
    }
    bool withPose = true;
    int computed = 0;
};

// Reuses the strip and the readers of the base fixture but replaces its SetUp and TearDown
// completely, because the engine has to start with one more class registered.
class AnimatorSkinningTest : public SkinnedMeshRendererTest
{
protected:
    void SetUp() override
    {
        StartRenderingEngine([] {
            RegisterMeshRenderingClasses();
            // Registers TestAnimator beside the mesh rendering classes, so that CreateGameObject
            // can find it by name.
            RegisterClassCallbacks(TestAnimator::kClassID, &TestAnimator::RegisterClass, nullptr, nullptr, nullptr);
        });
        m_Device = std::make_unique<GPUSkinningNullDevice>();
        SetGfxDevice(m_Device.get());
        SkinnedMeshRenderer::SetSettingsSource([] { return 4; }, [] { return false; });
        SetAnimationModule(&m_Animation);
    }
    void TearDown() override
    {
        // The module is a member of this fixture, so the global pointer to it is taken back before
        // the fixture goes away.
        SetAnimationModule(nullptr);
        StopRenderingEngine();
        SetGfxDevice(nullptr);
        m_Device.reset();
        SkinnedMeshRenderer::SetSettingsSource(nullptr, nullptr);
    }

    // A renderer without bone transforms under an Animator; bone i of the
    // mesh has the name hash hashes[i].
    SkinnedMeshRenderer& NewAnimated(const std::vector<uint32_t>& hashes)
    {
        Kelto::GameObject* gameObject =
            Kelto::CreateGameObject("animated", {"Transform", "SkinnedMeshRenderer", "TestAnimator"});
        SkinnedMeshRenderer& renderer = *gameObject->QueryComponent<SkinnedMeshRenderer>();
        Mesh* mesh = NewStrip(2);
        // Replaces the two zero hashes from NewStrip. The mesh keeps two bind poses, so a list of
        // any other length is a mismatch.
        mesh->GetBoneNameHashes() = hashes;
        renderer.SetMesh(mesh->GetInstanceID());
        // Makes the frame update pick this renderer up.
        renderer.RendererBecameVisible();
        return renderer;
    }

    FakeAnimation m_Animation;
};

// Skins the same pose through the job and through the direct call, then checks how the renderer
// reacts when the Animator drops its data and when it is destroyed.
TEST_F(AnimatorSkinningTest, WithoutBoneTransformsTheAnimatorsSkeletonSkins)
{
    SkinnedMeshRenderer& renderer = NewAnimated({3, 7});
    // The frame update computes the skin matrices in a job from the pose...
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
    // Still 0, which shows that the update took its matrices from the job and did not call the
    // module for them.
    EXPECT_EQ(m_Animation.computed, 0);
    // Hash 3 leads to the node at y = 3 and hash 7 to the one at y = 7. Vertices 0 and 2 follow
    // the first bone, 1 and 3 the second.
    const std::vector<Vector3f> expected = {{0, 3, 0}, {1, 7, 0}, {2, 3, 0}, {3, 7, 0}};
    EXPECT_EQ(Skinned(renderer), expected);
    // ...a draw-time skin asks the module for the bone matrices.
    ASSERT_TRUE(renderer.SkinNow(1));
    EXPECT_EQ(m_Animation.computed, 1);
    EXPECT_EQ(Skinned(renderer), expected);

    // The Animator releasing its data drops the mapping, rebuilt on next use.
    Object* animator = renderer.GetGameObjectPtr()->QueryComponentExactClass(TestAnimator::kClassID);
    // The renderer stores the mapping from bones to nodes. After this event it must not use the
    // old one, and the next skin has to ask the module again.
    Object::InvokeEvent(animator, kObjectEventAnimatorUnbound);
    ASSERT_TRUE(renderer.SkinNow(1));
    EXPECT_EQ(Skinned(renderer), expected);

    // A destroyed Animator is forgotten; without it nothing skins.
    Kelto::DestroyObjectChecked(animator, false);
    // Without bone transforms and without an Animator there is no source for the matrices, so the
    // skin is refused instead of using the old mapping.
    EXPECT_FALSE(renderer.SkinNow(1));
}

// Two ways for the mapping to fail, both of which must make PrepareSkin return false.
TEST_F(AnimatorSkinningTest, MismatchedHashesOrAnUnmappedBoneAreNotSkinned)
{
    struct Case
    {
        std::vector<uint32_t> hashes;
        bool logged;
    };
    // One hash for two bind poses is a mismatch in the mesh data and is logged. Two hashes of
    // which 99 has no node are refused without a message.
    const Case cases[] = {{{3}, true}, {{3, 99}, false}};
    for (const Case& c : cases)
    {
        SkinnedMeshRenderer& renderer = NewAnimated(c.hashes);
        ConsoleCapture console;
        SkinMeshInfo info;
        std::memset(&info, 0, sizeof info);
        SkinMatrixJobData job;
        // Takes the route of the frame update, with the GPU allowed and a job structure to fill.
        // The bones must be rejected here, before any skinning is scheduled.
        EXPECT_FALSE(renderer.PrepareSkin(0, kSkinAllowGPU, info, &job));
        EXPECT_EQ(console.Contains("Bones do not match bindpose."), c.logged) << console.Text();
        Kelto::DestroyObjectChecked(renderer.GetGameObjectPtr(), false);
    }
}
} // namespace
