/*
 * Holds the object behind the Sdk interface: it creates scenes, meshes and CCD skeletons, keeps
 * them in vectors of unique_ptr and hands out plain pointers whose lifetime ends through the
 * matching release call. Its parameters form one table shared by its scenes, which read their
 * slop, bounce threshold and spin limit from it. Failures in the kit are reported through a macro
 * to the ErrorOutput the SDK was built with, and scenes fetch that output from here.
 */
#pragma once
// The SDK's implementation and the kit's error helper. Kit-internal.

#include "Platform/PhysicsKit/PhysicsSdk.h"
#include "Platform/PhysicsKit/Shape.h"

#include <memory>
#include <vector>

namespace PhysicsKit
{
class SceneImpl;
class TriangleMeshImpl;
class ConvexMeshImpl;
class ClothMeshImpl;

void ReportError(ErrorOutput* output, ErrorCode code, const char* message, const char* file, int line);
// Has to be a macro so that __FILE__ and __LINE__ name the place of the error; the leading :: lets
// it expand inside other namespaces.
#define KELTO_KIT_ERROR(output, code, message) ::PhysicsKit::ReportError(output, code, message, __FILE__, __LINE__)

// The wake counter a body gets when it moves faster than the sleep speeds;
// Bullet's process-wide deactivation time is set to it.
constexpr float kDefaultWakeUpCounter = 0.4f;

// A CCD skeleton: a copy of the caller's hull.
class CCDSkeletonImpl final : public CCDSkeleton
{
public:
    CCDSkeletonImpl(std::vector<Vec3> vertices, std::vector<uint32_t> indices, float innerRadius)
        : m_Vertices(std::move(vertices)), m_Indices(std::move(indices)), m_InnerRadius(innerRadius)
    {
    }
    ~CCDSkeletonImpl() override = default;
    uint32_t getNbVertices() const override { return uint32_t(m_Vertices.size()); }
    // Three indices make a triangle and the division drops a remainder, so 7 indices count as 2
    // triangles.
    uint32_t getNbTriangles() const override { return uint32_t(m_Indices.size() / 3); }
    // The index must be below getNbVertices(); the vector's operator[] does not check it.
    Vec3 getVertex(uint32_t index) const override { return m_Vertices[index]; }
    float getInnerRadius() const override { return m_InnerRadius; }

private:
    std::vector<Vec3> m_Vertices;
    std::vector<uint32_t> m_Indices;
    float m_InnerRadius;
};

class SdkImpl final : public Sdk
{
public:
    explicit SdkImpl(ErrorOutput* output);
    // Must be defined where the Impl classes are complete: the unique_ptr vectors cannot delete
    // types that are only declared here.
    ~SdkImpl() override;

    void release() override;
    bool setParameter(Parameter parameter, float value) override;
    float getParameter(Parameter parameter) const override;
    Scene* createScene(const SceneDesc& desc) override;
    void releaseScene(Scene& scene) override;
    uint32_t getNbScenes() const override { return uint32_t(m_Scenes.size()); }
    TriangleMesh* createTriangleMesh(Stream& stream) override;
    void releaseTriangleMesh(TriangleMesh& mesh) override;
    ConvexMesh* createConvexMesh(Stream& stream) override;
    void releaseConvexMesh(ConvexMesh& mesh) override;
    uint32_t getNbTriangleMeshes() const override { return uint32_t(m_TriangleMeshes.size()); }
    uint32_t getNbConvexMeshes() const override { return uint32_t(m_ConvexMeshes.size()); }
    CCDSkeleton* createCCDSkeleton(const SimpleTriangleMesh& mesh) override;
    void releaseCCDSkeleton(CCDSkeleton& skeleton) override;
    uint32_t getNbCCDSkeletons() const override { return uint32_t(m_Skeletons.size()); }
    ClothMesh* createClothMesh(Stream& stream) override;
    void releaseClothMesh(ClothMesh& mesh) override;
    uint32_t getNbClothMeshes() const override { return uint32_t(m_ClothMeshes.size()); }
    ErrorOutput* getErrorOutput() const override { return m_Output; }

    // A released mesh whose last shape went: free it now.
    void FreeTriangleMesh(TriangleMeshImpl& mesh);
    void FreeConvexMesh(ConvexMeshImpl& mesh);
    void FreeClothMesh(ClothMeshImpl& mesh);

private:
    ErrorOutput* m_Output;
    float m_Parameters[8] = {};  // by ParameterSlot (PhysicsSdk.cpp)
    std::vector<std::unique_ptr<SceneImpl>> m_Scenes;
    std::vector<std::unique_ptr<TriangleMeshImpl>> m_TriangleMeshes;
    std::vector<std::unique_ptr<ConvexMeshImpl>> m_ConvexMeshes;
    std::vector<std::unique_ptr<class CCDSkeletonImpl>> m_Skeletons;
    std::vector<std::unique_ptr<ClothMeshImpl>> m_ClothMeshes;
};
} // namespace PhysicsKit
