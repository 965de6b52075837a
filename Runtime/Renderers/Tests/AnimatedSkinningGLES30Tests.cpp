// A skinned mesh posed by an Animator through the animation module object
// (VorlixAnimation): the bones are mapped by name to the avatar skeleton, the
// evaluated pose skins the mesh on the CPU (bone matrices) and on the GPU
// (the module's skin matrix job), both draw the same pixels, and the frame
// matches the golden image on Mesa.
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/Testing/MeshRenderingTestFixture.h"

#include "Runtime/GraphicsDevice/GLES/Tests/GfxDeviceGLES30TestFixture.h"

#include "Runtime/Animation/Vorlix/Builder/ControllerBuilder.h"
#include "Runtime/Animation/Vorlix/Builder/MuscleClipBuilder.h"
#include "Runtime/Animation/Vorlix/Module/VorlixAnimation.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"
#include "Runtime/Animation/Vorlix/Testing/CountingAllocator.h"
#include "Runtime/Animation/Vorlix/Testing/GenericAnimator.h"
#include "Runtime/Animation/Vorlix/Values/NameID.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Renderers/MeshRenderingClassList.h"
#include "Runtime/Rendering/Testing/RenderingTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ModuleInterfaces.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace vorlix;

constexpr int kFrameSize = 64;
// The same IDs name the skeleton's nodes and the mesh's bones; their equality is what ties a bone
// to its node.
const uint32_t kLower = NameID("Rig/Lower");
const uint32_t kUpper = NameID("Rig/Lower/Upper");

// Read through the settings source installed in SetUp, so the test can switch the skinning path
// between two draws of one renderer.
bool s_GPUSkinning = false;

// The Animator component as the renderer finds it (the animator class ID).
class TestAnimator : public Behaviour
{
    KELTO_DECLARE_OBJECT_WITH_ID(TestAnimator, Behaviour, 95, false)
public:
    TestAnimator(MemLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    // No manager ever steps this component; the test advances m_Animator itself, and the component
    // only has to be found and resolved to the view.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
KELTO_IMPLEMENT_OBJECT(TestAnimator)

Matrix4x4f MatrixOf(const xform& x)
{
    Matrix4x4f m;
    // Translation and scale are four-lane values of which x, y and z count here; the rotation uses
    // all four lanes, w last.
    m.SetTRS(Vector3f(x.t.x(), x.t.y(), x.t.z()), Quaternionf(x.q.x(), x.q.y(), x.q.z(), x.q.w()),
             Vector3f(x.s.x(), x.s.y(), x.s.z()));
    return m;
}

// The Animator's evaluation records seen through the module's narrow view.
class AnimatorView final : public IAnimatorEvaluation
{
public:
    // Only a reference is kept, so the animator must outlive the view.
    explicit AnimatorView(vorlix::testing::GenericAnimator& animator) : m_Animator(animator) {}
    const AvatarConstant* GetAvatarConstant() override { return &m_Animator.Avatar(); }
    const AvatarMemory* GetAvatarMemory() const override { return &m_Animator.Memory(); }
    const AvatarOutput* GetAvatarOutput() const override { return &m_Animator.AvatarOut(); }
    bool HasTransformHierarchy() const override { return false; }
    int GetAvatarInstanceID() const override { return 0; }
    std::string GetAvatarName() const override { return "Rig"; }
    bool CalculateSkinMatrices(const int16_t* nodes, int count, Matrix4x4f* out) override
    {
        const SkeletonPose* pose = m_Animator.EvaluatedPose();
        // Without an evaluated pose the call fails and leaves out untouched.
        if (pose == nullptr)
            return false;
        // nodes maps each output slot to a skeleton node: {1, 2} writes the lower bone's matrix to
        // out[0] and the upper bone's to out[1]. Its entries must be valid node indices of the
        // pose.
        for (int i = 0; i < count; ++i)
            out[i] = MatrixOf(pose->m_X[nodes[i]]);
        return true;
    }

private:
    vorlix::testing::GenericAnimator& m_Animator;
};

// Does not own the view. The resolver is a plain function with no state of its own, so it finds
// the current test's view here.
AnimatorView* s_View = nullptr;

IAnimatorEvaluation* ResolveTestAnimator(Object& object)
{
    // Any object but a TestAnimator resolves to null, as does every object while no view exists.
    return dynamic_cast<TestAnimator*>(&object) != nullptr ? s_View : nullptr;
}

class AnimatedSkinningGLES30Test : public GfxDeviceGLES30Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES30Test::SetUp();
        // TestAnimator is registered in the same start-up callback as the mesh classes, so that
        // CreateGameObject can later make it by name.
        StartRenderingEngine([] {
            RegisterMeshRenderingClasses();
            RegisterClassCallbacks(TestAnimator::kClassID, &TestAnimator::RegisterClass, nullptr, nullptr, nullptr);
        });
        SkinnedMeshRenderer::SetSettingsSource([] { return 4; }, [] { return s_GPUSkinning; });
        CreateVorlixAnimation();
        SetAnimatorResolver(&ResolveTestAnimator);
        BuildAnimator();
    }
    void TearDown() override
    {
        // The way to the view is cut first, then the module goes, and only then the view and what
        // it refers to.
        SetAnimatorResolver(nullptr);
        ReleaseVorlixAnimation();
        s_View = nullptr;
        m_View.reset();
        // The animator was built from the controller, clip, pose and skeleton, so it is destroyed
        // before any of them.
        m_Animator.reset();
        DestroyControllerConstant(m_Controller, m_Allocator);
        DestroyClipMuscleConstant(m_Clip, m_Allocator);
        DestroySkeletonPose(m_Pose, m_Allocator);
        DestroySkeleton(m_Skeleton, m_Allocator);
        // If no device could be made, the surfaces were never created and there is nothing to
        // destroy.
        if (m_Device)
        {
            Device().DestroyRenderSurface(m_Colour);
            Device().DestroyRenderSurface(m_Depth);
        }
        // The engine stops while the device is still current, so objects that hold device
        // resources can release them; the base fixture takes the device down last.
        StopRenderingEngine();
        SkinnedMeshRenderer::SetSettingsSource(nullptr, nullptr);
        SetGfxDevice(nullptr);
        GfxDeviceGLES30Test::TearDown();
    }

