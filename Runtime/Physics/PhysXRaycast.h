#pragma once
// PhysXRaycast: the engine's ray-cast service (IRaycast) on the physics
// manager's main scene. The physics manager's class hook creates it before
// the kit SDK and registers it with SetRaycastInterface; its clean-up hook
// releases it and clears the slot.
//
// Thread: Raycast on the main thread; BatchRaycast from any thread, several
// at once, while nothing changes the main scene. The scene-level candidate
// search runs unlocked (the kit allows it); the per-shape ray casts take
// the service's light-weight lock one at a time.

#include "Runtime/Objects/IRaycast.h"

#include "Runtime/Core/Threads/Semaphore.h"

class PhysXRaycast final : public IRaycast
{
public:
    // The candidate shapes one batch considers: the first the kit returns.
    static constexpr uint32_t kMaxCandidates = 256;

    size_t BatchRaycast(const DynamicArray<BatchedRaycast>& segments, BatchedRaycastResult* results,
                        int32_t layerMask, bool staticOnly) override;
    bool Raycast(const Ray& ray, int32_t layerMask, HitInfo& hit, float maxDistance) override;

private:
    SemaphoreLock m_Lock;
};

// Creates the service (label "Physics") and registers it; a second call does
// nothing. Release unregisters and frees it.
void CreatePhysXRaycast();
void ReleasePhysXRaycast();
