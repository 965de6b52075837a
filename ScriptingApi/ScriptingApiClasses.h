#pragma once
// The managed engine API's classes, registered as one list: the function the
// engine image ("KeltoEngine") hands to aotrun_add_image calls it.
//
// Thread: the thread that starts the scripting runtime.

// Registers every class of the scripting API (each class's GetClass()).
void RegisterScriptingApiClasses();
