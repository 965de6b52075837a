#pragma once
// Script objects of descriptions: the managed class a component or
// scriptable object names ("script": "Namespace.Class" or a bare class name),
// and the check that an object fits a script field's reference.
//
// Classes are searched in the game's image ("Assembly-CSharp"), then in the
// engine's ("KeltoEngine"); both must have been added to a running scripting
// runtime (the data builder program starts it when it links the game).

#include "Runtime/Objects/ScriptingFwd.h"

#include <string>

class Object;

// The class; null with error set when no image has it, or a bare name is
// ambiguous within one image.
ScriptingClass* FindDescribedScriptClass(const std::string& name, std::string& error);

// Whether target fits a script field's reference to className (the name a
// script field's type tree gives, without namespace): target's managed class
// or one of its bases has that name.
bool FitsScriptReference(Object& target, const std::string& className);
