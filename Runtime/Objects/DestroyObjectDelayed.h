#pragma once
// Destroying an object after a delay: a delayed call on the object rather than
// a timer of its own, so that the destruction is dropped when the object is
// gone by the time it is due, and runs in the ordinary passes of the frame
// (the fixed-step pass and the passes after Update and after LateUpdate).
//
// Thread: main thread only.

#include "Runtime/Objects/ObjectsFwd.h"

// Schedules DestroyObjectCallback on the object (instance ID 0 for null: the
// call is dropped when due) with the delay in seconds and no repetition. A
// delay of 0 is due in the next matching pass. Nothing happens without a
// delayed-call manager.
void DestroyObjectDelayed(Object* object, float delay);

// The delayed call's body: DestroyObjectChecked(object) with every refusal
// rule of immediate destruction.
void DestroyObjectCallback(Object* object, void* userData);
