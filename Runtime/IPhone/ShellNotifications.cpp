/*
 * Collects what the shell reports about notifications in one static record, copying each
 * notification into its queue and overwriting the token and the error with the latest.
 */
#include "Runtime/IPhone/ShellNotifications.h"

#include "Runtime/IPhone/EngineInterface.h"

namespace
{
ShellNotifications s_Notifications;

void Queue(std::vector<ShellKit::PropertyValue>& queue, KeltoNotification notification)
{
    if (!notification)
        return;
    // Making room before the append keeps the queue at 64 entries: the 65th arrival pushes out the
    // first.
    if (queue.size() >= kMaxQueuedNotifications)
        queue.erase(queue.begin());
    queue.push_back(*reinterpret_cast<const ShellKit::PropertyValue*>(notification));
}
} // namespace

ShellNotifications& GetShellNotifications() { return s_Notifications; }

void EngineQueueLocalNotification(KeltoNotification notification) { Queue(s_Notifications.local, notification); }

void EngineQueueRemoteNotification(KeltoNotification payload) { Queue(s_Notifications.remote, payload); }

void EngineSetDeviceToken(const void* bytes, unsigned length)
{
    // A null pointer gives an empty token whatever the length says.
    s_Notifications.deviceToken.assign(static_cast<const char*>(bytes), bytes ? length : 0);
}

void EngineSetRemoteNotificationError(const char* error) { s_Notifications.registrationError = error ? error : ""; }
