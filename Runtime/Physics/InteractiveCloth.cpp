/*
 * Builds a kit cloth from the stored settings and keeps the two in step. Create discards the
 * current cloth, fills the base's cloth data and a descriptor, asks the main scene for a cloth and
 * ties it to the shapes of the attached colliders. The setters store a checked value first and
 * then pass it to the live cloth, or go back through Create when density or tearability no longer
 * matches the kit. Without a kit cloth, a stored value waits for the next Create. Tearing is
 * tracked in m_Torn: a grown vertex count raises it, SetPressure obeys it, and a Create that finds
 * its mesh clears it.
 */
#include "Runtime/Physics/InteractiveCloth.h"

#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Objects/MathTransfer.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"

#include "Platform/PhysicsKit/Cloth.h"
#include "Platform/PhysicsKit/PhysicsSdk.h"
#include "Platform/PhysicsKit/Scene.h"

namespace
{
uint32_t WithFlag(uint32_t flags, uint32_t flag, bool on) { return on ? flags | flag : flags & ~flag; }
} // namespace

namespace Kelto
{
KELTO_IMPLEMENT_OBJECT(InteractiveCloth)

InteractiveCloth::InteractiveCloth(MemLabel label, ObjectCreationMode mode) : Cloth(label, mode) {}

InteractiveCloth::~InteractiveCloth() { Cleanup(); }

template<class TransferFunction>
void InteractiveCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_Pressure, "m_Pressure");
    transfer.Transfer(m_CollisionResponse, "m_CollisionResponse");
    transfer.Transfer(m_AttachmentTearFactor, "m_AttachmentTearFactor");
    transfer.Transfer(m_AttachmentResponse, "m_AttachmentResponse");
    transfer.Transfer(m_TearFactor, "m_TearFactor");
    transfer.Transfer(m_AttachedColliders, "m_AttachedColliders");
}

void InteractiveCloth::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Friction = 0.5f;
    m_Density = 1.0f;
    m_Pressure = 0;
    m_CollisionResponse = 0;
    m_TearFactor = 0;
    m_AttachmentTearFactor = 0.5f;
    m_AttachmentResponse = 0.2f;
    m_AttachedColliders.clear();
}

void InteractiveCloth::AwakeAfterLoad(AwakeMode mode)
{
    if (m_KitCloth)
    {
        // Comparing with the mesh of the last build avoids a rebuild when only parameters were
        // edited. Create may end without a kit cloth, so the setters below must cope with having
        // none.
        if (m_Mesh.GetInstanceID() != m_BuiltFromMesh)
            Create();
        SetFriction(m_Friction);
        SetPressure(m_Pressure);
        SetCollisionResponse(m_CollisionResponse);
        SetAttachmentTearFactor(m_AttachmentTearFactor);
        SetAttachmentResponse(m_AttachmentResponse);
        SetTearFactor(m_TearFactor);
        SetDensity(m_Density);
    }
    Super::AwakeAfterLoad(mode);
}

void InteractiveCloth::Create()
{
    Cleanup();
    m_BuiltFromMesh = m_Mesh.GetInstanceID();
    if (!m_Mesh.Dereference())
        return;
    // The new cloth starts untorn, so a stored pressure above 0 may inflate it again.
    m_Torn = false;
    const bool tearable = m_TearFactor > 0;
    // Tearing adds vertices, so a tearable cloth asks for buffers of twice the size. This is fixed
    // at build time, which is why switching tearing on or off later needs a new Create.
    if (!BuildClothData(true, false, tearable ? 2 : 1))
        return;
    PhysicsKit::ClothDesc desc;
    if (!SetupClothDescriptor(desc, true))
        return;
    desc.density = m_Density;
    desc.pressure = m_Pressure;
    desc.friction = m_Friction;
    if (tearable)
        desc.tearFactor = m_TearFactor + 1;
    desc.collisionResponseCoefficient = m_CollisionResponse;
    // Stored factors start at 0 and the kit's at 1: the default 0.5 is sent as 1.5.
    desc.attachmentTearFactor = m_AttachmentTearFactor + 1;
    desc.attachmentResponseCoefficient = m_AttachmentResponse;
    desc.flags = WithFlag(desc.flags, PhysicsKit::kClothPressure, m_Pressure > 0);
    desc.flags = WithFlag(desc.flags, PhysicsKit::kClothCollisionTwoway, m_CollisionResponse > 0);
    desc.flags = WithFlag(desc.flags, PhysicsKit::kClothTearable, tearable);
    m_KitScene = GetMainScene();
    m_KitCloth = m_KitScene ? m_KitScene->createCloth(desc) : nullptr;
    // A missing main scene ends here too. No cloth took the descriptor's mesh, so it is handed
    // back to the kit instead of being left behind.
    if (!m_KitCloth)
    {
        if (PhysicsKit::Sdk* sdk = GetPhysicsSDK())
            sdk->releaseClothMesh(*desc.clothMesh);
        return;
    }
    for (ClothAttachment& attachment : m_AttachedColliders)
    {
        Collider* collider = attachment.m_Collider.Dereference();
        PhysicsKit::Shape* shape = collider ? collider->CreateShapeIfNeeded() : nullptr;
        // An entry whose collider is gone or yields no shape is skipped; the remaining entries are
        // still attached.
        if (!shape)
            continue;
        m_KitCloth->attachToShape(*shape, (attachment.m_TwoWayInteraction ? PhysicsKit::kClothAttachmentTwoway : 0u) |
                                              (attachment.m_Tearable ? PhysicsKit::kClothAttachmentTearable : 0u));
        m_WakeUp = true;
    }
}

