#pragma once
// What the object base needs of the scripting runtime to link an engine
// object with its managed wrapper. The scripting layer fills the table at
// start-up; while no table is set, wrappers get no GC handle and
// IsObjectAliveForScripting answers false.

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstdint>

struct ScriptingObjectBridge
{
    // A handle that keeps the wrapper alive until freed (never 0 for a wrapper).
    uint32_t (*gcHandleNew)(System::Object* wrapper);
    void (*gcHandleFree)(uint32_t handle);
    // The instance ID stored in a wrapper; 0 for null.
    int32_t (*getInstanceID)(System::Object* wrapper);
    // The native object cached in a wrapper; null for null or once unlinked.
    Object* (*getCachedPtr)(System::Object* wrapper);
    void (*setCachedPtr)(System::Object* wrapper, Object* object);
    // The wrapper of an engine object, made and linked when it has none yet;
    // null when none can be made. May be null (no wrappers are made).
    System::Object* (*getOrCreateWrapper)(Object* object);
};

// The table is copied. Null removes it. Main thread, start-up and shutdown.
void SetScriptingObjectBridge(const ScriptingObjectBridge* bridge);
// Null when no table is set.
const ScriptingObjectBridge* GetScriptingObjectBridge();
