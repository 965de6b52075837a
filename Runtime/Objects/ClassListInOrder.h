// A module's class list in its own order (no include guard: one use per
// class-list source). Before including it, claim the module's rows with
//     #define KELTO_CLASS_OWNER_<Owner> KELTO_CLASS_OWNED
// and name the order array and the module:
//     #define KELTO_CLASS_ORDER kPhysicsModuleClassOrder
//     #define KELTO_CLASS_ORDER_OWNER "Physics"
// It checks at compile time that every claimed row is in the order, and
// defines RegisterOwnedClassesInOrder(), which registers the claimed rows in
// that order (IDs of the order without a claimed row are passed over).

#include "Runtime/Objects/ClassListRegistration.h"

namespace
{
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
        for (int32_t ordered : KELTO_CLASS_ORDER)
            listed = listed || ordered == id;
        if (!listed)
            return false;
    }
    return true;
}
static_assert(EveryOwnedClassIsOrdered(), "a class owned by " KELTO_CLASS_ORDER_OWNER " is missing from its order");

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

void RegisterOwnedClassesInOrder()
{
    for (int32_t classID : KELTO_CLASS_ORDER)
        RegisterIfOwned(classID);
}
} // namespace
