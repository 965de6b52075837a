#pragma once
// The load awake queue lives with the object model, which wakes activated and
// cloned objects with it too; loading code may keep including it from here.
#include "Runtime/Objects/LoadAwakeQueue.h"
