/*
 * Ranks two boxed ray hits by distance for an array sort, testing type, then NaN, then order.
 */
#include "Game/Battle/Player/RaycastHitDistanceComparer.h"

#include "ScriptingApi/Physics/RaycastHit.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Collections/IComparer.h"

#include <cmath>

namespace Game
{
int32_t RaycastHitDistanceComparer::Compare(Ref<System::Object> a, Ref<System::Object> b)
{
    if (!Is<KeltoEngine::RaycastHit>(a) || !Is<KeltoEngine::RaycastHit>(b))
        return 0;
    const float x = Unbox<KeltoEngine::RaycastHit>(a.Get()).get_distance();
    const float y = Unbox<KeltoEngine::RaycastHit>(b.Get()).get_distance();
    // The framework's float order: NaN first, equal to itself.
    if (std::isnan(x))
        return std::isnan(y) ? 0 : -1;
    if (std::isnan(y))
        return 1;
    // Only two numbers get here. A NaN would fail both tests and so tie with 3 and 5 alike, an
    // order no sort can rely on.
    return x < y ? -1 : (x > y ? 1 : 0);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::RaycastHitDistanceComparer, "Assembly-CSharp", "Game", "RaycastHitDistanceComparer")
{
    // ShootRay passes the comparer to the sort as this interface.
    c.Implements<System::Collections::IComparer>();
}
