#pragma once
// Script components with "OnRenderImage" become image filters of their game
// object's camera while they are enabled. The camera's filter lists live in
// the frame render above this area, which fills the add and remove entries
// at start-up; absent entries mean there are no cameras to attach to.
//
// Main thread only.

class Object;

struct ScriptImageFilterHooks
{
    // Registers behaviour on the camera of its game object (if any).
    void (*addImageFilter)(Object& behaviour, bool transformsToLDR, bool afterOpaque) = nullptr;
    void (*removeImageFilter)(Object& behaviour) = nullptr;
};

const ScriptImageFilterHooks& GetScriptImageFilterHooks();
void SetScriptImageFilterHooks(const ScriptImageFilterHooks& hooks);

// The filter step of a script component: its pending start, then
// "OnRenderImage" (source, destination) with the textures' wrappers (null for
// the back buffer). A behaviour that is not a script component is ignored.
void RunScriptImageFilter(Object* behaviour, Object* source, Object* destination);
