// Internal calls of KeltoEngine.AsyncOperation: the native operation sits in
// the wrapper's pointer field, which holds one reference to it.
#include "Runtime/Scripting/Bindings/AsyncOperationBindings.h"

#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Serialization/AsyncOperation.h"

#include "Platform/Aotrun/Object.h"

#include <cstddef>

namespace
{
// The pointer field follows the object header.
constexpr size_t kOperationPointerOffset = 16;

// Returns the field by reference, so the same helper serves reading, attaching and clearing. It
// does not test the wrapper; callers must pass a live one.
AsyncOperation*& OperationField(ScriptingObjectPtr wrapper)
{
    return *reinterpret_cast<AsyncOperation**>(reinterpret_cast<char*>(wrapper) + kOperationPointerOffset);
}

// A null wrapper and an emptied field end in the same exception, so reading isDone or progress
// after InternalDestroy raises.
AsyncOperation& RequireOperation(ScriptingObjectPtr self)
{
    AsyncOperation* operation = self ? OperationField(self) : nullptr;
    if (!operation)
        RaiseNullException("GetRef");
    return *operation;
}

bool AsyncOperation_Get_Custom_PropIsDone(ScriptingObjectPtr self) { return RequireOperation(self).IsDone(); }

float AsyncOperation_Get_Custom_PropProgress(ScriptingObjectPtr self) { return RequireOperation(self).GetProgress(); }

void AsyncOperation_CUSTOM_InternalDestroy(ScriptingObjectPtr self)
{
    AsyncOperation& operation = RequireOperation(self);
    // The field is emptied before the reference is dropped, so the wrapper never points at an
    // operation that Release may have freed. A second call finds null and raises, and does not
    // release twice.
    OperationField(self) = nullptr;
    operation.Release();
}
} // namespace

// Whatever the field held before is overwritten without a Release, so the wrapper's field should
// be empty at this point.
void AttachAsyncOperationToWrapper(ScriptingObjectPtr wrapper, AsyncOperation* operation)
{
    OperationField(wrapper) = operation;
}

AsyncOperation* GetAsyncOperationOfWrapper(ScriptingObjectPtr wrapper)
{
    return wrapper ? OperationField(wrapper) : nullptr;
}

void Register_KeltoEngine_AsyncOperation_get_isDone()
{
    RegisterInternalCall("KeltoEngine.AsyncOperation::get_isDone", &AsyncOperation_Get_Custom_PropIsDone);
}

void Register_KeltoEngine_AsyncOperation_get_progress()
{
    RegisterInternalCall("KeltoEngine.AsyncOperation::get_progress", &AsyncOperation_Get_Custom_PropProgress);
}

void Register_KeltoEngine_AsyncOperation_InternalDestroy()
{
    RegisterInternalCall("KeltoEngine.AsyncOperation::InternalDestroy", &AsyncOperation_CUSTOM_InternalDestroy);
}
