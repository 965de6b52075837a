#pragma once
// What the animation tests and the clip fuzz target share: the object model
// started with the class lists up to the animation classes (extra classes
// registered by the caller before the class table is built), and objects
// made as code makes them. Main thread.

#include "Runtime/Objects/ObjectDefines.h"

#include <cstdint>
#include <functional>
#include <vector>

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

class AnimationClip;
// A legacy clip over [0, length] whose one position curve moves x of the
// transform at path with the clip time (x equals the time); with turn also a
// rotation curve from no turn to a quarter turn about y over the clip.
AnimationClip* NewLegacyTestClip(const char* name, int32_t wrapMode, float length, const char* path = "",
                                 bool turn = false);

class Animation;
// A game object of that name with a transform and an Animation component
// that lists clips and does not play automatically; its states are not
// built yet.
Animation* NewLegacyTestAnimation(const char* name, const std::vector<AnimationClip*>& clips);
