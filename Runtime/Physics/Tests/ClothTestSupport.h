#pragma once
// What the cloth tests share: meshes from a plain description, a grid, game
// objects with a cloth built from a mesh, fixed steps that run the cloth's
// own step, and access to stored values the way a load writes them.

#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/SkinnedCloth.h"

#include "Runtime/Core/Math/Vector2f.h"

#include <functional>
#include <vector>

class Mesh;

struct ClothMeshData
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;  // empty: none
    std::vector<Vector2f> uvs;      // empty: none
    std::vector<uint16_t> triangles;
};

// n × n vertices over a unit square in the XZ plane around the origin,
// normals up, texture coordinates over the square; vertex z·n + x.
ClothMeshData Grid(int n);
Mesh* NewMesh(const ClothMeshData& meshData);

// Sets what a load would store, without the setters' checks.
struct ClothTestAccess
{
    static float& Thickness(Kelto::Cloth& cloth) { return cloth.m_Thickness; }
    static float& Bending(Kelto::Cloth& cloth) { return cloth.m_BendingStiffness; }
    static float& Damping(Kelto::Cloth& cloth) { return cloth.m_Damping; }
    static void StoreEnabled(Kelto::Cloth& cloth, bool enabled) { cloth.m_Enabled = enabled ? 1 : 0; }
    static float& TearFactor(Kelto::InteractiveCloth& cloth) { return cloth.m_TearFactor; }
    static float& AttachmentResponse(Kelto::InteractiveCloth& cloth) { return cloth.m_AttachmentResponse; }
};

class ClothTest : public PhysicsTest
{
protected:
    // A game object at position with an interactive cloth built from the
    // mesh of meshData; configure runs before the cloth is built.
    Kelto::GameObject& NewClothObject(const char* name, const ClothMeshData& meshData,
                                      const std::function<void(Kelto::InteractiveCloth&)>& configure = {},
                                      const Vector3f& position = Vector3f(0, 0, 0));
    // Fixed steps: the cloth's own step, then the physics step.
    void RunFixedSteps(Kelto::Cloth& cloth, int count);
};
