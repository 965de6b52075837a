#pragma once
// The SDK's implementation and the kit's error helper. Kit-internal.

#include "Platform/PhysicsKit/PhysicsSdk.h"

#include <memory>
#include <vector>

namespace PhysicsKit
{
class SceneImpl;
class TriangleMeshImpl;
class ConvexMeshImpl;

void ReportError(ErrorOutput* output, ErrorCode code, const char* message, const char* file, int line);
#define KELTO_KIT_ERROR(output, code, message) ::PhysicsKit::ReportError(output, code, message, __FILE__, __LINE__)

// The wake counter a body gets when it moves faster than the sleep speeds;
// Bullet's process-wide deactivation time is set to it.
constexpr float kDefaultWakeUpCounter = 0.4f;

class SdkImpl final : public Sdk
{
public:
    explicit SdkImpl(ErrorOutput* output);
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
    ErrorOutput* getErrorOutput() const override { return m_Output; }

    // A released mesh whose last shape went: free it now.
    void FreeTriangleMesh(TriangleMeshImpl& mesh);
    void FreeConvexMesh(ConvexMeshImpl& mesh);

private:
    ErrorOutput* m_Output;
    float m_Parameters[8] = {};  // by ParameterSlot (PhysicsSdk.cpp)
    std::vector<std::unique_ptr<SceneImpl>> m_Scenes;
    std::vector<std::unique_ptr<TriangleMeshImpl>> m_TriangleMeshes;
    std::vector<std::unique_ptr<ConvexMeshImpl>> m_ConvexMeshes;
};
} // namespace PhysicsKit
