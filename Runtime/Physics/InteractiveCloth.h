#pragma once
// InteractiveCloth (class 160): a free cloth built from its mesh and
// simulated in the main physics scene. It collides with the scene (pushing
// bodies back when its collision response is above 0), can be inflated by
// pressure, tears when its tear factor is above 0 (then its buffers have
// room for as many vertices again) and is attached at creation to the
// colliders of its attachment list that have shapes. Drawn by the cloth
// renderer of its game object, which reads the base's buffers.
//
// Stored after the cloth base: "m_Mesh", "m_Friction" (0..1), "m_Density"
// (above 0), "m_Pressure" (0 or more), "m_CollisionResponse" (0 or more),
// "m_AttachmentTearFactor" (0 or more), "m_AttachmentResponse" (0..1),
// "m_TearFactor" (0 or more), "m_AttachedColliders". The kit receives both
// tear factors plus 1.
//
// Thread: main thread only.

#include "Runtime/Physics/Cloth.h"

#include <vector>

class Collider;

struct ClothAttachment
{
    PPtr<Collider> m_Collider;
    bool m_TwoWayInteraction = false;
    bool m_Tearable = false;

    static constexpr const char* kTypeName = "ClothAttachment";
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Collider, "m_Collider");
        transfer.Transfer(m_TwoWayInteraction, "m_TwoWayInteraction");
        transfer.Transfer(m_Tearable, "m_Tearable");
    }
};

namespace Kelto
{
class InteractiveCloth : public Cloth
{
    KELTO_DECLARE_OBJECT(InteractiveCloth, Cloth)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    InteractiveCloth(MemLabel label, ObjectCreationMode mode);
    ~InteractiveCloth() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // With a live kit cloth: rebuilt first when the mesh changed, then the
    // seven setters run with the stored values; then the base awake.
    void AwakeAfterLoad(AwakeMode mode) override;
    void ResetToDefaults() override;

    // The base step; a cloth the kit tore keeps its pressure off.
    void FixedUpdate() override;
    void AbsorbNewVertices() override;
    // Asleep and also static, without collisions, while paused.
    void Pause() override;
    void Resume() override;
    void Create() override;

    // --- Parameters (messages as the base's; the kit cloth is rebuilt when
    // the density or the tearability changes).
    void SetFriction(float value);
    void SetDensity(float value);
    void SetPressure(float value);
    void SetCollisionResponse(float value);
    void SetTearFactor(float value);
    void SetAttachmentTearFactor(float value);
    void SetAttachmentResponse(float value);
    float GetFriction() const { return m_Friction; }
    float GetDensity() const { return m_Density; }
    float GetPressure() const { return m_Pressure; }
    float GetCollisionResponse() const { return m_CollisionResponse; }
    float GetTearFactor() const { return m_TearFactor; }
    float GetAttachmentTearFactor() const { return m_AttachmentTearFactor; }
    float GetAttachmentResponse() const { return m_AttachmentResponse; }

    void SetMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
    std::vector<ClothAttachment>& GetAttachedColliders() { return m_AttachedColliders; }
    bool IsTorn() const { return m_Torn; }

private:
    friend struct ::ClothTestAccess;
    void MarkTornIfGrown();

    float m_Friction = 0.5f;
    float m_Density = 1.0f;
    float m_Pressure = 0;
    float m_CollisionResponse = 0;
    float m_TearFactor = 0;
    float m_AttachmentTearFactor = 0.5f;
    float m_AttachmentResponse = 0.2f;
    std::vector<ClothAttachment> m_AttachedColliders;
    bool m_Torn = false;
    int32_t m_BuiltFromMesh = 0;
};
} // namespace Kelto
