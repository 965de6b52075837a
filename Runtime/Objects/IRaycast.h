#pragma once
// IRaycast: the 3D physics scene's ray-cast service, reached through
// GetRaycastInterface (ModuleInterfaces.h; null when 3D physics is absent).
// Flares test their occlusion with Raycast, particle systems collide with the
// world through BatchRaycast.
//
// Thread: Raycast on the main thread. BatchRaycast also from job workers,
// several at once, while nothing changes the physics scene (between fixed
// steps).

#include "Runtime/Objects/RaycastSegment.h"

#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstddef>
#include <cstdint>

// One hit of the service: the world point and normal, the instance ID of the
// collider hit and of the object to notify (its attached rigid body, else the
// collider itself).
struct HitInfo
{
    Vector3f intersection;
    Vector3f normal;
    int32_t colliderInstanceID = 0;
    int32_t rigidBodyOrColliderInstanceID = 0;
};

using BatchedRaycast = BasicRaycastSegment<Vector3f>;

struct BatchedRaycastResult
{
    int32_t index = 0;  // of the segment in the batch
    HitInfo hit;
};

class IRaycast
{
public:
    virtual ~IRaycast() = default;
    // Each segment's nearest solid (non-trigger) hit between its start and
    // end, written in segment order into results (room for one per
    // segment); returns the number written. staticOnly: colliders without a
    // rigid body only. Segments shorter than 1e-6 hit nothing.
    virtual size_t BatchRaycast(const DynamicArray<BatchedRaycast>& segments, BatchedRaycastResult* results,
                                int32_t layerMask, bool staticOnly) = 0;
    // The nearest hit along the ray (unit direction) within maxDistance
    // (+infinity allowed) on the mask's layers.
    virtual bool Raycast(const Ray& ray, int32_t layerMask, HitInfo& hit, float maxDistance) = 0;
};
