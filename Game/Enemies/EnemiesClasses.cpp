/*
 * Calls GetClass once on each of this folder's script classes and ignores what it returns; the
 * calls are made for their effect alone. RegisterEnemiesClasses takes no input and keeps no state
 * of its own, so a class that is added to the folder takes part once it has a line in the list.
 */
#include "Game/Enemies/EnemiesClasses.h"

#include "Game/Enemies/CharacterAnimator.h"
#include "Game/Enemies/CharacterAnimatorA.h"
#include "Game/Enemies/CharacterAnimatorB.h"
#include "Game/Enemies/CharacterAnimatorC.h"
#include "Game/Enemies/DestructibleAnimated.h"
#include "Game/Enemies/EnemyBase.h"
#include "Game/Enemies/EnemyKindA.h"
#include "Game/Enemies/EnemyKindB.h"
#include "Game/Enemies/EnemyKindC.h"
#include "Game/Enemies/EnemyKindD.h"
#include "Game/Enemies/EnemyKindE.h"
#include "Game/Enemies/EnemyKindF.h"
#include "Game/Enemies/SpawnPoint.h"
#include "Game/Enemies/TargetMarkers.h"

namespace Game
{
// Each class of the folder, one line: "Class::GetClass();".
void RegisterEnemiesClasses()
{
    SpawnPoint::GetClass();
    CharacterAnimator::GetClass();
    CharacterAnimatorA::GetClass();
    CharacterAnimatorB::GetClass();
    CharacterAnimatorC::GetClass();
    // Comes ahead of the enemy kinds below, which derive from it.
    EnemyBase::GetClass();
    TargetMarkers::GetClass();
    EnemyKindA::GetClass();
    EnemyKindC::GetClass();
    EnemyKindD::GetClass();
    EnemyKindB::GetClass();
    EnemyKindE::GetClass();
    EnemyKindF::GetClass();
    DestructibleAnimated::GetClass();
}
} // namespace Game
