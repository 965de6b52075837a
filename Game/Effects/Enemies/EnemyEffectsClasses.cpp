#include "Game/Effects/Enemies/EnemyEffectsClasses.h"

#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/Enemies/EffectSpawner.h"
#include "Game/Effects/Enemies/RagdollImpact.h"

namespace Game
{
// Each class of the folder, one line: "Class::GetClass();".
void RegisterEnemyEffectsClasses()
{
    EffectSpawner::GetClass();
    EffectAttachment::GetClass();
    RagdollImpact::GetClass();
}
} // namespace Game
