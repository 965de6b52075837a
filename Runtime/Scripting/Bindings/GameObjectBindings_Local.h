#pragma once
// What the game object and component internal calls share.

#include "Runtime/Objects/ScriptingFwd.h"

#include <cstdint>

namespace Kelto
{
class GameObject;
}

// The wrapper of the first component of classID (exactly, or derived).
ScriptingObjectPtr ComponentAccessor(Kelto::GameObject& gameObject, int32_t classID, bool exact);
// The tag's name; raises KeltoException "GameObject has undefined tag!" for
// a tag without one.
ScriptingStringPtr GameObjectTagName(Kelto::GameObject& gameObject);
// true: Activate; false: Deactivate (ordinary mode).
void SetGameObjectActive(Kelto::GameObject& gameObject, bool active);
// The tag of a managed tag name; raises KeltoException "Tag: %s is not
// defined!" for a name the tag manager does not know.
uint16_t StringToTagChecked(ScriptingStringPtr tagName);
// A null type gives null. An engine class's managed class adds that engine
// class by name; any other class is added as a script component (its script
// made on first use). Refusals are logged with the game object as context.
ScriptingObjectPtr AddComponentWithType(Kelto::GameObject& gameObject, ScriptingObjectPtr componentType);
