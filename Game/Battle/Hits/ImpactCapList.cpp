#include "Game/Battle/Hits/ImpactCapList.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void ImpactCapList::ctor() { capacity = 1; }

void ImpactCapList::Awake() { CappedObjects::RegisterIfFirst(this); }

Ref<ImpactCapList> ImpactCapList::CreateHolder() { return CappedObjects::CreateItemsHolder<ImpactCapList>(kClassName); }

void ImpactCapList::SetCapacity(int32_t newCapacity) { CappedObjects::SetCapacity<ImpactCapList>(newCapacity); }

void ImpactCapList::DestroyAll() { CappedObjects::DestroyAllItems<ImpactCapList>(); }

void ImpactCapList::Add(Ref<KeltoEngine::GameObject> object) { CappedObjects::AddParented<ImpactCapList>(object); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::ImpactCapList, "Assembly-CSharp", "Game", "ImpactCapList") {}
