#include "Runtime/Particles/Modules/CollisionModule.h"

#include "Runtime/Particles/Modules/SubEmittersModule.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleSystemState.h"

#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Objects/IRaycast.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/Transform.h"

#include <algorithm>

void CapturePlanes(const CollisionModule& module, const ParticleSystemSettings& settings, ParticleSystemState& state)
{
    state.collisionPlanes.clear();
    const Matrix4x4f m = settings.localSpace ? state.worldToLocal : Matrix4x4f::Identity();
    if (!state.collisionPlanes.reserve(kMaxCollisionPlanes))
        return;
    for (int32_t id : module.m_Planes)
    {
        const Transform* transform = PPtr<Transform>(id).Dereference();
        if (!transform)
            continue;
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
        hit.distance = kNoCollisionDistance;
        const Vector3f& p = buffer.position[i];
        for (size_t k = 0; k < planeCount; ++k)
        {
            const Vector4f& plane = planes[k];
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

namespace
{
// A plane through point with normal, as the hit record keeps it.
void SetPlane(CollisionHit& hit, const Vector3f& point, const Vector3f& normal, int32_t collider, int32_t receiver)
{
    hit = CollisionHit();
    hit.normal = normal;
    hit.distance = -Dot(point, normal);
    hit.colliderInstanceID = collider;
    hit.receiverInstanceID = receiver;
}

// Cached planes are kept in world space (the cache is keyed by world
// positions): a local simulation turns them into its own space on use, so a
// moved emitter does not reuse planes of its old placement.
void SetWorldPlane(CollisionHit& hit, const CollisionCacheValue& value, bool localSpace, const Matrix4x4f& worldToLocal)
{
    Vector3f normal(value.floats[0], value.floats[1], value.floats[2]);
    Vector3f point = normal * -value.floats[3];
    if (localSpace)
    {
        point = worldToLocal.MultiplyPoint3(point);
        normal = worldToLocal.MultiplyVector3(normal);
    }
    SetPlane(hit, point, normal, value.ints[0], value.ints[1]);
}
} // namespace

size_t FindWorldHits(CollisionHit* hits, const ParticleSystemSettings& settings, const ParticleSystemState& state,
                     const ParticleBuffer& buffer, const CollisionParameters& parameters, size_t first,
                     int32_t layerMask, float dt)
{
    const size_t count = buffer.GetParticleCount();
    for (size_t i = first; i < count; ++i)
        hits[i - first] = CollisionHit();
    IRaycast* raycast = parameters.raycast;
    if (!raycast || first >= count)
        return 0;

    CollisionCache* cache = parameters.planeCache;
    size_t windowStart = first, windowEnd = count;
    if (cache)
    {
        windowStart = std::min(parameters.windowStart, count);
        windowEnd = windowStart + size_t(std::min<int64_t>(parameters.raycastBudget, int64_t(count - windowStart)));
    }
    const bool local = settings.localSpace;
    const float cachedRayLength = 4.0f * parameters.voxelSize;
    // The ray of a particle: from where it was at the start of the step to
    // where it is, or with the cache a fixed length along its motion from
    // there (so that the stored plane serves the particles that follow);
    // both ends in world space.
    const auto rayOf = [&](size_t i, Vector3f& start, Vector3f& end) {
        const Vector3f motion = (buffer.velocity[i] + buffer.animatedVelocity[i]) * dt;
        start = buffer.position[i] - motion;
        end = buffer.position[i];
        if (local)
        {
            start = state.localToWorld.MultiplyPoint3(start);
            end = state.localToWorld.MultiplyPoint3(end);
        }
    };

    size_t rays = 0;
    if (windowEnd > windowStart)
    {
        DynamicArray<BatchedRaycast> segments(kMemParticles);
        DynamicArray<BatchedRaycastResult> results(kMemParticles);
        if (!segments.resize_uninitialized(windowEnd - windowStart, false) ||
            !results.resize_uninitialized(windowEnd - windowStart, false))
            return 0;
        for (size_t i = windowStart; i < windowEnd; ++i)
        {
            BatchedRaycast& segment = segments[i - windowStart];
            segment.reserved = int32_t(i);
            rayOf(i, segment.start, segment.end);
            if (cache)
            {
                const Vector3f motion = segment.end - segment.start;
                const float length = Magnitude(motion);
                segment.end = length > 0.0f ? segment.start + motion * (cachedRayLength / length) : segment.start;
            }
        }
        rays = segments.size();
        const size_t hitCount = raycast->BatchRaycast(segments, results.data(), layerMask, cache != nullptr);
        for (size_t h = 0; h < hitCount; ++h)
        {
            const BatchedRaycastResult& result = results[h];
            if (result.index < 0 || size_t(result.index) >= segments.size())
                continue;
            const BatchedRaycast& segment = segments[size_t(result.index)];
            const HitInfo& info = result.hit;
            const size_t i = size_t(segment.reserved);
            if (cache)
            {
                CollisionCacheValue value;
                value.floats[0] = info.normal.x;
                value.floats[1] = info.normal.y;
                value.floats[2] = info.normal.z;
                value.floats[3] = -Dot(info.intersection, info.normal);
                value.ints[0] = info.colliderInstanceID;
                value.ints[1] = info.rigidBodyOrColliderInstanceID;
                cache->Insert(segment.start, segment.end - segment.start, value, parameters.voxelSize);
                SetWorldPlane(hits[i - first], value, local, state.worldToLocal);
            }
            else
            {
                Vector3f point = info.intersection, normal = info.normal;
                if (local)
                {
                    point = state.worldToLocal.MultiplyPoint3(point);
                    normal = state.worldToLocal.MultiplyVector3(normal);
                }
                SetPlane(hits[i - first], point, normal, info.colliderInstanceID, info.rigidBodyOrColliderInstanceID);
                // The ray spans exactly this step's motion.
                hits[i - first].directHit = true;
            }
        }
    }

    if (cache)
    {
        // Outside the window the particles take what earlier rays found near
        // them.
        for (size_t i = first; i < count; ++i)
        {
            if (i >= windowStart && i < windowEnd)
                continue;
            Vector3f start, end;
            rayOf(i, start, end);
            CollisionCacheValue value;
            if (cache->Lookup(start, end - start, value, parameters.voxelSize))
                SetWorldPlane(hits[i - first], value, local, state.worldToLocal);
        }
    }
    return rays;
}

void CollideParticle(const ParticleSystemSettings& settings, ParticleSystemState& state, ParticleBuffer& buffer,
                     size_t index, const CollisionParameters& parameters, const Vector3f& position,
                     const Vector3f& velocity, const Vector3f& contact, const CollisionHit& hit)
{
    const Vector3f& n = hit.normal;
    const Vector3f o = position - contact;
    const Vector3f reflected = (o - n * (2.0f * Dot(o, n))) * parameters.speedFactor;
    buffer.position[index] = contact + reflected - n * (parameters.normalMultiplier * Dot(reflected, n));
    const Vector3f w = (velocity - n * (2.0f * Dot(velocity, n))) * parameters.speedFactor;
    buffer.velocity[index] = w - n * (parameters.normalMultiplier * Dot(w, n)) - buffer.animatedVelocity[index];
    EmitEventSubEmitters(settings, state, buffer, SubEmitterKind::Collision, index);
    buffer.lifetime[index] -= parameters.lifetimeLoss * buffer.startLifetime[index];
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
        if (buffer.lifetime[i] < 0.0f || SqrMagnitude(after) < parameters.minKillSpeedSquared)
        {
            // The last particle takes the slot and is examined in turn.
            hit = hits[count - 1 - first];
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
    buffer.SetUsesCollisionEvents(module.m_SendCollisionMessages);
    CollisionParameters parameters;
    parameters.normalMultiplier = 1.0f - module.m_Bounce;
    parameters.lifetimeLoss = module.m_LifetimeLoss;
    parameters.minKillSpeedSquared = module.m_MinKillSpeed * module.m_MinKillSpeed;
    parameters.particleRadius = module.m_ParticleRadius;
    parameters.speedFactor = 1.0f - module.m_Dampen;
    parameters.planeCache = module.m_Quality > 0 ? &module.m_PlaneCache : nullptr;
    parameters.raycastBudget = std::max<int64_t>(state.raycastBudget, 0);
    parameters.windowStart = state.raycastCursor < count ? std::max(state.raycastCursor, first) : first;
    parameters.voxelSize = module.m_VoxelSize;
    parameters.raycast = nullptr;

    // Every slot is written by the hit search before it is read.
    DynamicArray<CollisionHit> hits(kMemParticles);
    if (!hits.resize_uninitialized(count - first, false))
        return;

    if (module.m_Type != CollisionType::Planes)
    {
        // Without a raycast service nothing is hit: the particles move on.
        parameters.raycast = GetRaycastInterface();
        const size_t rays = parameters.raycast ? FindWorldHits(hits.data(), settings, state, buffer, parameters,
                                                               first, module.m_CollidesWith, dt)
                                               : 0;
        state.raycastCursor = parameters.windowStart + size_t(parameters.raycastBudget);
        state.raycastBudget = std::max<int64_t>(parameters.raycastBudget - int64_t(rays), 0);
        if (parameters.raycast)
        {
            ResolveCollisions(true, settings, state, buffer, parameters, hits.data(), first, dt);
            if (buffer.GetUsesCollisionEvents())
                buffer.collisionEvents.SortActive();
        }
        return;
    }

    const bool anyHit = FindPlaneHits(hits.data(), state, buffer, parameters, first);
    // Planes cast no rays: the budget stays whole.
    state.raycastCursor = parameters.windowStart + size_t(parameters.raycastBudget);
    state.raycastBudget = parameters.raycastBudget;

    if (anyHit)
    {
        ResolveCollisions(false, settings, state, buffer, parameters, hits.data(), first, dt);
        if (buffer.GetUsesCollisionEvents())
            buffer.collisionEvents.SortActive();
    }
}
