#pragma once
// The 3D physics module's class list, called from the player's start-up list
// after the lists of the areas below it. It registers the classes of
// ClassList.h owned by Physics in the module's own order (below), which
// initialise hooks then follow; a class not built yet keeps its Pending row
// and is passed over.

#include <cstdint>

inline constexpr int32_t kPhysicsModuleClassOrder[] = {
    54,  // Rigidbody
    55,  // PhysicsManager
    56,  // Collider
    57,  // Joint
    59,  // HingeJoint
    64,  // MeshCollider
    65,  // BoxCollider
    75,  // ConstantForce
    134, // PhysicMaterial
    135, // SphereCollider
    136, // CapsuleCollider
    138, // FixedJoint
    140, // RaycastCollider
    143, // CharacterController
    144, // CharacterJoint
    145, // SpringJoint
    146, // WheelCollider
    153, // ConfigurableJoint
    183, // Cloth
    160, // InteractiveCloth
    161, // ClothRenderer
    163, // SkinnedCloth
    154, // TerrainCollider (the terrain's collider, registered with the physics classes)
};

void RegisterPhysicsClasses();
