#pragma once
// The link between engine objects and their managed wrappers, and the
// object-level operations that go with it (destroying from script, finding
// all loaded objects of a managed type). One engine object has at most one
// wrapper: the first linked one, kept alive by a GC handle in the object
// until the object is destroyed (which clears the wrapper's native pointer
// and keeps its instance ID). Script behaviours (class 114) are linked by
// their own script instance, never here.
//
// Thread: main thread, except ConnectScriptingWrapper (any attached thread;
// it takes the object registry lock).

#include "Runtime/Objects/ScriptingFwd.h"

#include <cstdint>

class Object;

// The object's wrapper: the linked one; none (null) for a script behaviour
// without one; else a new instance of the managed class of its class ID (or
// of its nearest engine ancestor that has one), linked. Null for null and
// when no managed class is found.
ScriptingObjectPtr GetOrCreateScriptingWrapper(Object* object);
// A new, unlinked instance (no constructor) of the managed class of classID
// or of its nearest engine ancestor with one; null when there is none.
ScriptingObjectPtr CreateScriptingObjectForClassID(int32_t classID);
// Links wrapper to object unless the object has a wrapper already; returns
// the object's wrapper either way (the losing one stays unlinked).
ScriptingObjectPtr ConnectScriptingWrapper(ScriptingObjectPtr wrapper, Object* object);
// The wrapper of the object with that ID (loaded when needed); null for 0
// and IDs that resolve to nothing. transferFlags are the flags of the read
// transfer asking: with kTransferLoadingThread (a load on a loading thread)
// the instance-ID map is searched under the registry lock and an absent
// object is read through the loader's LoadObjectAnyThread; otherwise the ID
// is dereferenced as on the main thread.
ScriptingObjectPtr InstanceIDToScriptingObject(int32_t instanceID, uint32_t transferFlags = 0);

// Destroys the object with that ID after delay seconds (the delayed-call
// queue runs the guarded destruction). With a delay of 0 or less a behaviour,
// or every behaviour of a game object and of its direct children's game
// objects, is switched off at once. Nothing for an ID without object; refused
// with an error while the world is not playing.
void DestroyObjectFromScript(int32_t instanceID, float delay);
// The guarded immediate destruction (refusals logged). Null: nothing.
void DestroyObjectImmediateFromScript(Object* object);

// A new array (element class: the type's class) of the wrappers of every
// loaded object whose class derives from the type's engine class and whose
// wrapper is an instance of the type, by ascending instance ID; hidden
// (hide flag 4), persistent and inactive objects are left out. A null type,
// or one that is no engine-object type, logs an error and gives null.
ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType);

// Where an object goes that a script keeps across level loads. The player
// installs it; without one the request is dropped.
using KeepAcrossLevelLoadsFunction = void (*)(Object* object);
void SetKeepAcrossLevelLoadsFunction(KeepAcrossLevelLoadsFunction function);
void KeepObjectAcrossLevelLoads(Object* object);
