/*
 * Removes entries from the front of a list, or all at once, destroying the objects behind them.
 */
#include "Game/Battle/Hits/CappedObjects.h"

namespace Game::CappedObjects
{
using KeltoEngine::GameObject;

void EvictOldest(const Ref<ObjectList>& items, int32_t capacity)
{
    // Capacity must be at least 1: with 0, even an empty list would go on to read entry 0.
    if (items->get_Count() < capacity)
        return;
    Ref<GameObject> oldest = items[0];
    if (oldest)
        KeltoEngine::Object::Destroy(oldest);
    // The entry goes even if its object was already destroyed, since it still takes up a slot.
    items->RemoveAt(0);
}

void DestroyAll(const Ref<ObjectList>& items)
{
    if (items->get_Count() == 0)
        return;
    for (Ref<GameObject> object : *items)
        if (object)
            KeltoEngine::Object::Destroy(object);
    items->Clear();
}
} // namespace Game::CappedObjects
