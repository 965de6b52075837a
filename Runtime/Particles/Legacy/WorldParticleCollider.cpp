/*
 * Resolves one frame's particle hits in place in the caller's array. The particles arrive already
 * moved, so UpdateParticles steps back along velocity times dt to find where each began, casts in
 * world space and writes the result back in the particle's own space. The update context says
 * which space that is and takes in the positions of particles that hit and live on. Messages go
 * out inside the loop and can run code that changes the array or destroys the component, so both
 * are checked again afterwards.
 */
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"

#include "Runtime/Particles/Legacy/LegacyParticles_Local.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/IRaycast.h"
#include "Runtime/Objects/LayerMaskTransfer.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Math/Matrix4x4f.h"

KELTO_IMPLEMENT_OBJECT(WorldParticleCollider)

WorldParticleCollider::WorldParticleCollider(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}
WorldParticleCollider::~WorldParticleCollider() = default;

void WorldParticleCollider::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_BounceFactor = 0.5f;
    m_CollisionEnergyLoss = 0;
    m_CollidesWith = 0xFFFFFFFFu;
    m_SendCollisionMessage = false;
    m_MinKillVelocity = 0;
}

template<class TransferFunction>
void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapping())
        return;
    transfer.Transfer(m_BounceFactor, "m_BounceFactor");
    transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
    LayerMaskTransfer mask{&m_CollidesWith};
    transfer.Transfer(mask, "m_CollidesWith");
    transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
    // The bool before it is followed by padding; the order of these calls is the order of the
    // stored fields.
    transfer.Align();
    transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
}

void WorldParticleCollider::UpdateParticles(ParticleArray& particles, ParticleUpdateContext& context, float dt)
{
    IRaycast* raycast = GetRaycastInterface();
    Kelto::GameObject* self = GetGameObjectPtr();
    if (!raycast || !self)
        return;
    // Local space: the transform's rotation and position, no scale.
    Matrix4x4f toWorld = Matrix4x4f::Identity();
    Matrix4x4f toLocal = Matrix4x4f::Identity();
    if (!context.worldSpace)
    {
        if (Transform* transform = self->GetTransform())
        {
            toWorld = transform->GetLocalToWorldMatrixNoScale();
            // The inverse of the matrix above, built from the same position and rotation, so a
            // converted particle returns to its own space.
            toLocal.SetTRInverse(transform->GetPosition(), transform->GetRotation());
        }
    }
    // Taken before any message goes out, because afterwards this object may be gone and can't be
    // asked.
    const int32_t selfID = GetInstanceID();
    // Compared with squared speeds, which saves a root. At 0 no speed is below it, so nothing is
    // removed for being slow.
    const float killSquared = m_MinKillVelocity * m_MinKillVelocity;

    size_t i = 0;
    while (i < particles.size())
    {
        Particle& p = particles[i];
        Vector3f position = p.position;
        Vector3f movement = p.velocity * dt;
        Vector3f velocity = p.velocity;
        if (!context.worldSpace)
        {
            position = toWorld.MultiplyPoint3(position);
            movement = toWorld.MultiplyVector3(movement);
            velocity = toWorld.MultiplyVector3(velocity);
        }
        const float length = Magnitude(movement);
        // Without movement there is no ray direction, and the division below would be by zero.
        if (length < 0.00001f)
        {
            ++i;
            continue;
        }
        HitInfo hit;
        const Ray ray(position - movement, movement / length);
        // Half the size is added to reach, so a particle whose edge touches the surface counts as
        // a hit: size 0.2 and movement 1 give 1.1.
        if (!raycast->Raycast(ray, int32_t(m_CollidesWith), hit, 0.5f * p.size + length))
        {
            ++i;
            continue;
        }

        Vector3f bounced = velocity * m_BounceFactor;
        // Mirrors the damped velocity at the surface. With factor 0.5 and normal (-1, 0, 0), (4,
        // 2, 0) becomes (2, 1, 0), then (-2, 1, 0): the factor slows the sliding part too.
        bounced = bounced - hit.normal * (2.0f * Dot(bounced, hit.normal));
        // Slightly more than half the size, so the particle's edge clears the surface.
        const Vector3f placed = hit.intersection + hit.normal * (0.51f * p.size);
        if (context.worldSpace)
        {
            p.velocity = bounced;
            p.position = placed;
        }
        else
        {
            p.velocity = toLocal.MultiplyVector3(bounced);
            p.position = toLocal.MultiplyPoint3(placed);
        }

        if (m_SendCollisionMessage)
        {
            Object* collider = Object::FindByInstanceID(hit.colliderInstanceID);
            Component* colliderComponent = dynamic_cast<Component*>(collider);
            Kelto::GameObject* other = colliderComponent ? colliderComponent->GetGameObjectPtr() : nullptr;
            const int32_t otherID = other ? other->GetInstanceID() : 0;
            if (other)
            {
                MessageData toSelf = MessageData::ForObject(other, ClassID::GameObject);
                self->SendMessageAny(kOnParticleCollision, toSelf);
                // A receiver that destroyed an object at once ends the pair.
                if (Object::FindByInstanceID(selfID) == this && Object::FindByInstanceID(otherID) == other)
                {
                    MessageData toOther = MessageData::ForObject(self, ClassID::GameObject);
                    other->SendMessageAny(kOnParticleCollision, toOther);
                }
            }
            // This component destroyed at once takes its emitter's array with
            // it: nothing more may be touched.
            if (Object::FindByInstanceID(selfID) != this)
                return;
            // A receiver may have emitted (the array moved) or cleared it.
            if (i >= particles.size())
                return;
        }

        // Fetched again by index, since p may point into storage that a receiver's emission has
        // replaced.
        Particle& q = particles[i];
        q.energy -= m_CollisionEnergyLoss;
        // The speed can be tested in either space because a rotation keeps lengths. Energy of
        // exactly 0 counts as spent.
        if (q.energy <= 0.0f || SqrMagnitude(q.velocity) < killSquared)
        {
            RemoveParticleSwapBack(particles, i);
            // The index stays, as the last particle now fills this slot and has yet to be tested.
            continue;
        }
        context.Encapsulate(q.position);
        ++i;
    }
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(WorldParticleCollider)
