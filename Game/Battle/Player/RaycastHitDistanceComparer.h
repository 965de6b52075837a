#pragma once
// Game.RaycastHitDistanceComparer: orders the hits of a ray shot nearest
// first for the class library's array sort (IComparer; the hits reach it
// boxed). Stateless. Equal distances compare equal and the sort is not
// stable, so such hits keep no defined order.

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class RaycastHitDistanceComparer : public System::Object
{
    KELTO_MANAGED_CLASS(RaycastHitDistanceComparer, System::Object)

public:
    // 0 when either is not a RaycastHit; else -1, 0 or 1 by distance, a NaN
    // below every number and equal to another NaN.
    KELTO_METHOD(public_virtual, int32_t, Compare, (Ref<System::Object> a, Ref<System::Object> b));
};
} // namespace Game
