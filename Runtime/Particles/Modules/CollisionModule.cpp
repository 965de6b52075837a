/*
 * Bounces particles off planes, from capturing the plane equations to killing particles.
 * CapturePlanes must have filled state.collisionPlanes before UpdateCollision runs.
 * UpdateCollision derives the step's parameters, FindPlaneHits writes one hit slot per particle,
 * and ResolveCollisions turns the slots into contacts and passes each to CollideParticle, which
 * rewrites position, velocity and lifetime. Hit slots are indexed from first, not from 0,
 * throughout.
 */
#include "Runtime/Particles/Modules/CollisionModule.h"

#include "Runtime/Particles/Modules/SubEmittersModule.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleSystemState.h"

#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/Transform.h"

#include <algorithm>

void CapturePlanes(const CollisionModule& module, const ParticleSystemSettings& settings, ParticleSystemState& state)
{
    state.collisionPlanes.clear();
    const Matrix4x4f m = settings.localSpace ? state.worldToLocal : Matrix4x4f::Identity();
    // The list is already cleared, so when the reservation fails the step simply finds no planes.
    if (!state.collisionPlanes.reserve(kMaxCollisionPlanes))
        return;
    for (int32_t id : module.m_Planes)
    {
        const Transform* transform = PPtr<Transform>(id).Dereference();
        if (!transform)
            continue;
        // A plane faces along its transform's local y axis. Matrix scale changes the length of n,
        // so normal and d are divided by it together: n = (0, 0.5, 0) with d = -0.5 becomes (0, 1,
        // 0, -1). The negated test below also drops a NaN length.
        const Vector3f n = m.MultiplyVector3(RotateVectorByQuat(transform->GetRotation(), Vector3f(0, 1, 0)));
        const float d = -Dot(m.MultiplyPoint3(transform->GetPosition()), n);
        const float length = Magnitude(n);
        if (!(length > 0.0f))
            continue;
        state.collisionPlanes.push_back(Vector4f(n.x / length, n.y / length, n.z / length, d / length));
    }
}

void ReleasePlanes(ParticleSystemState& state)
{
    state.collisionPlanes.ClearAndFree();
}

bool FindPlaneHits(CollisionHit* hits, const ParticleSystemState& state, const ParticleBuffer& buffer,
                   const CollisionParameters& parameters, size_t first)
{
    const size_t count = buffer.GetParticleCount();
    const Vector4f* planes = state.collisionPlanes.data();
    const size_t planeCount = state.collisionPlanes.size();
    bool any = false;
    for (size_t i = first; i < count; ++i)
    {
        CollisionHit& hit = hits[i - first];
        // Only the distance is written for a particle without a hit, so readers must test it
        // before using any other field of the slot.
        hit.distance = kNoCollisionDistance;
        const Vector3f& p = buffer.position[i];
        for (size_t k = 0; k < planeCount; ++k)
        {
            const Vector4f& plane = planes[k];
            // The first plane within the radius wins and the rest are not tested, so the order of
            // the planes decides when a particle touches several.
            if (plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w <= parameters.particleRadius)
            {
                hit = CollisionHit();
                hit.normal = Vector3f(plane.x, plane.y, plane.z);
                hit.distance = plane.w;
                any = true;
                break;
            }
        }
    }
    return any;
}

size_t FindWorldHits(CollisionHit* hits, const ParticleSystemSettings&, const ParticleSystemState&,
                     const ParticleBuffer& buffer, const CollisionParameters&, size_t first, int32_t, float)
{
    // No ray is cast through the ray-cast service yet: no hits; the
    // particles move on unchanged.
    for (size_t i = first; i < buffer.GetParticleCount(); ++i)
        hits[i - first] = CollisionHit();
    return 0;
}

void CollideParticle(const ParticleSystemSettings& settings, ParticleSystemState& state, ParticleBuffer& buffer,
                     size_t index, const CollisionParameters& parameters, const Vector3f& position,
                     const Vector3f& velocity, const Vector3f& contact, const CollisionHit& hit)
{
    const Vector3f& n = hit.normal;
    // The part of the motion beyond the contact is mirrored, damped and cut along the normal. With
    // n = (0, 1, 0), contact height 0.01, particle height -0.04, no dampen and bounce 0.5, the
    // offset -0.05 becomes 0.05, then 0.025, and the particle ends at 0.035.
    const Vector3f o = position - contact;
    const Vector3f reflected = (o - n * (2.0f * Dot(o, n))) * parameters.speedFactor;
    buffer.position[index] = contact + reflected - n * (parameters.normalMultiplier * Dot(reflected, n));
    const Vector3f w = (velocity - n * (2.0f * Dot(velocity, n))) * parameters.speedFactor;
    // velocity came in with the animated part included, so that part is taken off again; the sum
    // of both is then the bounced velocity.
    buffer.velocity[index] = w - n * (parameters.normalMultiplier * Dot(w, n)) - buffer.animatedVelocity[index];
    // Runs once the new position and velocity are stored but before the lifetime loss is applied.
    EmitEventSubEmitters(settings, state, buffer, SubEmitterKind::Collision, index);
    buffer.lifetime[index] -= parameters.lifetimeLoss * buffer.startLifetime[index];
    // Plane hits keep the default collider ID 0 and so add no event. Events are stored in world
    // space, hence the conversion for local simulation.
    if (buffer.GetUsesCollisionEvents() && hit.colliderInstanceID != 0)
    {
        Vector3f point = contact, normal = n, v = velocity;
        if (settings.localSpace)
        {
            point = state.localToWorld.MultiplyPoint3(point);
            normal = state.localToWorld.MultiplyVector3(normal);
            v = state.localToWorld.MultiplyVector3(v);
        }
        buffer.collisionEvents.AddEvent(
            ParticleCollisionEvent(point, normal, v, hit.colliderInstanceID, hit.receiverInstanceID));
    }
}

