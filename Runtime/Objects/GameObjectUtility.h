#pragma once
// Creating game objects, adding components by name for scripts, and
// destroying objects at once under the engine's rules. Adding goes through
// the component rules (ComponentRules.h).
//
// Thread: main thread only.

#include "Runtime/Objects/ComponentRules.h"
#include "Runtime/Objects/ObjectsFwd.h"

#include <cstdint>
#include <initializer_list>
#include <string>

class Object;

namespace Kelto
{
class Component;
class GameObject;

// The same as AddComponentByName (ComponentRules.h).
Component* AddComponent(GameObject& gameObject, const char* className, std::string* error);

// Creates a game object named name (null: "New Game Object"), wakes and
// activates it, then adds the named classes in order; a class that cannot be
// added is logged as an error and skipped. Never null.
GameObject* CreateGameObject(const char* name, std::initializer_list<const char*> componentClassNames);
// The same with hide flags set before the reset, and activated only when
// activate is true.
GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, int32_t hideFlags,
                                          std::initializer_list<const char*> componentClassNames);
// A game object with a Transform, active.
GameObject* CreateGameObjectWithName(const char* name);

// Deactivate modes that destruction passes to Component::Deactivate (0 is an
// ordinary deactivation).
constexpr int32_t kDeactivateForComponentDestroy = 2;
constexpr int32_t kDeactivateForGameObjectDestroy = 3;
// The scripting form of adding a component by class name: the new
// component's wrapper (ScriptingObjectBridge::getOrCreateWrapper; null
// without one). A component that cannot be added gives null and logs the
// reason (log mode, the game object as context).
System::Object* AddComponentByName(GameObject& gameObject, const char* className);
// The same for a script class (a script component) or, for an engine
// class's managed class, the engine class of that name.
System::Object* AddComponentWithScriptClass(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass);

// Whether the component may be taken off its game object: false for a
// component its game object does not list (text untouched), for a Transform,
// and for a component that another component of the game object requires by
// exactly its class, unless a second component of the same kind (same class,
// or same script class) stays; text then holds the refusal. True clears text.
bool CanRemoveComponent(Component& component, std::string* text);
// A script component's script class name followed by " (Script)", else the
// registered class name.
std::string GetComponentDisplayName(Component& component);

// Destroys a game object, its components and its transform's whole subtree at
// once: the game object is deactivated (mode 3); then, depth first, every
// game object of the subtree is marked and its components told
// (WillDestroyGameObject); the root is taken out of its parent; then the
// objects are deleted deepest first, each game object's components in list
// order before the game object. Objects that handlers added to the subtree
// meanwhile go with it. A game object being activated or deactivated is
// logged and left out with its subtree.
void DestroyGameObjectHierarchy(GameObject& gameObject);

// Destroys an object at once under the destruction rules, or logs why not and
// leaves it as it was. Refused: a second destruction of a game object (or of a
// component of one) already being destroyed; any game object or attached
// component while immediate destruction is forbidden; while the game object
// (or, for a game object, its parent's) is being activated or deactivated; a
// component that CanRemoveComponent refuses, unless skipRemovalCheck; a
// RectTransform always; an AssetBundle. An attached component is deactivated
// (mode 2) when its game object is active, told (WillDestroyComponent), taken
// off the list and deleted; a handler that destroys it meanwhile ends the
// operation quietly. A game object goes with its hierarchy
// (DestroyGameObjectHierarchy); anything else is deleted. Null: nothing.
void DestroyObjectChecked(Object* object, bool skipRemovalCheck);
} // namespace Kelto
