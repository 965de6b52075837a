#include "Game/Battle/Hits/ImpactEffects.h"

#include "Game/Battle/BattleController.h"
#include "Game/Core/NotBuilt.h"
#include "Game/Data/GameData.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void ImpactEffects::ctor()
{
    useSurfaceEffect1 = true;
    useSurfaceEffect2 = true;
    useSurfaceEffect3 = true;
    useSurfaceEffect4 = true;
    useMarks = true;
    lobbedProjectileSpeed = 20.0f;
    directProjectileSpeed = 76.0f;
    secondaryShotEffects = Array<KeltoEngine::GameObject>::New(2);
    minimumDamage = 10;
    recordedTags = New<System::Collections::Generic::List<System::String>>();
}

float ImpactEffects::GetWeaponStat(int32_t row, int32_t item, int32_t column)
{
    return GameData::Statics().weaponStats[row][item][column];
}

// Not built yet: raises, naming itself.
Ref<Array<int32_t>> ImpactEffects::ProcessHit(KeltoEngine::RaycastHit, int32_t, int32_t, int32_t)
{
    NotBuilt("ImpactEffects::ProcessHit");
}
void ImpactEffects::LaunchProjectile(int32_t, bool, KeltoEngine::Vector3, KeltoEngine::Vector3)
{
    NotBuilt("ImpactEffects::LaunchProjectile");
}
void ImpactEffects::FireMuzzleEffect(int32_t, KeltoEngine::Vector3) { NotBuilt("ImpactEffects::FireMuzzleEffect"); }
void ImpactEffects::FireSecondaryShotEffect(int32_t, KeltoEngine::Vector3)
{
    NotBuilt("ImpactEffects::FireSecondaryShotEffect");
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ImpactEffects, "Assembly-CSharp", "Game", "ImpactEffects") {}
