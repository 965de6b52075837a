#pragma once
// The one procedure through which components are added at run time: a
// requested class is checked against the component rules
// (ComponentRequirements.h) and, for script components, against the script
// class's own checks and attributes (ScriptComponentHooks.h); the required
// components are added first, then the requested one. A refusal changes
// nothing and leaves its text in the caller's error text; the caller decides
// how to report it.
//
// Thread: main thread. Creating components runs script code, which may add
// or destroy components of the same game object.

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstdint>
#include <string>
#include <vector>

struct RtClass;
using ScriptingClass = RtClass;

namespace Kelto
{
class Component;
class GameObject;

// One class of an add request: an engine class (scriptClass null) or a
// script component (class 114) of a script class.
struct ComponentToAdd
{
    int32_t classID = 0;
    ScriptingClass* scriptClass = nullptr;
};

// Checks whether classID (with scriptClass for 114) may be added to the game
// object and plans the request: pending receives every class accepted in
// this request (the requested one first), result what is to be created, in
// creation order (deepest requirements first, the requested class last).
// False with the refusal in error (replacing its content; may be null).
bool CanAddComponent(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass,
                     std::vector<ComponentToAdd>& result, std::vector<ComponentToAdd>& pending, std::string* error);
// True when the game object has no component derived from classID or the
// class may appear more than once, and nothing on it conflicts with classID.
bool CanAddAnotherComponentOfClass(GameObject& gameObject, int32_t classID);

// Adds the class with its missing requirements. The requested component, or
// null with the refusal in error; creation failures of single entries are
// appended to error and do not stop the entries after them.
Component* AddComponent(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass, std::string* error);
// The engine-class form.
Component* AddComponent(GameObject& gameObject, int32_t classID, std::string* error);
// Creates and attaches one component without the rules (the object model's
// repair of a missing transform uses it).
Component* AddComponentOfClass(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass,
                               std::string* error);
// The creation step: a second Transform is refused, the class's factory
// makes it, it is reset and attached, a script component gets its script
// class (null result without a message when script code destroyed it), it
// is reset again and fitted to its game object, transforms are made unique,
// and it is woken with the clone mode.
Component* ProduceComponent(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass, std::string* error);
// By name: a leading "KeltoEngine." is dropped; an engine component class,
// else a script class of that name (ScriptComponentHooks), else a refusal.
Component* AddComponentByName(GameObject& gameObject, const char* className, std::string* error);
// Adds each named class in order (the list may be empty); every refusal is
// logged as an error.
void AddComponentsByNames(GameObject& gameObject, const std::vector<const char*>& classNames);

// True when the component's managed class is klass or derives from it: a
// script component's script class, else the class registered for its class
// ID. False when either is null.
bool ComponentMatchesScriptingClass(Component* component, ScriptingClass* klass);
} // namespace Kelto
