#pragma once
// The "EventManager": the fixed-block pool that every object event entry comes
// from (4096-byte blocks of label "PoolAlloc"; the pool itself uses label
// "Manager"). It lives from runtime start to runtime clean-up; if an event is
// added before CreateEventManager ran, the pool is created then.
//
// Main thread only: the pool takes no lock.

#include <cstddef>

// Initialise and clean-up callbacks. DestroyEventManager frees every block:
// no object may still hold events by then.
void CreateEventManager();
void DestroyEventManager();

// Entries handed out and not yet returned (diagnostics and tests).
size_t GetEventManagerLiveEntryCount();
