#pragma once
// WorldParticleCollider (class 76): makes the legacy particles of its game
// object bounce off the colliders of the 3D physics world. After the
// animator has moved them, each particle's movement of the frame is cast as
// a ray through the physics module's ray-cast service; on a hit the velocity
// is reflected and damped, the particle put just in front of the surface and
// its energy reduced, and it is removed when too slow or spent. Optionally
// "OnParticleCollision" goes to both game objects. Without the physics module
// it does nothing.
//
// Thread: main thread only.

#include "Runtime/Particles/Legacy/LegacyParticle.h"

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ObjectDefines.h"

using Kelto::Component;

class WorldParticleCollider : public Component
{
    KELTO_DECLARE_OBJECT(WorldParticleCollider, Component)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    WorldParticleCollider(MemLabel label, ObjectCreationMode mode);
    ~WorldParticleCollider() override;

    void ResetToDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void UpdateParticles(ParticleArray& particles, ParticleUpdateContext& context, float dt);

    float m_BounceFactor = 0.5f;
    float m_CollisionEnergyLoss = 0;
    uint32_t m_CollidesWith = 0xFFFFFFFFu;
    bool m_SendCollisionMessage = false;
    float m_MinKillVelocity = 0;
};
