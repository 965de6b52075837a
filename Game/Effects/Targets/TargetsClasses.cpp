/*
 * Calls GetClass on the folder's twelve script types and drops the results, so one call to
 * RegisterTargetsClasses reaches them all. Nothing here finds classes by itself: a class added to
 * the folder needs its include above and its own line in the function.
 */
#include "Game/Effects/Targets/TargetsClasses.h"

#include "Game/Effects/Targets/CatchZone.h"
#include "Game/Effects/Targets/DebrisSwap.h"
#include "Game/Effects/Targets/ExplosionBehaviour.h"
#include "Game/Effects/Targets/FlyingTarget.h"
#include "Game/Effects/Targets/IntervalSpawnEntry.h"
#include "Game/Effects/Targets/IntervalSpawner.h"
#include "Game/Effects/Targets/JointCluster.h"
#include "Game/Effects/Targets/LaunchSpawnEntry.h"
#include "Game/Effects/Targets/LaunchSpawner.h"
#include "Game/Effects/Targets/SpawnerBase.h"
#include "Game/Effects/Targets/TargetCatcher.h"
#include "Game/Effects/Targets/TargetWatcher.h"

namespace Game
{
// Each class of the folder, one line: "Class::GetClass();".
void RegisterTargetsClasses()
{
    TargetWatcher::GetClass();
    TargetCatcher::GetClass();
    JointCluster::GetClass();
    DebrisSwap::GetClass();
    SpawnerBase::GetClass();
    IntervalSpawnEntry::GetClass();
    IntervalSpawner::GetClass();
    LaunchSpawnEntry::GetClass();
    LaunchSpawner::GetClass();
    FlyingTarget::GetClass();
    ExplosionBehaviour::GetClass();
    CatchZone::GetClass();
}
} // namespace Game
