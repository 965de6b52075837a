#include "Runtime/Physics/PhysicsClassList.h"

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/RaycastCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"

#include "Runtime/Objects/ClassListRegistration.h"

#define KELTO_CLASS_OWNER_Physics KELTO_CLASS_OWNED

using Kelto::Joint;

namespace
{
// Physics-owned rows of the class table, by ID.
constexpr int32_t kOwnedClassIDs[] = {
#define KELTO_CLASS(id, name, base, kind, owner) KELTO_CLASS_CAT_(KELTO_CLASS_WHEN_, KELTO_CLASS_IS_OWNED_(owner))(id, )
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
    -1};

constexpr bool EveryOwnedClassIsOrdered()
{
    for (int32_t id : kOwnedClassIDs)
    {
        bool listed = id == -1;
        for (int32_t ordered : kPhysicsModuleClassOrder)
            listed = listed || ordered == id;
        if (!listed)
            return false;
    }
    return true;
}
static_assert(EveryOwnedClassIsOrdered(), "a class owned by Physics is missing from kPhysicsModuleClassOrder");

void RegisterIfOwned(int32_t classID)
{
    switch (classID)
    {
#define KELTO_CLASS(id, name, base, kind, owner)                                                                      \
    KELTO_CLASS_CAT_(KELTO_CLASS_WHEN_, KELTO_CLASS_IS_OWNED_(owner))(case id                                          \
                                                                      : RegisterListedClass<name, id, ClassKind::kind>(); \
                                                                      break;)
#include "Runtime/Objects/ClassList.h"
#undef KELTO_CLASS
    default:
        break;
    }
}
} // namespace

void RegisterPhysicsClasses()
{
    for (int32_t classID : kPhysicsModuleClassOrder)
        RegisterIfOwned(classID);
}
