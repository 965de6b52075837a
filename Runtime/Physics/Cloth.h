#pragma once
// Cloth (class 183, abstract): the behaviour under the interactive cloth (a
// free cloth in the main scene that collides, tears and attaches to
// colliders) and the skinned cloth (a cloth held to a skinned mesh, stepped
// in a cloth scene on a worker). It owns the shared parameters, builds the
// cloth's vertex, normal and triangle data from a mesh (welding equal
// positions, keeping separate render arrays when the welded vertices carry
// different texture coordinates or colours), cooks the kit's cloth mesh,
// fills the common part of the kit's descriptor, draws the per-step random
// acceleration, pauses the kit cloth (asleep) while it has reasons to, and
// takes in vertices the kit made by tearing.
//
// Stored after the Behaviour part: "m_BendingStiffness" (0..1),
// "m_StretchingStiffness" (above 0, at most 1), "m_Damping" (0..1),
// "m_Thickness" (above 0), "m_UseGravity", "m_SelfCollision" (then aligned),
// "m_ExternalAcceleration", "m_RandomAcceleration".
//
// The kit writes the receive buffers and the reported counts during its
// step (a worker for skinned cloth); the main thread reads them only after
// the step or the cloth jobs were waited for.
//
// Thread: main thread only, except as stated by the skinned cloth.

#include "Runtime/Objects/BaseBehaviourManager.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Math/Vector4f.h"

#include <cstdint>
#include <vector>

class Mesh;
namespace PhysicsKit
{
class Cloth;
class ClothMesh;
class Scene;
struct ClothDesc;
struct MeshData;
}

struct ClothTestAccess;

// The cloth random generator shared by every cloth: xorshift-128 seeded with
// 1 at start-up and after every level load. Main thread only.
void ReseedClothRandom();
// u in [0, 1): the low 23 bits of the next word × 2^-23.
float DrawClothRandom();

namespace Kelto
{
class Cloth : public Behaviour
{
    KELTO_DECLARE_OBJECT(Cloth, Behaviour)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    Cloth(MemLabel label, ObjectCreationMode mode);
    ~Cloth() override;

    // Registers the random generator's reseed after level loads.
    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // A live kit cloth gets the stored parameters again (repairing and
    // reporting values out of range); an inactive game object loses its
    // kit cloth, an active one gets one; a disabled component is paused.
    void AwakeAfterLoad(AwakeMode mode) override;
    void ResetToDefaults() override;
    void Deactivate(int32_t deactivateMode) override;

    // Draws three random values and hands the kit the external plus the
    // random acceleration; wakes the kit cloth after a parameter change.
    void FixedUpdate() override;
    // Enabling takes back one reason to pause, disabling adds one.
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Takes in the vertices and triangles the kit added since the last call.
    virtual void AbsorbNewVertices();
    virtual void Pause();
    virtual void Resume();
    // Builds the kit cloth (kinds differ).
    virtual void Create() = 0;
    // Releases the kit cloth and its mesh; the counts become 0.
    virtual void Cleanup();

    // --- Parameters: each validates (errors "value must be greater than
    // 0", "... greater than or equal to 0", "... smaller than or equal to
    // 1"), repairs, stores, raises the wake-up flag on a change and updates
    // a live kit cloth.
    void SetThickness(float value);
    void SetBendingStiffness(float value);
    void SetStretchingStiffness(float value);
    void SetDamping(float value);
    void SetUseGravity(bool value);
    void SetSelfCollision(bool value);
    float GetThickness() const { return m_Thickness; }
    float GetBendingStiffness() const { return m_BendingStiffness; }
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    float GetDamping() const { return m_Damping; }
    bool GetUseGravity() const { return m_UseGravity; }
    bool GetSelfCollision() const { return m_SelfCollision; }
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    void SetExternalAcceleration(const Vector3f& value) { m_ExternalAcceleration = value; }
    const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }
    void SetRandomAcceleration(const Vector3f& value) { m_RandomAcceleration = value; }

    // Changes the reasons to pause by add (+1 or -1), then pauses or resumes.
    void ChangePauseCount(int32_t add);

    // --- Building (used by the kinds).
    // growth 1 or 2: room for the vertices tearing may add. False when the
    // mesh yields no data (its own messages).
    bool BuildClothData(bool toWorld, bool keepSimulationLayout, int32_t growth);
    // Null (with "Failed cooking cloth") when cooking fails.
    PhysicsKit::ClothMesh* CookClothMesh(bool tearable);
    void FillReceiveBuffers(PhysicsKit::MeshData& data);
    // False when the cloth mesh could not be cooked.
    bool SetupClothDescriptor(PhysicsKit::ClothDesc& desc, bool tearable);

