/*
 * Binds the shared capped-list templates to spawned effects, with a larger default capacity and
 * the same create-on-first-use behaviour in Add and SetCapacity.
 */
#include "Game/Battle/Hits/EffectCapList.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void EffectCapList::ctor() { capacity = 30; }

void EffectCapList::Awake() { CappedObjects::RegisterIfFirst(this); }

Ref<EffectCapList> EffectCapList::CreateHolder() { return CappedObjects::CreateItemsHolder<EffectCapList>(kClassName); }

// Eviction drops one entry per Add, so a lowered capacity holds only because the registered list
// is emptied first.
void EffectCapList::SetCapacity(int32_t newCapacity) { CappedObjects::SetCapacity<EffectCapList>(newCapacity); }

void EffectCapList::DestroyAll() { CappedObjects::DestroyAllItems<EffectCapList>(); }

void EffectCapList::Add(Ref<KeltoEngine::GameObject> object) { CappedObjects::AddParented<EffectCapList>(object); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::EffectCapList, "Assembly-CSharp", "Game", "EffectCapList") {}
