#pragma once
// What the game object and component internal calls share.

#include "Runtime/Scripting/ScriptingFwd.h"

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
