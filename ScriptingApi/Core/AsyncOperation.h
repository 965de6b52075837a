#pragma once
// KeltoEngine.AsyncOperation: the script-side handle of a native operation
// that completes in the background (asset bundle creation and loads). It
// holds one reference to the native operation, released by its finalizer.
// A coroutine that yields it resumes once the operation has completed.
//
// Thread: main thread (the finalizer too).

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class AsyncOperation : public System::Object
{
    KELTO_MANAGED_CLASS(AsyncOperation, System::Object)

    // The native operation (one reference held); null after InternalDestroy.
    KELTO_FIELD(internal, void*, m_Ptr);

    // Whether the operation has completed.
    KELTO_METHOD(public, bool, get_isDone, ());
    // 0 to 1.
    KELTO_METHOD(public, float, get_progress, ());

    // Releases the native operation; without one raises
    // NullReferenceException "GetRef". Internal: the level loads that hand
    // out no handle release theirs at once.
    KELTO_METHOD(internal, void, InternalDestroy, ());

    void Finalize() override;
};
} // namespace KeltoEngine
