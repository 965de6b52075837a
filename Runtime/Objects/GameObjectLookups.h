#pragma once
// Small look-ups over game objects, their components and their transform
// hierarchy that the scripting API and engine modules share: one engine
// message to every active game object, game objects by tag, the main camera,
// components in the parent chain or the child hierarchy, script components
// by script class, and the text form of objects in messages. No state.
//
// Thread: main thread only.

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstdint>
#include <string>
#include <vector>

struct MessageIdentifier;
struct MessageData;
struct RtClass;
using ScriptingClass = RtClass;

namespace Kelto
{
class Component;
class GameObject;

// The tag of the main camera's game object.
constexpr uint16_t kMainCameraTag = 5;

// Delivers the message (GameObject::SendMessageAny) to every game object that
// is active in the hierarchy, in ascending instance-ID order; one that a
// receiver destroyed or deactivated meanwhile is skipped. Each receiver gets
// its own copy of data.
void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data);

// The active game objects with that tag, in the order of the tagged active
// list. The untagged (0) never match.
GameObject* FindGameObjectWithTag(uint16_t tag);
void FindGameObjectsWithTag(uint16_t tag, std::vector<GameObject*>& found);
// The camera (exactly class 20) of the first "MainCamera"-tagged active game
// object whose camera exists and is enabled; null when none.
Component* FindMainCamera();

// The first component of exactly classID on the game object, then on its
// parent's, up to the root, whatever the active state; null without one.
Component* GetComponentInParents(GameObject& gameObject, int32_t classID);
// Appends the components deriving from classID of the game object (when
// includeInactive or active in the hierarchy), then of each child's subtree
// in child order; inactive parents do not stop the walk.
void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, int32_t classID,
                             std::vector<Component*>& found);
// Appends the components of exactly classID in the whole subtree, parents
// first, whatever the active state.
void CollectComponentsOfExactClassInHierarchy(GameObject& gameObject, int32_t classID, std::vector<Component*>& found);
// Class other than 114: the first component deriving from it. 114: the first
// script component with a script instance whose class is scriptClass or
// derives from it; null when scriptClass is null.
Component* GetComponentOfClassOrScript(GameObject& gameObject, int32_t classID, ScriptingClass* scriptClass);
// The object when its class derives from ScriptBehaviour (114), else null.
Object* CastToScriptBehaviour(Object* object);
// "null", or "<name> (<type>)": a script component's full script class name,
// else "KeltoEngine." and the registered class name.
std::string ObjectToString(Object* object);
} // namespace Kelto
