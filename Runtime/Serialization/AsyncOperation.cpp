/*
 * Counts the references to a background operation and keeps one completion record for it.
 * InvokeCompletion uses the record up by calling back and cleaning up, CancelCompletion by
 * cleaning up alone; both empty it before calling out.
 */
#include "Runtime/Serialization/AsyncOperation.h"

#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtr.h"

void AsyncOperation::Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }

void AsyncOperation::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means that this call dropped the
    // last reference. The acquire-release order makes other threads' earlier writes visible to the
    // delete.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void AsyncOperation::SetCompletionCallback(CompletionCallback callback, Object* object, void* userData,
                                           CleanupFunction cleanup)
{
    m_ObjectInstanceID = object ? object->GetInstanceID() : 0;
    m_Callback = callback;
    m_Cleanup = cleanup;
    m_UserData = userData;
}

void AsyncOperation::InvokeCompletion()
{
    if (!m_Callback)
        return;
    // Cleared first: a callback that finishes another wait may come back here.
    const CompletionCallback callback = m_Callback;
    const CleanupFunction cleanup = m_Cleanup;
    void* const userData = m_UserData;
    m_Callback = nullptr;
    m_Cleanup = nullptr;
    m_UserData = nullptr;
    // An object that no longer resolves skips the callback but not the clean-up after it.
    if (Object* object = PPtr<Object>(m_ObjectInstanceID).Dereference())
        callback(object, userData);
    if (cleanup)
        cleanup(userData);
}

void AsyncOperation::CancelCompletion()
{
    if (!m_Callback)
        return;
    const CleanupFunction cleanup = m_Cleanup;
    void* const userData = m_UserData;
    m_Callback = nullptr;
    m_Cleanup = nullptr;
    m_UserData = nullptr;
    if (cleanup)
        cleanup(userData);
}