void InteractiveCloth::MarkTornIfGrown()
{
    // The kit reporting more vertices than the cloth has on record means that it split some while
    // tearing. The cloth then no longer encloses a volume reliably, so its pressure flag is
    // cleared while the m_Pressure setting is kept.
    if (m_KitCloth && m_ReportedVertexCount > m_VertexCount)
    {
        m_Torn = true;
        SetKitFlag(PhysicsKit::kClothPressure, false);
    }
}

void InteractiveCloth::FixedUpdate()
{
    Super::FixedUpdate();
    MarkTornIfGrown();
}

void InteractiveCloth::AbsorbNewVertices()
{
    // The check comes before the base's handling, so that it compares the counts as they stood on
    // entry.
    MarkTornIfGrown();
    Super::AbsorbNewVertices();
}

void InteractiveCloth::Pause()
{
    Super::Pause();
    SetKitFlag(PhysicsKit::kClothStatic | PhysicsKit::kClothDisableCollision, true);
}

void InteractiveCloth::Resume()
{
    Super::Resume();
    SetKitFlag(PhysicsKit::kClothStatic | PhysicsKit::kClothDisableCollision, false);
}

// --- Parameters.

void InteractiveCloth::SetFriction(float value)
{
    StoreParameter(m_Friction, CheckedValue(value, ValueRange::kUnit));
    if (m_KitCloth)
        m_KitCloth->setFriction(m_Friction);
}

void InteractiveCloth::SetDensity(float value)
{
    StoreParameter(m_Density, CheckedValue(value, ValueRange::kAboveZero));
    // Density goes to the kit only through the descriptor, so a change means a rebuild. Comparing
    // with the kit's own value lets AwakeAfterLoad call this without rebuilding an unchanged
    // cloth.
    if (m_KitCloth && m_KitCloth->getDensity() != m_Density)
        Create();
}

void InteractiveCloth::SetPressure(float value)
{
    StoreParameter(m_Pressure, CheckedValue(value, ValueRange::kNotNegative));
    // A torn cloth still stores the new pressure but does not apply it; the next successful build
    // does.
    const bool on = m_Pressure > 0 && !m_Torn;
    if (m_KitCloth && on)
        m_KitCloth->setPressure(m_Pressure);
    SetKitFlag(PhysicsKit::kClothPressure, on);
}

void InteractiveCloth::SetCollisionResponse(float value)
{
    StoreParameter(m_CollisionResponse, CheckedValue(value, ValueRange::kNotNegative));
    // At 0 the coefficient is not sent, because clearing the two-way flag below is what switches
    // the response off.
    if (m_KitCloth && m_CollisionResponse > 0)
        m_KitCloth->setCollisionResponseCoefficient(m_CollisionResponse);
    SetKitFlag(PhysicsKit::kClothCollisionTwoway, m_CollisionResponse > 0);
}

void InteractiveCloth::SetTearFactor(float value)
{
    StoreParameter(m_TearFactor, CheckedValue(value, ValueRange::kNotNegative));
    if (!m_KitCloth)
        return;
    // The kit's flag tells how the live cloth was built. Going from 0 to 0.5 crosses that line and
    // rebuilds, while 0.5 to 0.8 only sends 1.8 to the existing cloth.
    const bool kitTearable = (m_KitCloth->getFlags() & PhysicsKit::kClothTearable) != 0;
    if ((m_TearFactor > 0) != kitTearable)
        Create();
    else if (m_TearFactor > 0)
        m_KitCloth->setTearFactor(m_TearFactor + 1);
}

void InteractiveCloth::SetAttachmentTearFactor(float value)
{
    StoreParameter(m_AttachmentTearFactor, CheckedValue(value, ValueRange::kNotNegative));
    if (m_KitCloth && m_AttachmentTearFactor > 0)
        m_KitCloth->setAttachmentTearFactor(m_AttachmentTearFactor + 1);
}

void InteractiveCloth::SetAttachmentResponse(float value)
{
    StoreParameter(m_AttachmentResponse, CheckedValue(value, ValueRange::kUnit));
    if (m_KitCloth)
        m_KitCloth->setAttachmentResponseCoefficient(m_AttachmentResponse);
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(InteractiveCloth)
} // namespace Kelto