void ResolveCollisions(bool world, const ParticleSystemSettings& settings, ParticleSystemState& state,
                       ParticleBuffer& buffer, const CollisionParameters& parameters, CollisionHit* hits,
                       size_t first, float dt)
{
    // Distance from the plane at which the contact is placed: the particle radius for planes, a
    // tiny offset for world hits.
    const float e = world ? 1e-5f : parameters.particleRadius;
    size_t count = buffer.GetParticleCount();
    for (size_t i = first; i < count;)
    {
        CollisionHit& hit = hits[i - first];
        if (hit.distance == kNoCollisionDistance)
        {
            ++i;
            continue;
        }
        const Vector3f v = buffer.velocity[i] + buffer.animatedVelocity[i];
        const Vector3f& n = hit.normal;
        const Vector3f p = buffer.position[i];
        Vector3f contact;
        bool collides = true;
        if (world)
        {
            const Vector3f s = v * dt;
            const float h = Dot(n, s);
            if (h >= 0.0f && !hit.directHit)
                collides = false;
            else
            {
                // p - s is the start of the step and f the fraction of it travelled before the
                // plane is met: a start 3 above the plane with h = -4 gives f = 0.75. Without a
                // direct hit, an f outside 0 to 1 means the plane is not met within this step.
                const float f = -(hit.distance + Dot(n, p - s)) / h;
                if (!hit.directHit && (f < 0.0f || f > 1.0f))
                    collides = false;
                contact = p - s + s * f + n * e;
            }
        }
        else
        {
            const float g = Dot(n, p) + hit.distance;
            const float h = Dot(n, v);
            // Rejects a particle farther away than the radius, and one moving parallel to the
            // plane, for which the division by h has no result.
            if (e < g || h == 0.0f)
                collides = false;
            else
                contact = p + v * (-(g - e) / h);
        }
        if (!collides)
        {
            ++i;
            continue;
        }
        CollideParticle(settings, state, buffer, i, parameters, p, v, contact, hit);
        const Vector3f after = buffer.velocity[i] + buffer.animatedVelocity[i];
        // Speeds are compared squared to avoid a root. With a minimum kill speed of 0 the speed
        // test cannot succeed, and a lifetime of exactly 0 survives this check.
        if (buffer.lifetime[i] < 0.0f || SqrMagnitude(after) < parameters.minKillSpeedSquared)
        {
            // The last particle takes the slot and is examined in turn.
            hit = hits[count - 1 - first];
            // The hit slot has to be copied before this call, while count still points at the last
            // particle. i is not advanced, so the particle moved into the slot gets its own hit
            // resolved.
            KillParticle(settings, state, buffer, i, count);
            continue;
        }
        ++i;
    }
    buffer.Resize(count);
}

void UpdateCollision(CollisionModule& module, const ParticleSystemSettings& settings, ParticleSystemState& state,
                     ParticleBuffer& buffer, size_t first, float dt)
{
    const size_t count = buffer.GetParticleCount();
    if (first >= count)
        return;
    // Set before any collision is resolved, because CollideParticle asks the buffer whether to
    // record events.
    buffer.SetUsesCollisionEvents(module.m_SendCollisionMessages);
    CollisionParameters parameters;
    parameters.normalMultiplier = 1.0f - module.m_Bounce;
    parameters.lifetimeLoss = module.m_LifetimeLoss;
    parameters.minKillSpeedSquared = module.m_MinKillSpeed * module.m_MinKillSpeed;
    parameters.particleRadius = module.m_ParticleRadius;
    parameters.speedFactor = 1.0f - module.m_Dampen;
    parameters.planeCache = module.m_Quality > 0 ? &module.m_PlaneCache : nullptr;
    parameters.raycastBudget = std::max<int64_t>(state.raycastBudget, 0);
    // The window resumes where the last step's ended and wraps to first once past the particles:
    // with count 100, first 0 and a budget of 30, a cursor of 40 starts at 40 and moves to 70,
    // then to 100, then back to first.
    parameters.windowStart = state.raycastCursor < count ? std::max(state.raycastCursor, first) : first;
    parameters.voxelSize = module.m_VoxelSize;
    // No rays are cast (planes need none; world rays are not cast yet): the
    // budget stays whole and only the ray window advances.
    state.raycastCursor = parameters.windowStart + size_t(parameters.raycastBudget);
    state.raycastBudget = parameters.raycastBudget;

    if (module.m_Type != CollisionType::Planes)
    {
        // World hits will come from FindWorldHits, which is to cast the
        // window's batched rays through the physics module's raycast service
        // and then hand its hits to ResolveCollisions(true, ...). Until it is
        // called nothing is hit and the particles move on unchanged.
        return;
    }

    // Every slot is written by the hit search before it is read.
    DynamicArray<CollisionHit> hits(kMemParticles);
    if (!hits.resize_uninitialized(count - first, false))
        return;
    const bool anyHit = FindPlaneHits(hits.data(), state, buffer, parameters, first);

    // Without a hit the whole resolve pass is skipped, and with it the final Resize, since no
    // particle can have been killed.
    if (anyHit)
    {
        ResolveCollisions(false, settings, state, buffer, parameters, hits.data(), first, dt);
        if (buffer.GetUsesCollisionEvents())
            buffer.collisionEvents.SortActive();
    }
}
