#pragma once
// What every texture test program starts with: the object model with the
// texture classes and their hooks, and a texture of any kind made as code
// makes it.

#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Memory/Memory.h"

// Object model, event manager, the classes up to the textures, class hooks.
void StartTextureTestObjectModel();
// Destroys every object left, then takes the object model down again.
void StopTextureTestObjectModel();
// Every object in the instance-ID map, destroyed.
void DestroyAllTestObjects();

// A texture as code makes it: runtime instance ID, reset, woken with mode 4.
template<class T>
T* NewTextureFromCode()
{
    T* texture = KELTO_NEW(T, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(texture);
    texture->ResetToDefaults();
    texture->AwakeAfterLoad(AwakeMode(4));
    return texture;
}
