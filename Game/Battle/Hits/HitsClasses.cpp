#include "Game/Battle/Hits/HitsClasses.h"

#include "Game/Battle/Hits/DebrisCapList.h"
#include "Game/Battle/Hits/EffectCapList.h"
#include "Game/Battle/Hits/ExplosionDamage.h"
#include "Game/Battle/Hits/HideAndRespawn.h"
#include "Game/Battle/Hits/HitReceiver.h"
#include "Game/Battle/Hits/ImpactCapList.h"
#include "Game/Battle/Hits/ImpactEffects.h"
#include "Game/Battle/Hits/MarkCapList.h"
#include "Game/Battle/Hits/MarkGroupCapList.h"
#include "Game/Battle/Hits/MeshHitTest.h"
#include "Game/Battle/Hits/ProceduralMark.h"
#include "Game/Battle/Hits/Projectile.h"
#include "Game/Battle/Hits/RespawnEntry.h"
#include "Game/Battle/Hits/RespawnQueue.h"
#include "Game/Battle/Hits/StickyProjectile.h"
#include "Game/Battle/Hits/TweenToPoint.h"

namespace Game
{
// Each class of the folder, one line: "Class::GetClass();".
void RegisterHitsClasses()
{
    DebrisCapList::GetClass();
    ImpactCapList::GetClass();
    MarkCapList::GetClass();
    EffectCapList::GetClass();
    MarkGroupCapList::GetClass();
    RespawnEntry::GetClass();
    RespawnQueue::GetClass();
    ImpactEffects::GetClass();
    HitReceiver::GetClass();
    HideAndRespawn::GetClass();
    ExplosionDamage::GetClass();
    ProceduralMark::GetClass();
    TweenToPoint::GetClass();
    Projectile::GetClass();
    ProjectileLauncher::GetClass();
    StickyProjectile::GetClass();
    MeshHitTest::GetClass();
}
} // namespace Game
