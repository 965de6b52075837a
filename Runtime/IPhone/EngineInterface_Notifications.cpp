// The shell's notification entry points: each hands its value to the
// notification store.

#include "Runtime/IPhone/EngineInterface.h"

#include "Runtime/PlatformServices/NotificationStore.h"

namespace
{
// The handle is the address of the shell's own value, and the reference points straight at it
// without a copy. It must not be null, which both queue entries check first; a null notification
// is dropped there without a report.
const ShellKit::PropertyValue& NotificationFromHandle(KeltoNotification handle)
{
    return *reinterpret_cast<const ShellKit::PropertyValue*>(handle);
}
} // namespace

void EngineQueueLocalNotification(KeltoNotification notification)
{
    if (notification)
        OnLocalNotification(NotificationFromHandle(notification));
}

void EngineQueueRemoteNotification(KeltoNotification payload)
{
    if (payload)
        OnRemoteNotification(NotificationFromHandle(payload));
}

void EngineSetDeviceToken(const void* bytes, unsigned length) { SetDeviceToken(bytes, length); }

void EngineSetRemoteNotificationError(const char* error) { SetRegistrationError(error); }
