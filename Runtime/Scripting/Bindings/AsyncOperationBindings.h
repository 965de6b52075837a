#pragma once
// The native side of KeltoEngine.AsyncOperation wrappers (and the request
// classes derived from it): the operation sits in the wrapper's pointer
// field, and the wrapper holds one reference to it until its finalizer.
//
// Thread: main thread.

#include "Runtime/Objects/ScriptingFwd.h"

class AsyncOperation;

// Stores operation in the wrapper's field; the wrapper takes over one
// reference the caller holds.
void AttachAsyncOperationToWrapper(ScriptingObjectPtr wrapper, AsyncOperation* operation);
// The operation of a wrapper; null for a null wrapper or a released one.
AsyncOperation* GetAsyncOperationOfWrapper(ScriptingObjectPtr wrapper);
