/*
 * Registers the physics classes by setting macros and then including a list header that expands
 * with them. The order comes from kPhysicsModuleClassOrder, not from the includes or the numeric
 * ids: 183 stands before 160.
 */
#include "Runtime/Physics/PhysicsClassList.h"

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/RaycastCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/WheelCollider.h"

using Kelto::Cloth;
using Kelto::InteractiveCloth;
using Kelto::Joint;
using Kelto::SkinnedCloth;

// These must stand before the include below, which uses them: they select the rows owned by
// Physics and supply the order array and the owner's name.
#define KELTO_CLASS_OWNER_Physics KELTO_CLASS_OWNED
#define KELTO_CLASS_ORDER kPhysicsModuleClassOrder
#define KELTO_CLASS_ORDER_OWNER "Physics"
#include "Runtime/Objects/ClassListInOrder.h"

void RegisterPhysicsClasses() { RegisterOwnedClassesInOrder(); }
