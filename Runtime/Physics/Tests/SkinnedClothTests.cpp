// Skinned cloth (hand-over through the remap, a replaced mesh, the fade-in,
// the root's motion), the cloth jobs and scene choice, the cloth renderer,
// and the two components that miss their partner.
#include "Runtime/Physics/Tests/ClothTestSupport.h"

#include "Runtime/Physics/ClothRenderer.h"

#include "Runtime/Renderers/SkinnedMeshRenderer.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ComponentRules.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Platform/PhysicsKit/Cloth.h"
#include "Platform/PhysicsKit/Scene.h"

#include <cmath>

namespace
{
using Kelto::InteractiveCloth;
using Kelto::SkinnedCloth;

// Fixture for a cloth that sits beside a skinned mesh renderer and works on the vertices the
// renderer hands to it.
class SkinnedClothTest : public ClothTest
{
protected:
    // A game object with a skinned mesh renderer of mesh and a skinned cloth.
    Kelto::GameObject& NewSkinnedCloth(Mesh* mesh, const Vector3f& position = Vector3f(0, 0, 0))
    {
        // The order matters: the renderer gets its mesh first, then the cloth is produced and
        // awakened by hand. The tests count on the kit cloth being there as soon as this helper
        // returns, built from that mesh.
        Kelto::GameObject& object = NewObject("skinned", position, {"SkinnedMeshRenderer"});
        Get<SkinnedMeshRenderer>(object).SetMesh(mesh->GetInstanceID());
        std::string error;
        Kelto::ProduceComponent(object, ClassID::SkinnedCloth, nullptr, &error);
        Get<SkinnedCloth>(object).AwakeAfterLoad(kAwakePlain);
        return object;
    }
    // Frames of dt seconds on the time manager.
    void Frame(float dt)
    {
        // The clock has to move before the time manager looks at it, or the new frame would see no
        // time passing.
        m_Clock.Advance(dt);
        Time().AdvanceFrame();
    }
};

// A strip of 2000 distinct positions (two rows) in 1998 × 2 triangles, then
// 1000 more vertices repeating the first 1000 positions.
ClothMeshData WeldingStrip()
{
    ClothMeshData meshData;
    // Row 0 takes indices 0 to 999 at z = 0 and row 1 takes 1000 to 1999 at z = 0.01, so the
    // vertex above i is i + 1000.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 1000; ++i)
            meshData.positions.push_back(Vector3f(float(i) * 0.01f, 0, float(row) * 0.01f));
    // Copied, not computed again, so vertex 2000 + i has exactly the bits of vertex i and the two
    // can weld.
    for (int i = 0; i < 1000; ++i)
        meshData.positions.push_back(meshData.positions[size_t(i)]);
    meshData.normals.assign(meshData.positions.size(), Vector3f(0, 1, 0));
    // The last i is 998, whose quad uses 998, 1998, 999 and 1999, so the strip itself stays inside
    // the first 2000 vertices. The sums are cast back because i + 1000 is an int, which a braced
    // list won't narrow to 16 bits.
    for (uint16_t i = 0; i + 1 < 1000; ++i)
        meshData.triangles.insert(meshData.triangles.end(),
                              {i, uint16_t(i + 1000), uint16_t(i + 1), uint16_t(i + 1), uint16_t(i + 1000), uint16_t(i + 1001)});
    // After welding this triangle reads 0, 1001, 1. It joins the repeats to the strip by index
    // alone.
    meshData.triangles.insert(meshData.triangles.end(), {2000, 1001, 2001});  // the repeats are used too
    return meshData;
}

// Follows welded vertices both ways: 3000 mesh vertices go in, 2000 particles are simulated, and
// 3000 vertices must come out again through the remap.
TEST_F(SkinnedClothTest, ThreeThousandVerticesWeldToTwoThousandAndAllAreHandedBack)
{
    const ClothMeshData meshData = WeldingStrip();
    Kelto::GameObject& object = NewSkinnedCloth(NewMesh(meshData));
    SkinnedCloth& cloth = Get<SkinnedCloth>(object);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // Vertex count and coefficients are per welded vertex, while the remap has one entry per mesh
    // vertex. Mixing up the two sizes would read past the end of the shorter array.
    EXPECT_EQ(cloth.GetVertexCount(), 2000u);
    EXPECT_EQ(cloth.GetCoefficients().size(), 2000u);
    EXPECT_EQ(cloth.GetVertexRemap().size(), 3000u);
    EXPECT_EQ(Get<SkinnedMeshRenderer>(object).GetCloth(), &cloth);

    // The renderer's buffer: position, normal (stride 24), moved up by 1.
    std::vector<float> buffer(3000 * 6);
    // The mesh lies at y = 0, so the shift to y = 1 shows that the values written back come from
    // the hand-over and not from the mesh asset.
    for (size_t i = 0; i < 3000; ++i)
    {
        const Vector3f p = meshData.positions[i];
        float* v = &buffer[i * 6];
        v[0] = p.x, v[1] = p.y + 1, v[2] = p.z, v[3] = 0, v[4] = 1, v[5] = 0;
    }
    // The stride is in bytes: six floats of four bytes. The normals begin three floats in, and the
    // null pointer means that there are no tangents.
    cloth.SetSkinnedVertices(buffer.data(), buffer.data() + 3, nullptr, 24);
    // Clearing the buffer proves that the cloth keeps its own copy of the input. It also keeps the
    // pointers, since the write-back takes no arguments, so the buffer must stay alive and in
    // place until then.
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    cloth.WriteBackSimulatedVertices();
    // No step runs in between, so the comparison can be exact. Indices from 2000 on are the real
    // check: vertex 2500 has no particle of its own and must receive that of vertex 500.
    for (size_t i = 0; i < 3000; ++i)
    {
        ASSERT_EQ(buffer[i * 6 + 0], meshData.positions[i].x) << i;
        ASSERT_EQ(buffer[i * 6 + 1], 1.0f) << i;
        ASSERT_EQ(buffer[i * 6 + 4], 1.0f) << i;
    }
}

// Swapping the mesh on the renderer changes the particle count from 3 × 3 = 9 to 5 × 5 = 25. The
// cloth has to notice this when vertices arrive, before it reads them with the old count.
TEST_F(SkinnedClothTest, AReplacedMeshRebuildsTheClothAtTheNextHandOver)
{
    Kelto::GameObject& object = NewSkinnedCloth(NewMesh(Grid(3)));
    SkinnedCloth& cloth = Get<SkinnedCloth>(object);
    ASSERT_EQ(cloth.GetVertexCount(), 9u);
    const ClothMeshData bigger = Grid(5);
    Mesh* replacement = NewMesh(bigger);
    Get<SkinnedMeshRenderer>(object).SetMesh(replacement->GetInstanceID());
    // The buffer already has the new mesh's 25 vertices, tightly packed at 12 bytes each. It is a
    // copy because the cloth may write into it.
    std::vector<Vector3f> positions = bigger.positions;
    cloth.SetSkinnedVertices(positions.data(), nullptr, nullptr, 12);
    EXPECT_EQ(cloth.GetVertexCount(), 25u);
    EXPECT_EQ(cloth.GetMesh().GetInstanceID(), replacement->GetInstanceID());
    EXPECT_EQ(cloth.GetKitCloth()->getNumberOfParticles(), 25u);
}

// Disabling takes the cloth off its renderer. Enabling puts it back and restarts the blend weight
// at 0 with a target of 1, which LateUpdate then approaches by dt / 0.1 a call.
TEST_F(SkinnedClothTest, EnablingFadesTheMaximumDistancesInOverATenthOfASecond)
{
    Kelto::GameObject& object = NewSkinnedCloth(NewMesh(Grid(3)));
    SkinnedCloth& cloth = Get<SkinnedCloth>(object);
    cloth.SetEnabled(false);
    EXPECT_EQ(Get<SkinnedMeshRenderer>(object).GetCloth(), nullptr);
    cloth.SetEnabled(true);
    EXPECT_EQ(Get<SkinnedMeshRenderer>(object).GetCloth(), &cloth);
    EXPECT_EQ(cloth.GetBlendWeight(), 0.0f);
    EXPECT_EQ(cloth.GetTargetWeight(), 1.0f);
    for (int i = 0; i < 3; ++i)
        Frame(0.025f);
    // Read back instead of assumed, because the time manager decides what delta the frames really
    // give.
    const float dt = Time().GetDeltaTime();
    ASSERT_GT(dt, 0.0f);
    float elapsed = 0;
    // With a dt of 0.025 the loop sees weights 0.25, 0.5 and 0.75, and the call after it reaches
    // 1. The small margin keeps rounding in the sum from adding a fourth pass, where the weight
    // would already be 1.
    while (elapsed + dt < 0.1f - 1e-6f)
    {
        cloth.LateUpdate();
        elapsed += dt;
        EXPECT_NEAR(cloth.GetBlendWeight(), elapsed / 0.1f, 1e-4f);
        EXPECT_LT(cloth.GetBlendWeight(), 1.0f);
    }
    cloth.LateUpdate();
    EXPECT_EQ(cloth.GetBlendWeight(), 1.0f);
    // One more update shows that the weight stops at 1 and doesn't run past it.
    cloth.LateUpdate();
    EXPECT_EQ(cloth.GetBlendWeight(), 1.0f);
}

// The root's motion gives the cloth a term from its velocity and one from the change of velocity.
// At constant speed the second must vanish.
TEST_F(SkinnedClothTest, ARootMovingAtConstantVelocityAddsOnlyTheVelocityTerm)
{
    Kelto::GameObject& object = NewSkinnedCloth(NewMesh(Grid(3)));
    SkinnedCloth& cloth = Get<SkinnedCloth>(object);
    Transform& root = *object.GetTransform();
    for (int i = 0; i < 3; ++i)
        Frame(0.02f);
    const float dt = Time().GetDeltaTime();
    const float k = Time().GetCurrentClock().invDeltaTime;
    const float speed = 2.0f;  // units per second along x
    Vector3f position = root.GetPosition();
    // No frame is advanced in here, so dt and k stay fixed and the steps are equal. The first step
    // still changes the velocity from rest, which is why the acceleration is checked only after
    // the last one.
    for (int frame = 0; frame < 4; ++frame)
    {
        position.x += speed * dt;
        root.SetPosition(position);
        cloth.LateUpdate();
    }
    // V = (last - now) × k = -speed · dt · k along x; |V| × V × 0.5.
    const float v = -speed * dt * k;
    // With k = 1 / dt, v is -2 and the expected x is -2 × 2 × 0.5 = -2. One factor is taken as an
    // absolute value so that the square keeps its sign and the cloth trails behind the root.
    const Vector3f a = cloth.GetLastAcceleration();
    EXPECT_NEAR(a.x, v * std::fabs(v) * 0.5f, 1e-3f);
    EXPECT_NEAR(a.y, 0.0f, 1e-6f);
    EXPECT_NEAR(a.z, 0.0f, 1e-6f);
}

// Runs six cloths through whole frames with a job scheduler present, and checks both the result
// and how the cloths were spread over the scenes.
TEST_F(SkinnedClothTest, ClothJobsStepEveryClothSceneOnTheWorkers)
{
    CreateJobScheduler();
    std::vector<SkinnedCloth*> cloths;
    std::vector<std::vector<Vector3f>> buffers;
    const ClothMeshData grid = Grid(6);
    for (int i = 0; i < 6; ++i)
        cloths.push_back(&Get<SkinnedCloth>(NewSkinnedCloth(NewMesh(grid), Vector3f(float(i), 0, 0))));
    // The buffers get their final number before any address is handed out, as the cloths write
    // through those addresses.
    buffers.resize(cloths.size(), grid.positions);
    for (int frame = 0; frame < 3; ++frame)
        Frame(0.02f);
    for (int frame = 0; frame < 10; ++frame)
    {
        for (size_t i = 0; i < cloths.size(); ++i)
        {
            // The previous simulation wrote its result into this buffer, so the unsimulated grid
            // must be put back first. Otherwise the cloth would be skinned to its own output and
            // sink further each frame.
            buffers[i] = grid.positions;
            cloths[i]->LateUpdate();
            cloths[i]->SetSkinnedVertices(buffers[i].data(), nullptr, nullptr, 12);
        }
        // Begin and End belong together. The buffers may be read or refilled only after End.
        Manager().BeginClothSimulation();
        Manager().EndClothSimulation();
    }
    DestroyJobScheduler();
    // Every cloth fell, within its maximum distance (the fade-in has ended).
    for (size_t i = 0; i < cloths.size(); ++i)
    {
        EXPECT_EQ(cloths[i]->GetBlendWeight(), 1.0f);
        for (size_t v = 0; v < grid.positions.size(); ++v)
        {
            // The lower limit is the maximum distance of 0.05 plus a little for rounding. The
            // upper one shows that the vertices really moved.
            EXPECT_LT(buffers[i][v].y, -0.01f) << i << " " << v;
            EXPECT_GT(buffers[i][v].y, -0.05f - 1e-4f) << i << " " << v;
        }
    }
    int used = 0;
    // A slot may be null, so it is tested before use. Six cloths fill four scenes out of four, but
    // only six out of eight, hence the minimum below.
    for (PhysicsKit::Scene* scene : GetClothScenes())
        used += scene && scene->getNbCloths() > 0;
    EXPECT_EQ(used, std::min<int>(6, int(GetClothScenes().size())));
}

// Shows that load is measured in particles: with one cloth in each scene, a count of cloths would
// be a tie and could not single out the middle one.
TEST_F(SkinnedClothTest, ANewClothGoesToTheLeastLoadedScene)
{
    // A reference to the manager's own list, so the resize below changes where new cloths can go.
    // The slots are first checked to be null, because shrinking the list would lose a live scene.
    std::vector<PhysicsKit::Scene*>& scenes = GetClothScenes();
    const size_t size = scenes.size();
    for (PhysicsKit::Scene* scene : scenes)
        ASSERT_EQ(scene, nullptr);
    scenes.resize(3);
    // Cloths of 25, 9 and 16 particles, one per scene.
    std::vector<Kelto::GameObject*> objects;
    for (int n : {5, 3, 4})
        objects.push_back(&NewSkinnedCloth(NewMesh(Grid(n))));
    for (size_t i = 0; i < 3; ++i)
        ASSERT_EQ(Get<SkinnedCloth>(*objects[i]).GetKitScene(), scenes[i]);
    // The loads are 25, 9 and 16, so the new cloth of 9 joins the second scene and brings it to
    // 18.
    Kelto::GameObject& next = NewSkinnedCloth(NewMesh(Grid(3)));
    EXPECT_EQ(Get<SkinnedCloth>(next).GetKitScene(), scenes[1]);
    // The scenes must be empty before the Begin and End pair, which is where empty ones are
    // released.
    for (Kelto::GameObject* object : objects)
        Get<SkinnedCloth>(*object).Cleanup();
    Get<SkinnedCloth>(next).Cleanup();
    Manager().BeginClothSimulation();
    Manager().EndClothSimulation();
    for (PhysicsKit::Scene* scene : scenes)
        EXPECT_EQ(scene, nullptr);  // empty scenes are released every frame
    // Puts the list back to its old length for later tests. By now the slots are null, so nothing
    // is dropped.
    scenes.resize(size);
}

// A component without its partner must survive its whole interface. The counts at the end are 1
// although many calls were made, so the error is not repeated per call.
TEST_F(SkinnedClothTest, ComponentsWithoutTheirPartnerLogOneErrorAndDoNothing)
{
    Kelto::GameObject& object = NewObject("alone", Vector3f(0, 0, 0), {});
    std::string error;
    ConsoleCapture console;
    auto* skinned = static_cast<SkinnedCloth*>(Kelto::ProduceComponent(object, ClassID::SkinnedCloth, nullptr, &error));
    auto* renderer = static_cast<ClothRenderer*>(Kelto::ProduceComponent(object, ClassID::ClothRenderer, nullptr, &error));
    ASSERT_TRUE(skinned && renderer);
    skinned->AwakeAfterLoad(kAwakePlain);
    renderer->AwakeAfterLoad(kAwakePlain);
    // Nine floats make three vertices at a stride of 12, enough to be valid input if the cloth did
    // read them.
    float vertices[9] = {};
    skinned->SetSkinnedVertices(vertices, nullptr, nullptr, 12);
    skinned->LateUpdate();
    skinned->SetEnabled(false);
    skinned->SetEnabled(true);
    renderer->UpdateTransformInfo();
    renderer->Render(0, ChannelBindings());
    renderer->BecameInvisible();
    EXPECT_EQ(skinned->GetKitCloth(), nullptr);
    EXPECT_EQ(console.Count("SkinnedCloth requires a SkinnedMeshRenderer"), 1);
    EXPECT_EQ(console.Count("ClothRenderer requires an InteractiveCloth"), 1);
}

// Swaps in a device that records calls instead of drawing, so the tests can count uploads, draws
// and deleted buffers.
class ClothRendererTest : public ClothTest
{
protected:
    void SetUp() override
    {
        ClothTest::SetUp();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The base is torn down while m_Device is still installed, so that anything released there
        // can still reach it.
        ClothTest::TearDown();
        SetGfxDevice(nullptr);
    }
    ClothRenderer& AddRenderer(Kelto::GameObject& object)
    {
        std::string error;
        auto* renderer = static_cast<ClothRenderer*>(Kelto::AddComponent(object, ClassID::ClothRenderer, &error));
        EXPECT_NE(renderer, nullptr) << error;
        return *renderer;
    }
    static ChannelBindings Request(uint32_t mask)
    {
        ChannelBindings bindings;
        bindings.sourceMask = mask;
        return bindings;
    }
    RecordingNullGfxDevice m_Device;
};

TEST_F(ClothRendererTest, AClothWithoutVerticesDrawsNothing)
{
    Kelto::GameObject& object = NewObject("cloth", Vector3f(0, 0, 0), {"InteractiveCloth"});
    ClothRenderer& renderer = AddRenderer(object);
    m_Device.ClearCalls();
    renderer.Render(0, Request(kClothChannelPosition));
    EXPECT_EQ(m_Device.CountCalls("Draw"), 0);
}

// Follows the channel mask through a render: what is uploaded is the request cut down to what the
// cloth has, with colours made up when missing.
TEST_F(ClothRendererTest, UploadsTheRequestedChannelsTheClothHasAndFillsWhiteColours)
{
    Kelto::GameObject& object = NewClothObject("cloth", Grid(4));
    ClothRenderer& renderer = AddRenderer(object);
    InteractiveCloth& cloth = Get<InteractiveCloth>(object);
    EXPECT_TRUE(cloth.GetColors().empty());
    m_Device.ClearCalls();
    // Tangents are asked for; the mesh has none.
    renderer.Render(0, Request(kClothChannelPosition | kClothChannelNormal | kClothChannelColor |
                               kClothChannelTexCoord0 | kClothChannelTangent));
    EXPECT_EQ(renderer.GetUploadedChannels(),
              uint32_t(kClothChannelPosition | kClothChannelNormal | kClothChannelColor | kClothChannelTexCoord0));
    EXPECT_EQ(m_Device.CountCalls("Draw"), 1);
    // 576 bytes are 16 vertices of 36: position 12, normal 12, colour 4 and texture coordinate 8.
    // A tangent would make the vertices larger.
    EXPECT_NE(m_Device.GetCallsText().find("16 vertices, 576 bytes"), std::string::npos) << m_Device.GetCallsText();
    ASSERT_EQ(cloth.GetColors().size(), 16u);
    EXPECT_EQ(cloth.GetColors()[7].AsUInt32(), 0xFFFFFFFFu);
    // Drawn again without news: no upload.
    m_Device.ClearCalls();
    // Asks for a subset of the channels already uploaded, and the cloth has not moved since, so
    // the old buffer serves.
    renderer.Render(0, Request(kClothChannelPosition | kClothChannelNormal));
    EXPECT_EQ(m_Device.CountCalls("SetVertexData"), 0);
    EXPECT_EQ(m_Device.CountCalls("Draw"), 1);
    // Bounds follow the world-space vertices.
    renderer.UpdateTransformInfo();
    EXPECT_NEAR(renderer.GetClothBounds().m_Extent.x, 0.5f, 1e-5f);
}

// Pausing is a count, not a flag: going out of view adds one and coming back takes it away. The
// kit cloth sleeps while the count is above zero.
TEST_F(ClothRendererTest, GoingOutOfViewPausesTheClothUnlessTurnedOff)
{
    Kelto::GameObject& object = NewClothObject("cloth", Grid(3));
    ClothRenderer& renderer = AddRenderer(object);
    InteractiveCloth& cloth = Get<InteractiveCloth>(object);
    renderer.BecameInvisible();
    EXPECT_EQ(cloth.GetPauseCount(), 1);
    EXPECT_TRUE(cloth.GetKitCloth()->isSleeping());
    renderer.BecameVisible();
    EXPECT_EQ(cloth.GetPauseCount(), 0);
    EXPECT_FALSE(cloth.GetKitCloth()->isSleeping());
    renderer.SetPauseWhenNotVisible(false);
    renderer.BecameInvisible();
    EXPECT_EQ(cloth.GetPauseCount(), 0);
    EXPECT_FALSE(cloth.GetKitCloth()->isSleeping());
}

TEST_F(ClothRendererTest, ARepeatedAwakeReplacesTheVertexBuffer)
{
    Kelto::GameObject& object = NewClothObject("cloth", Grid(3));
    ClothRenderer& renderer = AddRenderer(object);
    ASSERT_NE(renderer.GetVertexBuffer(), nullptr);
    // Compared as a difference, since deletions may have been recorded before. Exactly one more
    // means that the old buffer was given back once.
    const int deleted = m_Device.CountCalls("DeleteVBO");
    renderer.AwakeAfterLoad(kAwakePlain);
    EXPECT_NE(renderer.GetVertexBuffer(), nullptr);
    EXPECT_EQ(m_Device.CountCalls("DeleteVBO"), deleted + 1);
}
} // namespace
