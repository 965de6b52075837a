#pragma once
// SkinnedCloth (class 163): the mesh of the skinned mesh renderer on the same
// game object turned into cloth that follows the skinned animation. Each
// frame the renderer hands over its freshly skinned vertices (through the
// physics module); they become the constraint positions and normals, each
// vertex may stray from its skinned position by its maximum distance (times
// the blend weight, which fades in over blend time when the component is
// enabled), and after the cloth scene's job stepped the cloth the result is
// written back into the renderer's vertex buffers. The cloth does not
// collide with the scene; the root's motion reaches it as acceleration.
//
// Stored after the cloth base: "m_WorldVelocityScale", "m_WorldAccelerationScale",
// "m_Coefficients" (16 bytes per simulated vertex).
//
// Without a SkinnedMeshRenderer the component logs one error and does
// nothing.
//
// Thread: main thread, except WriteBackSimulatedVertices (a cloth job).

#include "Runtime/Physics/Cloth.h"

#include "Runtime/Core/Math/Matrix3x3f.h"

#include <vector>

class SkinnedMeshRenderer;
class Transform;

struct ClothConstrainCoefficients
{
    float maxDistance = 0.05f;
    float maxDistanceBias = 0;
    float collisionSphereRadius = 0.5f;
    float collisionSphereDistance = 0;

    static constexpr const char* kTypeName = "ClothConstrainCoefficients";
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxDistance, "maxDistance");
        transfer.Transfer(maxDistanceBias, "maxDistanceBias");
        transfer.Transfer(collisionSphereRadius, "collisionSphereRadius");
        transfer.Transfer(collisionSphereDistance, "collisionSphereDistance");
    }
};

namespace Kelto
{
class SkinnedCloth : public Cloth
{
    KELTO_DECLARE_OBJECT(SkinnedCloth, Cloth)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    SkinnedCloth(MemLabel label, ObjectCreationMode mode);
    ~SkinnedCloth() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void ResetToDefaults() override;
    // Acceleration from the root's motion and the random acceleration; the
    // blend weight moves towards its target.
    void LateUpdate() override;
    // Enabling fades the maximum distances in over 0.1 s and links the
    // renderer; disabling unlinks it.
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Create() override;
    void Cleanup() override;

    // The renderer's skinned vertices (normals and tangents may be null),
    // read with stride; a changed mesh rebuilds the cloth first.
    void SetSkinnedVertices(const void* positions, const void* normals, const void* tangents, int32_t stride);
    // The simulated vertices into the buffers of the last hand-over.
    void WriteBackSimulatedVertices();
    // Sizes the coefficients to the simulated vertices; hands the kit the
    // maximum distances times the blend weight.
    void ApplyCoefficients();

    std::vector<ClothConstrainCoefficients>& GetCoefficients() { return m_Coefficients; }
    float GetWorldVelocityScale() const { return m_WorldVelocityScale; }
    void SetWorldVelocityScale(float value) { m_WorldVelocityScale = value; }
    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
    void SetWorldAccelerationScale(float value) { m_WorldAccelerationScale = value; }
    float GetBlendWeight() const { return m_BlendWeight; }
    float GetTargetWeight() const { return m_TargetWeight; }
    // The acceleration LateUpdate gave the kit last.
    const Vector3f& GetLastAcceleration() const { return m_LastAcceleration; }

private:
    // The renderer, or null after one error naming this component.
    SkinnedMeshRenderer* GetRenderer();
    Transform* GetRoot();
    void LinkRenderer(SkinnedMeshRenderer& renderer);
    // Clears the link of the renderer linked last, when it still lives.
    void UnlinkRenderer();

    float m_BlendWeight = 0;
    float m_TargetWeight = 1;
    float m_BlendTime = 0.1f;
    bool m_SetPositions = true;
    uint8_t* m_OutputPositions = nullptr;
    uint8_t* m_OutputNormals = nullptr;
    uint8_t* m_OutputTangents = nullptr;
    Matrix3x3f m_RootRotation;
    int32_t m_OutputStride = 0;
    Vector3f m_LastRootPosition{0, 0, 0};
    Vector3f m_LastVelocity{0, 0, 0};
    float m_WorldVelocityScale = 0.5f;
    float m_WorldAccelerationScale = 1.0f;
    std::vector<ClothConstrainCoefficients> m_Coefficients;
    Vector3f m_LastAcceleration{0, 0, 0};
    bool m_ReportedMissingRenderer = false;
    int32_t m_LinkedRendererID = 0;
};
} // namespace Kelto
