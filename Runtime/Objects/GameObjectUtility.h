#pragma once
// Creating game objects and adding components from code: the least the object
// model needs of the player runtime's services (the load-time repair adds a
// missing transform; tests and start-up code build scenes with them).
//
// Thread: main thread only.

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstdint>
#include <initializer_list>
#include <string>

class Object;

namespace Kelto
{
class Component;
class GameObject;

// Creates a component of the class, resets it and adds it to the game object
// (GameObject::AddComponentInternal). Null, with a reason in error (may be
// null), for a class that is not a registered, concrete component class, for
// a second transform, and for a class that conflicts with a component already
// on the game object (GameObject::FindConflictingComponent).
Component* AddComponent(GameObject& gameObject, int32_t classID, std::string* error);
// The same by registered class name.
Component* AddComponent(GameObject& gameObject, const char* className, std::string* error);

// Creates a game object named name (null: "New Game Object") with one
// component of each named class, in order, then activates it. Null (nothing
// left behind, the reason logged) when a component cannot be added.
GameObject* CreateGameObject(const char* name, std::initializer_list<const char*> componentClassNames);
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

// Destroys a game object, its components and its transform's whole subtree at
// once: the game object is deactivated first (mode 3), then the subtree's
// game objects are told (WillDestroyGameObject, parents first), then the
// transform is taken out of its parent. Refused, with an error, while the game
// object is being activated or deactivated; nothing happens when its
// destruction has begun already, or when a deactivation handler destroyed it.
void DestroyGameObjectHierarchy(GameObject& gameObject);

// Destroys an object at once under the destruction rules, or logs why not and
// leaves it as it was. Refused: a second destruction of a game object (or of a
// component of one) already being destroyed; any game object or attached
// component while immediate destruction is forbidden; while the game object
// (or, for a game object, its parent's) is being activated or deactivated; a
// Transform unless skipRemovalCheck; a RectTransform always; an AssetBundle.
// An attached component is deactivated (mode 2) when its game object is
// active, told (WillDestroyComponent), taken off the list and deleted; a
// handler that destroys it meanwhile ends the operation quietly. A game
// object goes with its hierarchy (DestroyGameObjectHierarchy); anything else
// is deleted. Null: nothing. Main thread.
void DestroyObjectChecked(Object* object, bool skipRemovalCheck);
} // namespace Kelto
