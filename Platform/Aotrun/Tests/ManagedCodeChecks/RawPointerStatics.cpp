// Raw managed pointers in native memory that no allocator check sees:
// scripts/check-managed-code must report each one (ctest checks the lines).
#include "Platform/Aotrun/Managed.h"

#include <array>

namespace Fixture
{
using namespace Aotrun;

class Enemy : public System::Object
{
    KELTO_MANAGED_CLASS(Enemy, System::Object)
    KELTO_FIELD(public, int32_t, health);
};

Enemy* g_LastSpawned = nullptr;
static std::array<Enemy*, 4> s_Squad;

inline Ref<Enemy> Remember(Ref<Enemy> enemy)
{
    static Enemy* s_First = enemy.Get();
    Enemy* local = enemy.Get(); // a local lives on the scanned stack
    return local ? Ref<Enemy>(s_First) : enemy;
}

class Tracker : public System::Object
{
    KELTO_MANAGED_CLASS(Tracker, System::Object)
    static Enemy* s_Target;
};
} // namespace Fixture
