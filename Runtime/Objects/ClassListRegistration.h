#pragma once
// Building blocks of an area's class list (see ClassList.h, step 4): the
// expansion KELTO_REGISTER_IF_OWNED(id, name, kind, owner) records the class
// callbacks of every table row whose owner the area claimed with
//     #define KELTO_CLASS_OWNER_<Owner> KELTO_CLASS_OWNED
// and expands to nothing for every other row, so rows of other areas (and
// Pending rows) never name a C++ type.

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"

#include <cstdint>

// Owner test: KELTO_CLASS_OWNER_<Owner> expands to two arguments only when the
// area defined it as KELTO_CLASS_OWNED, which shifts 1 into second place.
#define KELTO_CLASS_OWNED ~, 1
#define KELTO_CLASS_SECOND_(a, b, ...) b
#define KELTO_CLASS_IS_OWNED_EXPANDED_(...) KELTO_CLASS_SECOND_(__VA_ARGS__, 0, ~)
#define KELTO_CLASS_IS_OWNED_(owner) KELTO_CLASS_IS_OWNED_EXPANDED_(KELTO_CLASS_OWNER_##owner)
#define KELTO_CLASS_CAT_(a, b) KELTO_CLASS_CAT_EXPANDED_(a, b)
#define KELTO_CLASS_CAT_EXPANDED_(a, b) a##b
#define KELTO_CLASS_WHEN_0(...)
#define KELTO_CLASS_WHEN_1(...) __VA_ARGS__

#define KELTO_REGISTER_IF_OWNED(id, name, kind, owner)                                                        \
    KELTO_CLASS_CAT_(KELTO_CLASS_WHEN_, KELTO_CLASS_IS_OWNED_(owner))(                                        \
        RegisterListedClass<name, id, ClassKind::kind>();)

namespace ClassListDetail
{
// A hook counts only when the class declares it itself: an inherited hook
// belongs to the base's row and must not run twice.
#define KELTO_CLASS_OWN_HOOK_(Hook)                                                                           \
    template<class T>                                                                                         \
    ClassHookFunction Own##Hook()                                                                             \
    {                                                                                                         \
        if constexpr (requires { &T::Hook; })                                                                 \
        {                                                                                                     \
            if constexpr (requires { &T::Super::Hook; })                                                      \
            {                                                                                                 \
                if (&T::Hook == &T::Super::Hook)                                                              \
                    return nullptr;                                                                           \
            }                                                                                                 \
            return &T::Hook;                                                                                  \
        }                                                                                                     \
        else                                                                                                  \
            return nullptr;                                                                                   \
    }
KELTO_CLASS_OWN_HOOK_(InitializeClass)
KELTO_CLASS_OWN_HOOK_(PostInitializeClass)
KELTO_CLASS_OWN_HOOK_(CleanupClass)
#undef KELTO_CLASS_OWN_HOOK_
} // namespace ClassListDetail

// Records one listed class: its register function and its own hooks. A class
// whose row is filled already is skipped silently; BaseOnly classes get no row
// (their derived classes' register functions register them).
template<class T, int32_t ID, ClassKind Kind>
void RegisterListedClass()
{
    static_assert(T::kClassID == ID, "the class's kClassID differs from its ClassList.h row");
    if constexpr (Kind != ClassKind::BaseOnly)
    {
        RegisterListedClassCallbacks(ID, &T::RegisterClass, ClassListDetail::OwnInitializeClass<T>(),
                                     ClassListDetail::OwnPostInitializeClass<T>(),
                                     ClassListDetail::OwnCleanupClass<T>());
    }
}
