// Collision data from meshes, cooked into kit meshes through the physics
// module: extraction, welding, transforms, hulls, the loading thread.
#include "Runtime/Physics/CollisionMeshCooking.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/PhysicsModule.h"

#include "Runtime/Meshes/Tests/MeshTestFixture.h"

#include "Runtime/Objects/IPhysics.h"
#include "Runtime/Objects/MeshCollisionShapes.h"
#include "Runtime/Objects/ModuleInterfaces.h"

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include "Platform/PhysicsKit/Cooking.h"
#include "Platform/PhysicsKit/PhysicsSdk.h"

#include <thread>

namespace
{
// Cooks small hand-made meshes into kit meshes and checks the triangles, vertices and hulls that
// come back. SetUp gives the physics module a new kit SDK before each test, and TearDown takes
// both down in reverse order. A test builds a Mesh with NewMesh and passes it to Physics(), or to
// the extraction or shape code directly. Some tests also read the SDK's count of triangle meshes,
// which shows when a kit mesh is made and when it is gone.
class CollisionMeshCooking : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        m_Sdk = PhysicsKit::createSdk(&GetPhysicsErrorStream());
        SetPhysicsSDK(m_Sdk);
        CreatePhysicsModule();
    }
    void TearDown() override
    {
        ReleasePhysicsModule();
        SetPhysicsSDK(nullptr);
        // Released through the fixture's own pointer, because the global one is already null here,
        // and one test clears it even earlier.
        m_Sdk->release();
        MeshTest::TearDown();
    }

    Mesh* NewMesh(const std::vector<Vector3f>& positions, const std::vector<uint16_t>& indices, int topology)
    {
        Mesh* mesh = MeshTest::NewMesh();
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning Mesh* cannot do.
        EXPECT_TRUE(mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, topology, kSetIndices16Bit));
        return mesh;
    }

    IPhysics& Physics() { return *GetPhysicsModule(); }

    PhysicsKit::Sdk* m_Sdk = nullptr;
};

TEST_F(CollisionMeshCooking, ALoneTriangleIsCookedAsTwo)
{
    Mesh* mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, kPrimitiveTriangles);
    // The bool picks the kind of kit mesh, false for triangles and true for convex, so the cast
    // has to agree with it.
    auto* kitMesh = static_cast<PhysicsKit::TriangleMesh*>(Physics().CreateKitMesh(*mesh, false, Matrix4x4f::Identity(), 0));
    ASSERT_NE(kitMesh, nullptr);
    ASSERT_EQ(kitMesh->getNbTriangles(), 2u);
    EXPECT_EQ(std::vector<uint32_t>(kitMesh->getTriangles(), kitMesh->getTriangles() + 6),
              (std::vector<uint32_t>{0, 1, 2, 0, 1, 2}));
    Physics().ReleaseTriangleMesh(kitMesh);
    EXPECT_EQ(m_Sdk->getNbTriangleMeshes(), 0u);
}

TEST_F(CollisionMeshCooking, StripsBecomeTrianglesAndEqualPositionsWeld)
{
    Mesh* strip = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}}, {0, 1, 2, 2, 3, 4},
                          kPrimitiveTriangleStrip);
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> triangles, remap;
    ASSERT_TRUE(ExtractCollisionData(*strip, vertices, triangles, remap));
    // Every three neighbouring strip indices form a triangle. Of (0,1,2), (1,2,2), (2,2,3) and
    // (2,3,4), the middle two repeat an index and are dropped. The last sits at an odd position,
    // so its first two corners are exchanged to keep the winding: 3,2,4.
    EXPECT_EQ(triangles, (std::vector<uint16_t>{0, 1, 2, 3, 2, 4}));

    // Six corners of two triangles, two of them shared by position.
    Mesh* quad = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3, 4, 5},
                         kPrimitiveTriangles);
    ASSERT_TRUE(ExtractCollisionData(*quad, vertices, triangles, remap));
    EXPECT_EQ(vertices.size(), 4u);
    EXPECT_EQ(triangles, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
    // One entry per source vertex, giving its welded index: vertex 3 equals vertex 1, vertex 5
    // equals vertex 2, and vertex 4 becomes the new index 3. It matches the triangle list only
    // because the source indices run 0 to 5 in order.
    EXPECT_EQ(remap, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
}

TEST_F(CollisionMeshCooking, NonAccessibleAndNonTriangleMeshesSaySoAndCookNothing)
{
    ConsoleCapture console;
    Mesh* hidden = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, kPrimitiveTriangles);
    hidden->SetIsReadable(false);
    EXPECT_EQ(Physics().CreateKitMesh(*hidden, false, Matrix4x4f::Identity(), 0), nullptr);
    EXPECT_EQ(console.Count("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible"), 1);

    Mesh* lines = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 3}, kPrimitiveLines);
    MemoryStream stream;
    EXPECT_FALSE(Physics().CookMesh(*lines, true, Matrix4x4f::Identity(), 0, stream));
    EXPECT_EQ(console.Count("Failed to extract collision data: non-triangle mesh."), 1);
    EXPECT_EQ(stream.GetLength(), 0u);

    Mesh* empty = MeshTest::NewMesh();
    console.Clear();
    EXPECT_EQ(Physics().CreateKitMesh(*empty, true, Matrix4x4f::Identity(), 0), nullptr);
    // A mesh without vertices yields null silently, unlike the two refusals above; the console was
    // cleared so that their messages don't count here.
    EXPECT_EQ(console.WriteCount(), 0u);
}

