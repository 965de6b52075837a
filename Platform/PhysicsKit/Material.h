#pragma once
// Material: friction and bounce of the shapes that name its index. Each scene
// has its own materials; index 0 always exists (the default) and cannot be
// released. A shape naming an index with no material uses index 0.
//
// Two touching shapes combine their materials' values by the higher of their
// two combine modes; friction is the combined dynamic friction (one
// coefficient for sliding and sticking), zero when either material has
// kDisableFriction; bounce is the combined restitution. Changes reach contacts
// made after them.
//
// Thread: the thread that owns the scene.

#include "Platform/PhysicsKit/PhysicsKitTypes.h"

namespace PhysicsKit
{
struct MaterialDesc
{
    float dynamicFriction = 0;
    float staticFriction = 0;   // stored; contacts use the dynamic friction
    float restitution = 0;      // 0 (no bounce) .. 1
    float dynamicFrictionV = 0; // along the anisotropy direction; stored
    float staticFrictionV = 0;  // stored
    Vec3 dirOfAnisotropy{1, 0, 0};
    uint32_t flags = 0;         // MaterialFlag bits
    CombineMode frictionCombineMode = CombineMode::kAverage;
    CombineMode restitutionCombineMode = CombineMode::kAverage;

    // Frictions at least 0, restitution in [0, 1], finite values, known
    // combine modes.
    bool isValid() const;
};

class Material
{
public:
    virtual uint16_t getMaterialIndex() const = 0;
    // An invalid descriptor is refused (kit error), nothing changes.
    virtual void loadFromDesc(const MaterialDesc& desc) = 0;
    virtual void saveToDesc(MaterialDesc& desc) const = 0;

    virtual void setDirOfAnisotropy(const Vec3& direction) = 0;
    virtual Vec3 getDirOfAnisotropy() const = 0;
    virtual void setFlags(uint32_t flags) = 0;
    virtual uint32_t getFlags() const = 0;

    virtual Scene& getScene() const = 0;

    void* userData = nullptr;

protected:
    virtual ~Material() = default;
};
} // namespace PhysicsKit
