#pragma once
// Calls into the script instance of an engine object - the managed object
// linked to it as its wrapper, which for a script component is the instance
// of its script class.
//
// Thread: main thread.

class Object;

// Calls the script instance's instance method `name` that takes no
// parameters (the class's own or a base class's). Exceptions are logged,
// tagged with the object's instance ID. False when the object has no script
// instance or the class has no such method (nothing is logged then).
bool CallScriptMethodByName(Object& object, const char* name);