    // --- What the renderer and the kinds read.
    PhysicsKit::Cloth* GetKitCloth() const { return m_KitCloth; }
    PhysicsKit::Scene* GetKitScene() const { return m_KitScene; }
    PPtr<Mesh> GetMesh() const { return m_Mesh; }
    int32_t GetPauseCount() const { return m_PauseCount; }
    bool GetWakeUpFlag() const { return m_WakeUp; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetReportedVertexCount() const { return m_ReportedVertexCount; }
    void SetReportedVertexCount(uint32_t count) { m_ReportedVertexCount = count; }
    uint32_t GetRenderVertexCount() const { return m_RenderVertexCount; }
    uint32_t GetTriangleIndexCount() const { return m_TriangleIndexCount; }
    uint32_t GetReportedIndexCount() const { return m_ReportedIndexCount; }
    uint32_t GetRenderIndexCount() const { return m_RenderIndexCount; }
    uint32_t GetReportedParentCount() const { return m_ReportedParentCount; }
    const std::vector<Vector3f>& GetRendererPositions() const { return *m_ReadPositions; }
    const std::vector<Vector3f>& GetRendererNormals() const { return *m_ReadNormals; }
    const std::vector<uint16_t>& GetRendererIndices() const { return *m_ReadIndices; }
    const std::vector<Vector3f>& GetPositions() const { return m_Positions; }
    const std::vector<Vector3f>& GetNormals() const { return m_Normals; }
    const std::vector<uint16_t>& GetIndices() const { return m_Indices; }
    const std::vector<uint16_t>& GetParentIndices() const { return m_ParentIndices; }
    const std::vector<uint16_t>& GetVertexRemap() const { return m_VertexRemap; }
    bool HasRenderArrays() const { return m_ReadPositions == &m_RenderPositions; }
    std::vector<Vector4f>& GetTangents() { return m_Tangents; }
    std::vector<Vector2f>& GetUV0() { return m_UV0; }
    std::vector<Vector2f>& GetUV1() { return m_UV1; }
    std::vector<Color32>& GetColors() { return m_Colors; }

protected:
    // Tests store values the way a load does (no validation).
    friend struct ::ClothTestAccess;

    enum class ValueRange
    {
        kAboveZero,
        kNotNegative,
        kUnit,               // 0..1
        kAboveZeroAtMostOne,
    };
    // The value, or after the range's error message (this component as its
    // context) the nearest allowed one.
    float CheckedValue(float value, ValueRange range) const;
    // Stores, raising the wake-up flag on a change.
    void StoreParameter(float& field, float value);
    // Sets or clears a flag of a live kit cloth.
    void SetKitFlag(uint32_t flag, bool on);
    // Repeats the six parameter setters with the stored values.
    void ApplyParameters();

    float m_BendingStiffness = 0;
    float m_StretchingStiffness = 1;
    float m_Damping = 0;
    float m_Thickness = 0.2f;
    bool m_UseGravity = true;
    bool m_SelfCollision = false;
    Vector3f m_ExternalAcceleration{0, 0, 0};
    Vector3f m_RandomAcceleration{0, 0, 0};

    PPtr<Mesh> m_Mesh;
    PhysicsKit::Cloth* m_KitCloth = nullptr;
    PhysicsKit::Scene* m_KitScene = nullptr;
    int32_t m_PauseCount = 0;
    bool m_PutToSleep = false;
    bool m_WakeUp = false;
    // Whether the disabled state is counted in m_PauseCount.
    bool m_DisabledCounted = false;

    uint32_t m_VertexCount = 0;
    uint32_t m_ReportedVertexCount = 0;
    uint32_t m_RenderVertexCount = 0;
    uint32_t m_TriangleIndexCount = 0;
    uint32_t m_ReportedIndexCount = 0;
    uint32_t m_RenderIndexCount = 0;

    std::vector<Vector3f> m_Positions;
    std::vector<Vector3f> m_Normals;
    std::vector<uint16_t> m_Indices;
    std::vector<Vector3f> m_RenderPositions;
    std::vector<Vector3f> m_RenderNormals;
    std::vector<uint16_t> m_RenderIndices;
    std::vector<Vector3f>* m_ReadPositions = &m_Positions;
    std::vector<Vector3f>* m_ReadNormals = &m_Normals;
    std::vector<uint16_t>* m_ReadIndices = &m_Indices;
    std::vector<Vector4f> m_Tangents;
    std::vector<Vector2f> m_UV0;
    std::vector<Vector2f> m_UV1;
    std::vector<Color32> m_Colors;
    uint32_t m_ReportedParentCount = 0;
    std::vector<uint16_t> m_ParentIndices;
    std::vector<uint16_t> m_VertexRemap;
    BehaviourListNode m_ManagerNode{this};
};
} // namespace Kelto
