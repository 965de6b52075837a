/*
 * Lets web requests have a function polled every frame, and cancel that again, through the
 * DelayedCallManager. A wait with an object is registered directly under it; one without is
 * wrapped in an UnboundWait record and registered under the manager itself. Cancel picks between
 * the same two forms, so it must be given the same object, or null, as the wait was started with.
 */
#include "Runtime/Player/WWWDelayedCallService.h"

#include "Runtime/Serialization/WebStream/WWW.h"

#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Memory/Memory.h"

namespace
{
constexpr int32_t kPollEveryFrame = DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame;

// A wait bound to no object, carried by a call bound to the manager.
struct UnboundWait
{
    WWWPollFunction poll;
    void* userData;
    WWWCleanupFunction cleanup;
};

void PollUnbound(Object*, void* userData)
{
    const UnboundWait* wait = static_cast<UnboundWait*>(userData);
    // The poll may cancel the wait, which frees the record: nothing is read after it.
    wait->poll(nullptr, wait->userData);
}

void ReleaseUnbound(void* userData)
{
    // Runs the caller's cleanup first, since its function and argument are stored in the record
    // being freed.
    UnboundWait* wait = static_cast<UnboundWait*>(userData);
    if (wait->cleanup)
        wait->cleanup(wait->userData);
    KELTO_DELETE(wait, kMemManager);
}

int IsUserData(void* userData, void* predicateData) { return userData == predicateData ? 1 : 0; }

// The canceller knows only its own userData, not the record's address, so the comparison looks
// inside the record.
int IsUnboundWaitFor(void* userData, void* predicateData)
{
    return static_cast<UnboundWait*>(userData)->userData == predicateData ? 1 : 0;
}

PPtr<Object> ObjectReference(Object* object) { return PPtr<Object>(object ? object->GetInstanceID() : 0); }

void CallEveryFrame(Object* object, WWWPollFunction poll, void* userData, WWWCleanupFunction cleanup)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (!manager)
    {
        // Without a manager the poll never runs, but the cleanup does, so userData is still
        // released.
        if (cleanup)
            cleanup(userData);
        return;
    }
    if (object)
    {
        manager->CallDelayed(poll, ObjectReference(object), userData, cleanup, kPollEveryFrame, 0.0f, -1.0f);
        return;
    }
    // The record belongs to the delayed call from here on and is freed by ReleaseUnbound, passed
    // as its cleanup.
    UnboundWait* wait = KELTO_NEW(UnboundWait, kMemManager)(UnboundWait{poll, userData, cleanup});
    manager->CallDelayed(&PollUnbound, ObjectReference(manager), wait, &ReleaseUnbound, kPollEveryFrame, 0.0f, -1.0f);
}

void Cancel(Object* object, WWWPollFunction poll, void* userData)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (!manager)
        return;
    if (object)
        manager->CancelCallDelayed(ObjectReference(object), poll, &IsUserData, userData);
    else
        manager->CancelCallDelayed(ObjectReference(manager), &PollUnbound, &IsUnboundWaitFor, userData);
}

// Installed by address, so it needs static lifetime.
const WWWDelayedCallService kService = {&CallEveryFrame, &Cancel};
} // namespace

void InstallWWWDelayedCallService() { SetWWWDelayedCallService(&kService); }

void UninstallWWWDelayedCallService() { SetWWWDelayedCallService(nullptr); }
