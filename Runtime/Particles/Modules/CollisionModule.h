#pragma once
// CollisionModule: particles bounce off up to six planes given by scene
// transforms, or off the physics world. Each step it finds the plane every
// particle may hit, moves colliding particles back to the contact, reflects
// their velocity with dampen and bounce, shortens their lifetime, fires the
// collision sub-emitters, records collision events for the collision
// messages, and kills particles that became too slow or ran out of life.
//
// World collisions are to cast batched rays through the ray-cast service
// (IRaycast::BatchRaycast); that is not wired yet: UpdateCollision returns
// early for the World type and the particles move on unchanged (FindWorldHits
// is the seam, not yet called). The plane cache keeps world planes between
// frames for quality above 0.
//
// Thread: CapturePlanes on the main thread before the jobs; UpdateCollision
// in the system's job.

#include "Runtime/Core/Geometry/CollisionCache.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class ParticleSystem;
struct ParticleSystemSettings;
struct ParticleSystemState;

enum class CollisionType : int32_t
{
    Planes = 0,
    World = 1, // any value but 0
};

inline constexpr int kMaxCollisionPlanes = 6;
inline constexpr float kNoCollisionDistance = 3.4028235e38f;

struct CollisionModule
{
    bool m_Enabled = false;
    CollisionCache m_PlaneCache; // world planes by ray start cell and direction (quality above 0)
    CollisionType m_Type = CollisionType::Planes;
    float m_Dampen = 0.0f;       // fraction of the speed lost at a bounce
    float m_Bounce = 1.0f;       // fraction of the normal velocity kept
    float m_LifetimeLoss = 0.0f; // fraction of the start lifetime removed per collision
    float m_MinKillSpeed = 0.0f;
    float m_ParticleRadius = 0.01f; // planes only
    int32_t m_CollidesWith = -1;    // layer mask of the world rays
    int32_t m_Quality = 0;
    float m_VoxelSize = 0.5f;
    bool m_SendCollisionMessages = false;
    int32_t m_Planes[kMaxCollisionPlanes] = {}; // Transform instance IDs; 0 for none
};

// One particle's hit of a step.
struct CollisionHit
{
    Vector3f normal;
    float distance = kNoCollisionDistance; // plane distance; kNoCollisionDistance: no hit
    bool directHit = false;                // a world ray over exactly this step's motion
    int32_t colliderInstanceID = 0;
    int32_t receiverInstanceID = 0;
};

struct CollisionParameters
{
    float normalMultiplier; // 1 - bounce
    float lifetimeLoss;
    float minKillSpeedSquared;
    float particleRadius;
    float speedFactor;      // 1 - dampen
    CollisionCache* planeCache; // null at quality 0
    int64_t raycastBudget;
    size_t windowStart;
    float voxelSize;
};

// Main thread: the plane equations (normal, d) of the resolvable plane
// transforms, in the simulation's space.
void CapturePlanes(const CollisionModule& module, const ParticleSystemSettings& settings, ParticleSystemState& state);
void ReleasePlanes(ParticleSystemState& state);
// The collision step for particles [first, count) of a step of dt.
void UpdateCollision(CollisionModule& module, const ParticleSystemSettings& settings, ParticleSystemState& state,
                     ParticleBuffer& buffer, size_t first, float dt);
// True when some particle has a hit.
bool FindPlaneHits(CollisionHit* hits, const ParticleSystemState& state, const ParticleBuffer& buffer,
                   const CollisionParameters& parameters, size_t first);
// Returns the number of rays cast; none yet (no ray is cast).
size_t FindWorldHits(CollisionHit* hits, const ParticleSystemSettings& settings, const ParticleSystemState& state,
                     const ParticleBuffer& buffer, const CollisionParameters& parameters, size_t first,
                     int32_t layerMask, float dt);
void ResolveCollisions(bool world, const ParticleSystemSettings& settings, ParticleSystemState& state,
                       ParticleBuffer& buffer, const CollisionParameters& parameters, CollisionHit* hits,
                       size_t first, float dt);
void CollideParticle(const ParticleSystemSettings& settings, ParticleSystemState& state, ParticleBuffer& buffer,
                     size_t index, const CollisionParameters& parameters, const Vector3f& position,
                     const Vector3f& velocity, const Vector3f& contact, const CollisionHit& hit);
