#pragma once
// Component look-ups by managed type and script messages by method name, as
// the internal calls of KeltoEngine.GameObject and KeltoEngine.Component use
// them.
//
// A type matches a component in one of two ways: an engine class (the
// type's managed class stands for an engine class ID) matches components of
// that class or a derived one (Camera and Animation: that class only); any
// other class or interface (script classes) matches script components (class
// 114 exactly) whose script class is it, derives from it or implements it.
//
// Thread: main thread; these run under internal calls and may raise managed
// exceptions.

#include "Runtime/Objects/ScriptingFwd.h"

#include <cstdint>
#include <string>

namespace Kelto
{
class Component;
class GameObject;
} // namespace Kelto

// The first matching component's wrapper, active or not; null when none. A
// null type raises ArgumentException "Type cannot be null.".
ScriptingObjectPtr GetComponentOfType(Kelto::GameObject& gameObject, ScriptingObjectPtr systemType);

// The matching components' wrappers in search order: the game object (only
// when active in the hierarchy or includeInactive), then, when recursive,
// each child's subtree in sibling order (depth first), or with upwards each
// parent's game object up to the root. The array's element class is the
// type's class with typedArray, else KeltoEngine.Component. A null type
// matches nothing.
ScriptingArrayPtr GetComponentsOfType(Kelto::GameObject& gameObject, ScriptingObjectPtr systemType, bool typedArray,
                                      bool recursive, bool includeInactive, bool upwards);
// The same into a managed List (its storage replaced when too small, later
// slots cleared, count set, version advanced). A null list raises
// ArgumentException "The results list cannot be null".
void GetComponentsOfTypeIntoList(Kelto::GameObject& gameObject, ScriptingObjectPtr systemType,
                                 ScriptingObjectPtr listElementType, bool recursive, bool includeInactive,
                                 bool upwards, ScriptingObjectPtr list);

// By class name: an engine component class gives the first component of it
// or a derived class; otherwise the script class of the script with that
// class name, or else (a non-empty name) of the last script component whose
// full script class name is the name; then the script instance of the first
// script component of that class or a derived one. Null when none.
ScriptingObjectPtr GetComponentByName(Kelto::GameObject& gameObject, const std::string& className);

// Calls the instance method methodName on every script component (class
// 114, in component order) with a script instance, of a game object that is
// active in the hierarchy. A method without parameters is called without the
// value; one with a single parameter gets the value when it fits (same
// primitive kind, int/float/double converted, a string, an object or
// instance of the parameter class, the same value type); otherwise, and for
// methods with more parameters, an error is logged and the method is not
// called. A script exception is logged with the object as context. Stops
// when a receiver destroys the game object. True when a receiver was called;
// a message nobody receives is not reported.
bool SendScriptingMessage(Kelto::GameObject& gameObject, const char* methodName, ScriptingObjectPtr value);
// The game object, then each parent's up to the root.
bool SendScriptingMessageUpwards(Kelto::GameObject& gameObject, const char* methodName, ScriptingObjectPtr value);
// The game object, then, for each direct child (collected after the game
// object's own calls; one destroyed meanwhile is skipped), the same
// recursively.
bool BroadcastScriptingMessage(Kelto::GameObject& gameObject, const char* methodName, ScriptingObjectPtr value);
