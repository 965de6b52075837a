/*
 * Binds the shared capped-list templates to debris; the static calls act on the registered
 * instance, and Add creates one when there is none.
 */
#include "Game/Battle/Hits/DebrisCapList.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// With the default of one slot, adding a second piece of debris destroys the first.
void DebrisCapList::ctor() { capacity = 1; }

void DebrisCapList::Awake() { CappedObjects::RegisterIfFirst(this); }

Ref<DebrisCapList> DebrisCapList::CreateHolder() { return CappedObjects::CreateItemsHolder<DebrisCapList>(kClassName); }

void DebrisCapList::SetCapacity(int32_t newCapacity) { CappedObjects::SetCapacity<DebrisCapList>(newCapacity); }

void DebrisCapList::DestroyAll() { CappedObjects::DestroyAllItems<DebrisCapList>(); }

void DebrisCapList::Add(Ref<KeltoEngine::GameObject> object) { CappedObjects::AddParented<DebrisCapList>(object); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::DebrisCapList, "Assembly-CSharp", "Game", "DebrisCapList") {}
