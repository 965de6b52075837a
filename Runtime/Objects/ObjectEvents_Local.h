#pragma once
// Object event entries and their pool (Runtime/Objects only).

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstddef>

// One block of the "EventManager" pool.
struct EventEntry
{
    void* userData;
    EventEntry* next;
    ObjectEventCallback callback; // null once removed during a delivery
};

// Returns every entry of a list to the pool (deferred while any delivery runs).
void FreeEventList(EventEntry* head);
