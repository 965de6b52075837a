#pragma once
// What the animation tests and the clip fuzz target share: the object model
// started with the class lists up to the animation classes (extra classes
// registered by the caller before the class table is built), and objects
// made as code makes them. Main thread.

#include "Runtime/Objects/ObjectDefines.h"

#include <functional>

// Object model, event manager, common strings, the renamed-field registry,
// messages, the objects, serialization and animation class lists and their
// class hooks. registerExtra runs before the class table is built and
// registerHandlers before the message table is built. Stop undoes it.
void StartAnimationEngine(const std::function<void()>& registerExtra = {},
                          const std::function<void()>& registerHandlers = {});
void StopAnimationEngine();

// A new runtime object of the class: instance ID, defaults, woken.
template<class T>
T* NewAnimationObject()
{
    T* object = KELTO_NEW(T, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(object);
    object->ResetToDefaults();
    object->AwakeAfterLoad(kAwakePlain);
    return object;
}
