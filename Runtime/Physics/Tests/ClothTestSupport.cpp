/*
 * Builds the meshes and cloth objects the cloth tests work on, and steps them. Grid fills a plain
 * description, NewMesh turns it into a registered Mesh, and NewClothObject hands that mesh to a
 * cloth and awakes it. RunFixedSteps then moves the cloth and the scene forward together.
 */
#include "Runtime/Physics/Tests/ClothTestSupport.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include "Runtime/Objects/ClassIDs.h"

ClothMeshData Grid(int n)
{
    ClothMeshData meshData;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
        {
            // n must be at least 2, as n - 1 is the divisor; n = 4 gives u = 0, 1/3, 2/3, 1.
            const float u = float(x) / float(n - 1), v = float(z) / float(n - 1);
            meshData.positions.push_back(Vector3f(u - 0.5f, 0, v - 0.5f));
            meshData.normals.push_back(Vector3f(0, 1, 0));
            meshData.uvs.push_back(Vector2f(u, v));
        }
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x)
        {
            // For n = 4 the first cell has a 0, b 1, c 4, d 5, giving triangles 0 4 1 and 1 4 5,
            // both wound to face +Y. The indices fit 16 bits up to n = 256.
            const uint16_t a = uint16_t(z * n + x), b = uint16_t(a + 1), c = uint16_t(a + n), d = uint16_t(c + 1);
            meshData.triangles.insert(meshData.triangles.end(), {a, c, b, b, c, d});
        }
    return meshData;
}

Mesh* NewMesh(const ClothMeshData& meshData)
{
    auto* mesh = static_cast<Mesh*>(Object::Produce(ClassID::Mesh, 0, kMemBaseObject, kRegisterNow));
    mesh->ResetToDefaults();
    mesh->SetVertices(meshData.positions.data(), uint32_t(meshData.positions.size()));
    if (!meshData.normals.empty())
        mesh->SetNormals(meshData.normals.data(), uint32_t(meshData.normals.size()));
    if (!meshData.uvs.empty())
        mesh->SetUv(0, meshData.uvs.data(), uint32_t(meshData.uvs.size()));
    // EXPECT rather than ASSERT, which needs a function returning void.
    EXPECT_TRUE(mesh->SetIndices(meshData.triangles.data(), uint32_t(meshData.triangles.size()), 0, kPrimitiveTriangles,
                                 kSetIndices16Bit));
    return mesh;
}

Kelto::GameObject& ClothTest::NewClothObject(const char* name, const ClothMeshData& meshData,
                                             const std::function<void(Kelto::InteractiveCloth&)>& configure,
                                             const Vector3f& position)
{
    Kelto::GameObject& object = NewObject(name, position, {"InteractiveCloth"});
    auto& cloth = Get<Kelto::InteractiveCloth>(object);
    // Calling an empty std::function would throw, so the default argument is skipped.
    if (configure)
        configure(cloth);
    cloth.SetMesh(PPtr<Mesh>(NewMesh(meshData)));
    cloth.AwakeAfterLoad(kAwakePlain);
    return object;
}

void ClothTest::RunFixedSteps(Kelto::Cloth& cloth, int count)
{
    for (int i = 0; i < count; ++i)
    {
        cloth.FixedUpdate();
        FixedStep();
    }
}
