#pragma once
// Forward declarations and the small shared types of the object model, for
// headers that only point at objects.

#include "Runtime/Core/Memory/MemLabel.h"

#include <cstdint>

class Object;
class EditorExtension;
struct ClassInfo;
class InstanceIDMap;
class PersistentObjectLoader;
class ConstantString;
template<class T>
class PPtr;

// The four transfer visitors. Each serializable class runs its one template
// Transfer routine with each of them (see KELTO_DECLARE_VIRTUAL_TRANSFER).
class StreamWriteTransfer;
class StreamReadTransfer;
class PPtrRemapTransfer;
class TypeTreeTransfer;

// Game objects and their components; messages.
namespace Kelto
{
class GameObject;
class Component;
} // namespace Kelto
class Transform;
class Behaviour;
struct MessageIdentifier;
struct MessageData;

// The managed wrapper of an engine object (scripting runtime).
namespace System
{
class Object;
}

// How a produced object is entered in the instance-ID map (Object::Produce).
enum ObjectCreationMode : int32_t
{
    kRegisterNow = 0,    // take the registry lock and enter the object
    kRegisterLater = 1,  // leave it out; its loader enters it later
    kRegisterNoLock = 2, // enter it; the caller holds the registry lock
};

// Why AwakeAfterLoad is called.
enum AwakeMode : int32_t
{
    kAwakePlain = 0,          // created from code
    kAwakeLoadedOnDemand = 1, // read from a file on the calling thread
    kAwakeThreadedLoad = 3,   // read on the loading thread, integrated on the main thread
    kAwakeCloned = 4,         // made by cloning
    kAwakeActivated = 8,      // its game object became active
};

// Event kinds sent to an object's event callbacks.
enum ObjectEventKind : int32_t
{
    kObjectEventBecameVisible = 0,
    kObjectEventBecameInvisible = 1,
    kObjectEventDestroyed = 2,
    kObjectEventAnimatorUnbound = 3,
};

// A class's factory: allocates with the label and constructs with (label, mode).
using ObjectFactory = Object* (*)(MemLabel label, ObjectCreationMode mode);
// Register functions and class hooks take no arguments.
using ClassRegisterFunction = void (*)();
using ClassHookFunction = void (*)();
// An object event callback: (user data, the object, the event kind).
using ObjectEventCallback = void (*)(void* userData, Object* object, int32_t kind);
