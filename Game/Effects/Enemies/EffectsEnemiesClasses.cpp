#include "Game/Effects/Enemies/EffectsEnemiesClasses.h"

#include "Game/Effects/Enemies/EffectAttachment.h"

namespace Game
{
// Each class of the folder, one line: "Class::GetClass();".
void RegisterEffectsEnemiesClasses()
{
    EffectAttachment::GetClass();
}
} // namespace Game
