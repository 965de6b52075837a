// Cloth: the base (parameters, building from a mesh, random acceleration,
// pausing), the interactive cloth (tearing, pressure, attachments) and its
// simulation in the main scene, and the random generator.
#include "Runtime/Physics/Tests/ClothTestSupport.h"

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/Rigidbody.h"

#include "Runtime/Objects/CallbackArray6.h"
#include "Runtime/Objects/StartupCallbackArrays.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Platform/PhysicsKit/Cloth.h"

#include <cmath>
#include <string>

namespace
{
using Kelto::InteractiveCloth;

// The first four draws from seed 1.
const float kFirstDraws[4] = {0.9996846914291382f, 0.7742627859115601f, 0.68098384141922f, 0.4604561924934387f};

TEST(ClothRandom, FirstDrawsFromSeedOneAndReseededAfterALevelLoad)
{
    // The generator's state is shared by the whole process, so the sequence is pinned here rather
    // than assumed fresh.
    ReseedClothRandom();
    for (float expected : kFirstDraws)
        EXPECT_FLOAT_EQ(DrawClothRandom(), expected);
    // A fifth draw moves the generator further from its start; the match with the first draw below
    // can then come only from the reseed.
    DrawClothRandom();
    // The level-load callbacks hold the reseed once the class hook ran.
    Kelto::Cloth::InitializeClass();
    GetStartupCallbackArray()[kLevelLoadedCallbacks].Invoke();
    EXPECT_FLOAT_EQ(DrawClothRandom(), kFirstDraws[0]);
    Kelto::Cloth::CleanupClass();
}

// Each case stores a value past the setters twice: first on a cloth not yet built, where nothing
// may be reported, then on a built one, where the next awake must check the value and bring the
// kit cloth in line.
TEST_F(ClothTest, LaterAwakesValidateTheStoredParametersAndUpdateTheKitCloth)
{
    struct Case
    {
        const char* name;
        void (*store)(Kelto::Cloth&);
        const char* message;     // null: none
        // Zero skips the flag check, as for the thickness case.
        uint32_t flag;           // kit flag checked
        bool flagSet;
        float (*stored)(Kelto::Cloth&);
        float expected;
    };
    // The three outcomes differ. Thickness 0 is reported but stays 0, bending 1.5 is reported and
    // becomes 1, and damping 0 is legal, so it is silent and merely clears the kit's damping flag.
    const Case cases[] = {
        {"thickness 0", [](Kelto::Cloth& c) { ClothTestAccess::Thickness(c) = 0; }, "value must be greater than 0", 0,
         false, [](Kelto::Cloth& c) { return c.GetThickness(); }, 0},
        {"bending 1.5", [](Kelto::Cloth& c) { ClothTestAccess::Bending(c) = 1.5f; }, "value must be smaller than or equal to 1",
         PhysicsKit::kClothBending, true, [](Kelto::Cloth& c) { return c.GetBendingStiffness(); }, 1},
        {"damping 0", [](Kelto::Cloth& c) { ClothTestAccess::Damping(c) = 0; }, nullptr, PhysicsKit::kClothDamping,
         false, [](Kelto::Cloth& c) { return c.GetDamping(); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            // The first awake of a loaded cloth (no kit cloth yet) checks nothing.
            ConsoleCapture console;
            // The store runs as the configure step, that is before the awake inside
            // NewClothObject, which is how a loaded value would arrive.
            NewClothObject("loaded", Grid(4), [&](InteractiveCloth& cloth) { c.store(cloth); });
            if (c.message)
            {
                EXPECT_FALSE(console.Contains(c.message));
            }
        }
        Kelto::GameObject& object = NewClothObject("cloth", Grid(4));
        InteractiveCloth& cloth = Get<InteractiveCloth>(object);
        // Damping is switched on first so that its kit flag is set; otherwise the damping 0 case
        // could not show that the later awake clears it.
        cloth.SetDamping(0.5f);
        ASSERT_NE(cloth.GetKitCloth(), nullptr);
        ASSERT_TRUE(cloth.GetKitCloth()->getFlags() & PhysicsKit::kClothDamping);
        c.store(cloth);
        // Capturing starts after the object is built, so the count below covers the second awake
        // alone.
        ConsoleCapture console;
        cloth.AwakeAfterLoad(kAwakePlain);
        EXPECT_EQ(console.WriteCount(), c.message ? 1u : 0u) << console.Text();
        if (c.message)
        {
            EXPECT_TRUE(console.Contains(c.message));
        }
        EXPECT_EQ(c.stored(cloth), c.expected);
        if (c.flag)
        {
            EXPECT_EQ((cloth.GetKitCloth()->getFlags() & c.flag) != 0, c.flagSet);
        }
    }
}

TEST_F(ClothTest, WeldedVerticesKeepRenderArraysWhenTheirTextureCoordinatesDiffer)
{
    // Two triangles as six vertices over four positions; both shared
    // positions carry other texture coordinates in the second triangle.
    ClothMeshData meshData;
    // Vertices 1 and 3 share (1, 0, 0), and 2 and 5 share (0, 0, 1). The six vertices therefore
    // weld to four simulated ones, while the six differing texture coordinates still need six for
    // drawing.
    meshData.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    meshData.uvs = {{0, 0}, {1, 0}, {0, 1}, {0.5f, 0}, {1, 1}, {0, 0.5f}};
    meshData.normals.assign(6, Vector3f(0, 1, 0));
    meshData.triangles = {0, 2, 1, 3, 5, 4};
    Kelto::GameObject& object = NewClothObject("cloth", meshData);
    InteractiveCloth& cloth = Get<InteractiveCloth>(object);
    EXPECT_EQ(cloth.GetVertexCount(), 4u);
    EXPECT_EQ(cloth.GetRenderVertexCount(), 6u);
    EXPECT_TRUE(cloth.HasRenderArrays());
    // One entry per render vertex, naming its simulated vertex. Vertex 3 goes back to 1, vertex 4
    // is the fourth new position and gets 3, and vertex 5 goes back to 2.
    const std::vector<uint16_t> remap = {0, 1, 2, 1, 3, 2};
    EXPECT_EQ(cloth.GetVertexRemap(), remap);
    EXPECT_EQ(cloth.GetUV0()[3].x, 0.5f);
    // Equal texture coordinates weld without render arrays.
    meshData.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
    // With matching coordinates the duplicates are the same for drawing too, so four vertices
    // serve both uses and the remap stays empty.
    Kelto::GameObject& plain = NewClothObject("plain", meshData);
    EXPECT_FALSE(Get<InteractiveCloth>(plain).HasRenderArrays());
    EXPECT_EQ(Get<InteractiveCloth>(plain).GetRenderVertexCount(), 4u);
    EXPECT_TRUE(Get<InteractiveCloth>(plain).GetVertexRemap().empty());
}

TEST_F(ClothTest, AMeshWithoutNormalsWarnsAndGivesZeroNormals)
{
    // The normals are cleared, so NewMesh skips SetNormals and the mesh has none. The cloth is
    // still built; the missing normals cost a warning, not the simulation.
    ClothMeshData meshData = Grid(3);
    meshData.normals.clear();
    ConsoleCapture console;
    Kelto::GameObject& object = NewClothObject("cloth", meshData);
    EXPECT_TRUE(console.Contains("Cloth simulation requires normals!"));
    InteractiveCloth& cloth = Get<InteractiveCloth>(object);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    for (uint32_t i = 0; i < cloth.GetVertexCount(); ++i)
        EXPECT_EQ(cloth.GetNormals()[i], Vector3f(0, 0, 0));
}

TEST_F(ClothTest, RandomAccelerationVariesPerAxisWithinItsAmplitude)
{
    Kelto::GameObject& object = NewClothObject("cloth", Grid(3));
    InteractiveCloth& cloth = Get<InteractiveCloth>(object);
    // Only x has a random amplitude. The y and z components must therefore equal the external
    // acceleration exactly, which shows that the two are added per axis.
    cloth.SetRandomAcceleration(Vector3f(1, 0, 0));
    cloth.SetExternalAcceleration(Vector3f(0, -1, 0));
    // Reseeding right before the loop makes the first step use the first draw, for its x
    // component.
    ReseedClothRandom();
    for (int step = 0; step < 20; ++step)
    {
        cloth.FixedUpdate();
        const PhysicsKit::Vec3 a = cloth.GetKitCloth()->getExternalAcceleration();
        // A draw d becomes 1 - 2d. With d from 0 up to but not including 1 the result can reach 1
        // but not -1, hence the strict lower and the inclusive upper bound.
        EXPECT_GT(a.x, -1.0f);
        EXPECT_LE(a.x, 1.0f);
        EXPECT_EQ(a.y, -1.0f);
        EXPECT_EQ(a.z, 0.0f);
        if (step == 0)
        {
            // 1 - 2 × 0.99968 is about -0.99937.
            EXPECT_FLOAT_EQ(a.x, 1.0f - 2.0f * kFirstDraws[0]);
        }
    }
}

// A pause shows in three places that must agree: the kit cloth sleeps, it carries the static flag,
// and the pause count is 1. Enabling has to undo all three.
TEST_F(ClothTest, DisablingPausesAndEnablingResumesALoadedDisabledClothToo)
{
    Kelto::GameObject& object = NewClothObject("cloth", Grid(3));
    InteractiveCloth& cloth = Get<InteractiveCloth>(object);
    PhysicsKit::Cloth* kit = cloth.GetKitCloth();
    ASSERT_NE(kit, nullptr);
    cloth.SetEnabled(false);
    EXPECT_TRUE(kit->isSleeping());
    EXPECT_TRUE(kit->getFlags() & PhysicsKit::kClothStatic);
    EXPECT_EQ(cloth.GetPauseCount(), 1);
    cloth.SetEnabled(true);
    EXPECT_FALSE(kit->isSleeping());
    EXPECT_FALSE(kit->getFlags() & (PhysicsKit::kClothStatic | PhysicsKit::kClothDisableCollision));
    EXPECT_EQ(cloth.GetPauseCount(), 0);

    // Stored disabled, awoken: paused with one reason; enabling resumes.
    Kelto::GameObject& loaded = NewClothObject("loaded", Grid(3));
    InteractiveCloth& second = Get<InteractiveCloth>(loaded);
    // The field is written past SetEnabled, so the cloth is still running at this point and it is
    // the awake that has to pause it.
    ClothTestAccess::StoreEnabled(second, false);
    second.AwakeAfterLoad(kAwakePlain);
    EXPECT_EQ(second.GetPauseCount(), 1);
    EXPECT_TRUE(second.GetKitCloth()->isSleeping());
    second.SetEnabled(true);
    EXPECT_EQ(second.GetPauseCount(), 0);
    EXPECT_FALSE(second.GetKitCloth()->isSleeping());
}

// A tearable cloth needs spare vertices for the ones that tearing adds. Grid(4) has 16 vertices,
// so factor 0 gives 16 positions and no parents, and factor 1 gives 32 of both. The kit receives
// the stored factor plus one.
TEST_F(ClothTest, TearFactorDecidesTheRoomAndTheKitTearFactor)
{
    struct Case
    {
        float tearFactor;
        size_t capacityPerVertex;
        bool tearable;
        float kitTearFactor;
    };
    for (const Case& c : {Case{0, 1, false, 0}, Case{1, 2, true, 2}})
    {
        Kelto::GameObject& object = NewClothObject("cloth", Grid(4), [&](InteractiveCloth& cloth) {
            // Stored before the build, because the factor decides how large the arrays are made.
            ClothTestAccess::TearFactor(cloth) = c.tearFactor;
        });
        InteractiveCloth& cloth = Get<InteractiveCloth>(object);
        ASSERT_NE(cloth.GetKitCloth(), nullptr);
        EXPECT_EQ(cloth.GetPositions().size(), 16 * c.capacityPerVertex) << c.tearFactor;
        EXPECT_EQ(cloth.GetParentIndices().size(), c.tearable ? 32u : 0u);
        EXPECT_EQ((cloth.GetKitCloth()->getFlags() & PhysicsKit::kClothTearable) != 0, c.tearable);
        if (c.tearable)
        {
            EXPECT_EQ(cloth.GetKitCloth()->getTearFactor(), c.kitTearFactor);
        }
    }
}

// Crossing between zero and a positive factor changes the room the arrays need, so the kit cloth
// is built again. Between two positive factors the existing one is just given the new value.
TEST_F(ClothTest, ChangingTheTearFactorRebuildsOnlyWhenTearabilityChanges)
{
    Kelto::GameObject& object = NewClothObject("cloth", Grid(4));
    InteractiveCloth& cloth = Get<InteractiveCloth>(object);
    ASSERT_EQ(cloth.GetPositions().size(), 16u);
    cloth.SetTearFactor(1);  // 0 -> 1: rebuilt with room
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(cloth.GetPositions().size(), 32u);
    EXPECT_EQ(cloth.GetKitCloth()->getTearFactor(), 2.0f);
    // Fetched after the rebuild, since a pointer taken earlier would name the replaced kit cloth.
    PhysicsKit::Cloth* kit = cloth.GetKitCloth();
    cloth.SetTearFactor(2);  // 1 -> 2: the same kit cloth
    EXPECT_EQ(cloth.GetKitCloth(), kit);
    EXPECT_EQ(kit->getTearFactor(), 3.0f);
}

// The tear is staged by raising the reported vertex count, so no simulation is needed. The next
// fixed update notices it and clears the pressure flag.
TEST_F(ClothTest, ATornClothKeepsItsPressureOff)
{
    Kelto::GameObject& object = NewClothObject("cloth", Grid(4), [](InteractiveCloth& cloth) {
        ClothTestAccess::TearFactor(cloth) = 1;
    });
    InteractiveCloth& cloth = Get<InteractiveCloth>(object);
    cloth.SetPressure(1);
    EXPECT_TRUE(cloth.GetKitCloth()->getFlags() & PhysicsKit::kClothPressure);
    // The kit reported one vertex more than was built: torn.
    cloth.SetReportedVertexCount(cloth.GetVertexCount() + 1);
    cloth.FixedUpdate();
    EXPECT_TRUE(cloth.IsTorn());
    EXPECT_FALSE(cloth.GetKitCloth()->getFlags() & PhysicsKit::kClothPressure);
    // A new pressure value must not bring the flag back once the cloth is torn.
    cloth.SetPressure(2);
    EXPECT_FALSE(cloth.GetKitCloth()->getFlags() & PhysicsKit::kClothPressure);
}

// The boxes sit on the corners at vertices 0 and 3. Neighbouring vertices are 1/3 apart and a box
// reaches 0.05 from its centre, so each could hold one vertex; with the right one inactive, the
// kit reports 1 instead of 2.
TEST_F(ClothTest, AttachmentsToCollidersOfInactiveObjectsAreSkipped)
{
    Kelto::GameObject& left = NewObject("left", Vector3f(-0.5f, 0, -0.5f), {"BoxCollider"});
    Get<BoxCollider>(left).SetSize(Vector3f(0.1f, 0.1f, 0.1f));
    Kelto::GameObject& right = NewObject("right", Vector3f(0.5f, 0, -0.5f), {"BoxCollider"});
    Get<BoxCollider>(right).SetSize(Vector3f(0.1f, 0.1f, 0.1f));
    // Switched off before the cloth is built, because attachments are counted right after the
    // build.
    right.SetActive(false);
    Kelto::GameObject& object = NewClothObject("cloth", Grid(4), [&](InteractiveCloth& cloth) {
        cloth.GetAttachedColliders() = {ClothAttachment{PPtr<Collider>(&Get<BoxCollider>(left)), false, false},
                                        ClothAttachment{PPtr<Collider>(&Get<BoxCollider>(right)), true, true}};
    });
    InteractiveCloth& cloth = Get<InteractiveCloth>(object);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(cloth.GetKitCloth()->getNbAttachedVertices(), 1u);
}

TEST_F(ClothTest, AttachmentResponseAboveOneIsReportedOnceAndClamped)
{
    Kelto::GameObject& object = NewClothObject("cloth", Grid(3));
    InteractiveCloth& cloth = Get<InteractiveCloth>(object);
    // Written past the setter on a cloth that is already built, so the awake below is a later one
    // and does validate.
    ClothTestAccess::AttachmentResponse(cloth) = 1.5f;
    ConsoleCapture console;
    cloth.AwakeAfterLoad(kAwakePlain);
    EXPECT_EQ(console.WriteCount(), 1u) << console.Text();
    EXPECT_TRUE(console.Contains("value must be smaller than or equal to 1"));
    EXPECT_EQ(cloth.GetAttachmentResponse(), 1.0f);
    EXPECT_EQ(cloth.GetKitCloth()->getAttachmentResponseCoefficient(), 1.0f);
}

TEST_F(ClothTest, ClothPinnedAtTwoCornersSettles)
{
    // Two small boxes hold the corners of the far edge.
    for (float x : {-0.5f, 0.5f})
    {
        // The boxes lie at the cloth's height on vertices 0 and 9. They reach 0.025 from their
        // centres while vertices are 1/9 apart, so each pins exactly one vertex.
        Kelto::GameObject& pin = NewObject("pin", Vector3f(x, 2, -0.5f), {"BoxCollider"});
        Get<BoxCollider>(pin).SetSize(Vector3f(0.05f, 0.05f, 0.05f));
    }
    Kelto::GameObject& object = NewClothObject("cloth", Grid(10), [](InteractiveCloth& cloth) {
        ClothTestAccess::Thickness(cloth) = 0.02f;
        ClothTestAccess::Damping(cloth) = 0.5f;
    }, Vector3f(0, 2, 0));
    InteractiveCloth& cloth = Get<InteractiveCloth>(object);
    std::vector<Object*> pins;
    Object::FindObjectsOfType(ClassID::BoxCollider, &pins, false);
    for (Object* pin : pins)
        cloth.GetAttachedColliders().push_back(ClothAttachment{PPtr<Collider>(static_cast<Collider*>(pin)), false, false});
    // NewClothObject had already built the cloth before the attachments were added, so it is
    // created again to take them in.
    cloth.Create();
    ASSERT_EQ(cloth.GetKitCloth()->getNbAttachedVertices(), 2u);
    // Long enough for the swinging to die down until the kit puts the cloth to sleep; the shape is
    // then steady and can be measured.
    RunFixedSteps(cloth, 800);
    EXPECT_TRUE(cloth.GetKitCloth()->isSleeping());
    const Vector3f corner = cloth.GetPositions()[0];
    EXPECT_NEAR(corner.y, 2.0f, 1e-4f);
    float lowest = 10;
    // The cloth is 1 long and hangs from y 2, so its lower edge should come to about 1. The range
    // 0.7 to 1.2 leaves room for stretch and sag.
    for (uint32_t i = 0; i < cloth.GetVertexCount(); ++i)
        lowest = std::min(lowest, cloth.GetPositions()[i].y);
    EXPECT_LT(lowest, 1.2f);
    EXPECT_GT(lowest, 0.7f);
}

TEST_F(ClothTest, AHeavyAttachedBodyTearsTheClothAndEveryParentIsValid)
{
    Kelto::GameObject& holder = NewObject("holder", Vector3f(0, 3, -0.5f), {"BoxCollider"});
    // The holder is 1.2 wide, more than the cloth, so it grips the whole far edge, while the
    // weight grips just the middle of the near edge and pulls it down.
    Get<BoxCollider>(holder).SetSize(Vector3f(1.2f, 0.05f, 0.05f));
    // Centre z 0.55 less half the depth, 0.05, puts the weight's face at z 0.5, where the cloth's
    // near row lies.
    Kelto::GameObject& weight = NewObject("weight", Vector3f(0, 3, 0.55f), {"Rigidbody", "BoxCollider"});
    Get<BoxCollider>(weight).SetSize(Vector3f(0.4f, 0.1f, 0.1f));
    Get<Rigidbody>(weight).SetMass(100);
    Kelto::GameObject& object = NewClothObject("cloth", Grid(10), [&](InteractiveCloth& cloth) {
        ClothTestAccess::Thickness(cloth) = 0.02f;
        ClothTestAccess::TearFactor(cloth) = 1;
        cloth.GetAttachedColliders() = {ClothAttachment{PPtr<Collider>(&Get<BoxCollider>(holder)), false, false},
                                        ClothAttachment{PPtr<Collider>(&Get<BoxCollider>(weight)), false, false}};
    }, Vector3f(0, 3, 0));
    InteractiveCloth& cloth = Get<InteractiveCloth>(object);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    RunFixedSteps(cloth, 150);
    // RunFixedSteps ends with a physics step, which can tear the cloth after its last own update;
    // this takes in the vertices from that step.
    cloth.AbsorbNewVertices();
    EXPECT_GT(cloth.GetVertexCount(), 100u);
    EXPECT_TRUE(cloth.IsTorn());
    const std::vector<uint16_t>& parents = cloth.GetParentIndices();
    // Guards the loop below, which reads one parent for each vertex beyond the original 100.
    ASSERT_GE(parents.size(), cloth.GetVertexCount());
    // A parent has a lower index than its child, so a pass in index order meets the parent first.
    for (uint32_t i = 100; i < cloth.GetVertexCount(); ++i)
        EXPECT_LT(parents[i], i);
    // Tearing rewrites triangles to use new vertices, so the indices are checked against the grown
    // count.
    for (uint32_t i = 0; i < cloth.GetTriangleIndexCount(); ++i)
        ASSERT_LT(cloth.GetIndices()[i], cloth.GetVertexCount());
}

TEST_F(ClothTest, AClothDroppedOnABoxRestsOnIt)
{
    // Centre y -0.5 and height 1 put the box top at y 0.
    Kelto::GameObject& box = NewObject("box", Vector3f(0, -0.5f, 0), {"BoxCollider"});
    Get<BoxCollider>(box).SetSize(Vector3f(0.6f, 1, 0.6f));
    ClothMeshData meshData = Grid(10);
    // The grid grows to 2 × 2. The box is 0.6 wide, so about 0.7 of cloth hangs over each side,
    // enough for the lowest vertex to pass -0.3.
    for (Vector3f& p : meshData.positions)
        p = p * 2;
    Kelto::GameObject& object = NewClothObject("cloth", meshData, [](InteractiveCloth& cloth) {
        ClothTestAccess::Thickness(cloth) = 0.05f;
    }, Vector3f(0, 1, 0));
    InteractiveCloth& cloth = Get<InteractiveCloth>(object);
    // Vertex 44 is row 4, column 4. It starts at x and z of about -0.11, well inside the box top,
    // which reaches 0.3 each way.
    RunFixedSteps(cloth, 300);
    // Vertex 44 lies near the centre: on the box top, the thickness above it.
    EXPECT_NEAR(cloth.GetPositions()[44].y, 0.05f, 0.03f);
    float lowest = 10;
    for (uint32_t i = 0; i < cloth.GetVertexCount(); ++i)
        lowest = std::min(lowest, cloth.GetPositions()[i].y);
    EXPECT_LT(lowest, -0.3f);
}
} // namespace
