#pragma once
// NotificationStore: what the system delivered about notifications, kept for
// the scripting API's notification objects - local notifications (copies of
// the shell's notification values) and remote ones (read into records), in
// arrival order, the push device token and the last registration error.
//
// Each list keeps the newest kMaxQueuedNotifications entries (the oldest
// go). A notification nesting deeper than kMaxNotificationDepth containers
// is not copied: a local one is dropped, a remote one loses the user-info
// entries that nest too deep (both logged).
//
// Thread: main thread only.

#include "Runtime/PlatformServices/RemoteNotification.h"

#include <string>
#include <vector>

const size_t kMaxQueuedNotifications = 64;

struct NotificationStore
{
    std::vector<ShellKit::PropertyValue> localNotifications;
    std::vector<RemoteNotification> remoteNotifications;
    bool hasDeviceToken = false;
    std::string deviceToken; // raw bytes
    std::string registrationError;
};

NotificationStore& GetNotificationStore();
// Empties the store (tests, and a restart of the engine in one process).
void ResetNotificationStore();

void OnLocalNotification(const ShellKit::PropertyValue& notification);
void OnRemoteNotification(const ShellKit::PropertyValue& payload);
// Replaces the token by a copy of length bytes; null bytes: no token.
void SetDeviceToken(const void* bytes, size_t length);
// The error's description, or "unknown error" for null or an empty one.
void SetRegistrationError(const char* description);

// The calendars of local notifications by number: 0 "gregorian", 1
// "buddhist", 2 "chinese", 3 "hebrew", 4 "islamic", 5 "islamic-civil", 6
// "japanese", 7 "roc", 8 "persian", 9 "indian", 10 "iso8601". -1 and null
// for anything else.
int CalendarNumberFromIdentifier(const std::string& identifier);
const char* CalendarIdentifierFromNumber(int number);