    // A root, a lower bone and an upper bone that the one clip bends about z.
    void BuildAnimator()
    {
        // Each entry is a parent index and a name ID: the root has -1, the lower bone hangs from
        // node 0 and the upper one from node 1. These positions are the node numbers the pose is
        // indexed by.
        const builder::NodeDesc nodes[] = {{-1, NameID("Rig")}, {0, kLower}, {1, kUpper}};
        m_Skeleton = builder::BuildSkeleton(nodes, {}, m_Allocator);
        const xform reference[] = {xform(), xform(float4(0, -0.1f, 0, 0), QuatIdentity(), float4(1)),
                                   xform(float4(0.05f, 0.3f, 0, 0), QuatIdentity(), float4(1))};
        m_Pose = builder::BuildSkeletonPose(reference, m_Allocator);

        builder::MuscleClipBuilder clip(0.0f, 1.0f);
        const float times[] = {0.0f, 1.0f};
        // The rotation is stored as four scalar curves, one per quaternion lane. The keys run from
        // (0, 0, 0, 1), no turn, to (0, 0, sin 0.3, cos 0.3), a turn of 0.6 rad since a quaternion
        // holds the half angle. Halfway between them the normalized value is a turn of 0.3 rad.
        for (int lane = 0; lane < 4; ++lane)
        {
            const float values[] = {lane == 3 ? 1.0f : 0.0f,
                                    lane == 2 ? std::sin(0.3f) : lane == 3 ? std::cos(0.3f) : 0.0f};
            // Lane 0 carries kUpper itself, the ID under which the quaternion value is declared
            // below; lanes 1 to 3 get kUpper + 2 to kUpper + 4. The sum is unsigned, so a hash
            // near the top of the range wraps without harm.
            clip.AddGenericCurve(lane == 0 ? kUpper : kUpper + 1 + uint32_t(lane), builder::SmoothCurve(times, values),
                                 builder::CurveEncoding::Streamed);
        }
        m_Clip = clip.Build(m_Allocator);

        builder::ControllerDesc desc;
        builder::StateDesc bend;
        bend.motionSets = {builder::MotionSetDesc{{builder::BlendTreeNodeDesc::Leaf(1)}, 0}};
        builder::StateMachineDesc machine;
        // With a single state and no transitions, the pose depends only on the time stepped.
        machine.states = {bend};
        desc.stateMachines = {machine};
        desc.layers = {builder::LayerDesc{0}};
        m_Controller = builder::BuildController(desc, m_Allocator);
        const ClipMuscleConstant* clips[] = {m_Clip};
        const builder::ValueDesc values[] = {{kUpper, ValueType::Quaternion}};
        vorlix::testing::AvatarParts parts;
        parts.skeleton = m_Skeleton;
        parts.pose = m_Pose;
        // The animated value reaches its node because both have the ID kUpper.
        parts.bindNodesByID = true;
        m_Animator = std::make_unique<vorlix::testing::GenericAnimator>(*m_Controller, clips, values, m_Allocator, parts);
        m_View = std::make_unique<AnimatorView>(*m_Animator);
        s_View = m_View.get();
    }

