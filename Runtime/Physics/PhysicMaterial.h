#pragma once
// PhysicMaterial (class 134): surface friction and bounce. Each loaded
// material owns one kit material in the main scene from its first
// AwakeAfterLoad to its destruction; colliders put that material's index into
// their shapes, and the manager's default material is copied into the kit's
// index 0, which shapes without a material use. Field changes reach the kit
// only at the next AwakeAfterLoad. Stored as "dynamicFriction",
// "staticFriction", "bounciness" (formerly "bouncyness"), "frictionCombine",
// "bounceCombine", "frictionDirection2", "dynamicFriction2",
// "staticFriction2".
//
// Thread: main thread only.

#include "Runtime/Objects/NamedObject.h"

#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>

namespace PhysicsKit
{
class Material;
}

class PhysicMaterial : public NamedObject
{
    KELTO_DECLARE_OBJECT(PhysicMaterial, NamedObject)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    PhysicMaterial(MemLabel label, ObjectCreationMode mode);
    ~PhysicMaterial() override;

    static void InitializeClass();

    // Releases the kit material.
    bool CleanupBeforeDestroy() override;
    // Creates or updates the kit material from the fields (bounciness clamped
    // to [0, 1]; an anisotropy direction shorter than 0.1 turns anisotropy
    // off); the manager's default material also refreshes index 0.
    void AwakeAfterLoad(AwakeMode mode) override;
    void ResetToDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The kit material index; -1 before the kit material exists.
    int32_t GetMaterialIndex() const { return m_MaterialIndex; }
    PhysicsKit::Material* GetKitMaterial() const { return m_Material; }
    // Loads this material's kit settings into the main scene's index 0.
    void CopyToDefaultMaterial();
    // Kit links, rewritten by the manager when it recreates the scene.
    void SetKitMaterial(PhysicsKit::Material* material, int32_t index)
    {
        m_Material = material;
        m_MaterialIndex = index;
    }

    float dynamicFriction = 0.4f;
    float staticFriction = 0.4f;
    float bounciness = 0;
    int32_t frictionCombine = 0;
    int32_t bounceCombine = 0;
    Vector3f frictionDirection2{0, 0, 0};
    float dynamicFriction2 = 0;
    float staticFriction2 = 0;

private:
    void ReleaseKitMaterial();

    int32_t m_MaterialIndex = -1;
    PhysicsKit::Material* m_Material = nullptr;
};
