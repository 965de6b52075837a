#pragma once
// Cloning: a deep copy of an object, as scripts instantiate objects.
//
// Cloning a game object, or any component of one, copies that game object's
// whole subtree (every game object, component and the transform hierarchy);
// the copy is a root of the scene. Cloning any other object (an asset) copies
// that object alone. Each source is written to memory and read into a fresh
// object of its class; then every reference that points into the copied set
// is redirected to the matching copy, while references to objects outside it
// stay. Clones get hide flags 0 and are woken with awake mode 4, bucket by
// bucket (script behaviours by execution order), so their activity and their
// behaviours' registration follow the copied switches.
//
// Thread: main thread only.

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstdint>

struct Vector3f;
struct Quaternionf;
class TempRemapTable;

// The clone of source named GetName() + "(Clone)" (for a component this
// renames its game object), woken. Null when source's class cannot be
// produced (no factory).
Object* CloneObject(Object& source);
// As CloneObject, and before waking places the root transform (the clone's,
// or its game object's) at the world position and rotation; a RectTransform
// root is woken with mode 0 first.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);

// The steps, for callers that clone with their own table (network
// instantiation) and for tests.
// Produces the clones, copies the data and remaps the references; returns the
// clone of source (null when none). Neither names nor wakes.
Object* CloneObjectImpl(Object& source, TempRemapTable& table);
// Produces the empty clones and fills the table.
void CollectAndProduceClonedIsland(Object& source, TempRemapTable& table);
// Produces the clones of a game object subtree and links them (component
// lists, back references, parents and children); returns the clone of
// transform, or null when transform is null.
Transform* CloneGameObjectHierarchy(Kelto::GameObject& gameObject, Transform* transform, TempRemapTable& table);
// A new, empty, registered object of object's class; null for a class without
// factory. A script behaviour is bound to the source's script first.
Object* ProduceClone(Object& object);
// Hide flags 0, then AwakeAfterLoad(4) on every clone in the table.
void AwakeAndActivateClonedObjects(const TempRemapTable& table);

// The scripting layer binds a new script behaviour to its source's script
// before data is copied into it (null: nothing to do).
using CloneScriptBindingFunction = void (*)(Object& clone, Object& source);
void SetCloneScriptBindingFunction(CloneScriptBindingFunction function);