    // A 6 x 2 grid from x = -0.8 to 0.8, y = -0.5 to 0.5; the left columns
    // follow the lower bone, the right ones the upper bone.
    static Mesh* NewGrid()
    {
        Mesh* mesh = NewTestMesh();
        std::vector<Vector3f> positions;
        std::vector<BoneInfluence> skin;
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 6; ++column)
            {
                // t runs from 0 at the left edge to 1 at the right and is the upper bone's weight,
                // so the two weights add up to 1. Column 2 has t = 0.4, x = -0.16 and weights 0.6
                // and 0.4.
                const float t = float(column) / 5.0f;
                positions.push_back(Vector3f(-0.8f + 1.6f * t, row ? 0.5f : -0.5f, 0));
                skin.push_back({{1 - t, t, 0, 0}, {0, 1, 0, 0}});
            }
        mesh->GetSkin() = skin;
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        std::vector<int32_t> triangles;
        // The second row starts at vertex 6, so the cell of column 0 is split into (0, 6, 1) and
        // (1, 6, 7).
        for (int column = 0; column < 5; ++column)
            for (int i : {0, 6, 1, 1, 6, 7})
                triangles.push_back(column + i);
        mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0, 0);
        // With identity bind poses a bone's matrix moves the vertices directly. Bind poses and
        // name hashes share one order, the one the influences' indices 0 and 1 refer to.
        mesh->GetBindPoses().assign(2, Matrix4x4f::Identity());
        mesh->GetBoneNameHashes() = {kLower, kUpper};
        return mesh;
    }

    // The render texture's pixels after a draw, top row first.
    ShellKit::FrameImage DrawAndRead(SkinnedMeshRenderer& renderer)
    {
        GfxDevice& device = Device();
        device.SetRenderTargets(1, &m_Colour, m_Depth, 0, kCubeFaceUnknown);
        device.SetViewport(0, 0, kFrameSize, kFrameSize);
        // Both draws use the same surfaces, so each starts from a clear; otherwise the second
        // picture could contain the first.
        device.Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
        device.SetColor(ColorRGBA(1.0f, 0.5f, 0.25f, 1.0f));
        ChannelBindings channels;
        // Only positions are bound, so the mesh supplies no colour of its own and the one set
        // above applies.
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        renderer.Render(0, channels);
        return ReadTargetAndBindBackBuffer(device, kFrameSize);
    }

    // Declared before the animator, so it is destroyed after it.
    vorlix::testing::CountingAllocator m_Allocator;
    Skeleton* m_Skeleton = nullptr;
    SkeletonPose* m_Pose = nullptr;
    ClipMuscleConstant* m_Clip = nullptr;
    ControllerConstant* m_Controller = nullptr;
    std::unique_ptr<vorlix::testing::GenericAnimator> m_Animator;
    std::unique_ptr<AnimatorView> m_View;
    RenderSurfaceHandle m_Colour;
    RenderSurfaceHandle m_Depth;
};

// One pose is drawn twice by one renderer. The CPU frame is checked against the stored image and
// then serves as the reference for the GPU frame, so a wrong CPU frame ends the test before the
// GPU path runs.
TEST_F(AnimatedSkinningGLES30Test, AnimatorPoseSkinsTheMeshLikeTheGoldenFrame)
{
    if (!MakeDevice())
        return;
    GfxDeviceGLES30& device = Device();
    SetGfxDevice(&device);
    m_Colour = device.CreateRenderColorSurface(device.CreateTextureID(), kFrameSize, kFrameSize, 1, 1, kTexDim2D, 0, 0);
    m_Depth = device.CreateRenderDepthSurface(device.CreateTextureID(), kFrameSize, kFrameSize, 1, kTexDim2D, 2, 0);
    UseFixedFunctionOn(device);
    GfxDepthDesc noDepth;
    // The grid is flat and faces one way; with depth test and culling off, neither its depth nor
    // its winding can hide triangles.
    noDepth.depthFunc = kFuncDisabled;
    device.SetDepthState(device.CreateDepthState(noDepth));
    GfxRasterDesc noCull;
    noCull.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(noCull));

    Kelto::GameObject* gameObject =
        Kelto::CreateGameObject("animated", {"Transform", "SkinnedMeshRenderer", "TestAnimator"});
    SkinnedMeshRenderer& renderer = *gameObject->QueryComponent<SkinnedMeshRenderer>();
    renderer.SetMesh(NewGrid()->GetInstanceID());
    // Called by hand, as no culling pass runs here to report the renderer visible.
    renderer.RendererBecameVisible();
    m_Animator->Step(0.5f); // the upper bone bent by 0.3 rad about z
    // Checks the way from component through resolver and view to the pose before anything is
    // drawn, so a broken link shows up here and not as a wrong picture.
    ASSERT_NE(GetAnimationModule()->GetEvaluatedPose(*gameObject->QueryComponent<TestAnimator>()), nullptr);

    s_GPUSkinning = false;
    ASSERT_TRUE(renderer.SkinNow(1u << kShaderChannelVertex));
    const ShellKit::FrameImage cpu = DrawAndRead(renderer);
    ASSERT_TRUE(ShellKit::MatchesGoldenFrame(cpu, std::string(KELTO_RENDERERS_GOLDEN_DIR) + "/AnimatedSkinnedMesh.png",
                                             2));

    // Set before the update, which has to see the new setting to take the GPU path.
    s_GPUSkinning = true;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
    const ShellKit::FrameImage gpu = DrawAndRead(renderer);
    int differing = 0;
    // The call fills differing while the condition is evaluated; the message, built only on
    // failure, reads it afterwards.
    EXPECT_LE(ShellKit::WorstChannelDifference(cpu, gpu, 2, differing), 2) << differing << " channels";
}
} // namespace