TEST_F(CollisionMeshCooking, TransformsMoveTheVerticesAndMirrorsTurnTheWinding)
{
    Mesh* mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3}, kPrimitiveTriangles);
    Matrix4x4f mirror = Matrix4x4f::Identity();
    mirror.m_Data[0] = -2; // x scaled by -2
    auto* moved = static_cast<PhysicsKit::TriangleMesh*>(Physics().CreateKitMesh(*mesh, false, mirror, 4));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->getVertices()[1].x, -2.0f);
    // A negative scale on one axis turns triangles inside out, so the last two corners of each are
    // exchanged: 0,1,2 becomes 0,2,1 and 2,1,3 becomes 2,3,1.
    EXPECT_EQ(std::vector<uint32_t>(moved->getTriangles(), moved->getTriangles() + 6),
              (std::vector<uint32_t>{0, 2, 1, 2, 3, 1}));
    // Flags 0: the transform is not applied.
    auto* unmoved = static_cast<PhysicsKit::TriangleMesh*>(Physics().CreateKitMesh(*mesh, false, mirror, 0));
    ASSERT_NE(unmoved, nullptr);
    EXPECT_EQ(unmoved->getVertices()[1].x, 1.0f);
}

TEST_F(CollisionMeshCooking, ConvexMeshesAreTheHullOfTheVertices)
{
    std::vector<Vector3f> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(Vector3f(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)));
    corners.push_back(Vector3f(0.5f, 0.5f, 0.5f)); // inside: not on the hull
    // These three triangles don't enclose a cube, so a volume of 1 can only come from the hull of
    // the points.
    Mesh* cube = NewMesh(corners, {0, 1, 2, 3, 4, 5, 6, 7, 8}, kPrimitiveTriangles);
    auto* hull = static_cast<PhysicsKit::ConvexMesh*>(Physics().CreateKitMesh(*cube, true, Matrix4x4f::Identity(), 0));
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->getNbVertices(), 8u);
    EXPECT_NEAR(hull->getVolume(), 1.0f, 1e-5f);
    Physics().ReleaseConvexMesh(hull);
}

TEST_F(CollisionMeshCooking, AMeshCookedOnTheLoadingThreadIsFinishedOnTheMainOne)
{
    Mesh* mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3}, kPrimitiveTriangles);
    MeshCollisionShapes& shapes = mesh->GetCollisionShapes();
    std::thread loader([&] { shapes.CreateFromLoadedData(*mesh, MeshCollisionShapes::kCookTriangleMesh); });
    loader.join();
    EXPECT_EQ(m_Sdk->getNbTriangleMeshes(), 0u); // cooked, not made yet
    // The loader thread leaves only cooked data behind; the kit mesh itself is made in this call,
    // on the main thread, and the count goes from 0 to 1.
    shapes.AwakeAfterLoad(kAwakeThreadedLoad);
    auto* kitMesh = static_cast<PhysicsKit::TriangleMesh*>(shapes.GetShape(MeshCollisionShapes::kTriangleMesh));
    ASSERT_NE(kitMesh, nullptr);
    EXPECT_EQ(kitMesh->getNbTriangles(), 2u);
    EXPECT_EQ(m_Sdk->getNbTriangleMeshes(), 1u);
    shapes.Release();
    EXPECT_EQ(m_Sdk->getNbTriangleMeshes(), 0u);
}

TEST_F(CollisionMeshCooking, WithoutTheKitThereAreNoKitMeshesAndUnbuiltSlotsSaySo)
{
    Mesh* mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, kPrimitiveTriangles);
    MemoryStream* stream = Physics().CookMeshToStream(*mesh, false);
    ASSERT_NE(stream, nullptr);
    // Cooked while the SDK is still set, so the null result below comes from the missing SDK and
    // not from an empty stream.
    EXPECT_GT(stream->GetLength(), 0u);
    SetPhysicsSDK(nullptr);
    EXPECT_EQ(Physics().CreateMeshFromStream(false, *stream), nullptr);
    Physics().DeleteStream(stream);
    Physics().DeleteStream(nullptr);

    ConsoleCapture console;
    Physics().ReleaseHeightField(nullptr);
    EXPECT_EQ(console.Count("PhysicsModule::ReleaseHeightField is not built yet"), 1);
    // Without a physics manager the gravity is the default one.
    EXPECT_EQ(Physics().GetGravity(), Vector3f(0, -9.81f, 0));
}
} // namespace
