/*
 * Applies one flag to a list of objects a single time at start; without a list it does nothing.
 */
#include "Game/Effects/ObjectActivator.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// Clearing activate makes the same list one to switch off.
void ObjectActivator::ctor() { activate = true; }

void ObjectActivator::Start()
{
    if (!targets)
        return;
    for (int32_t i = 0; i < targets->Length(); ++i)
        if (Ref<KeltoEngine::GameObject> target = targets[i])
            target->SetActiveRecursively(activate);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ObjectActivator, "Assembly-CSharp", "Game", "ObjectActivator") {}
