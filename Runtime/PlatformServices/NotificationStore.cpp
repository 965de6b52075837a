/*
 * Keeps one process-wide record of notifications and push registration. The On functions check
 * what arrives and append it to bounded lists, while the Set functions overwrite a single value.
 * The calendar functions are separate and share one table for both directions.
 */
#include "Runtime/PlatformServices/NotificationStore.h"

#include "Runtime/Core/Log/Log.h"

#include <iterator>

namespace
{
NotificationStore s_NotificationStore;

// An entry's position is its calendar number, so reordering or inserting would change the meaning
// of numbers already in use.
const char* const kCalendarIdentifiers[] = {
    "gregorian", "buddhist", "chinese", "hebrew",  "islamic", "islamic-civil",
    "japanese",  "roc",      "persian", "indian",  "iso8601",
};

template<class T>
void AppendBounded(std::vector<T>& list, T entry)
{
    // With 64 entries held, the next arrival first erases entry 0, so the size stays at 64.
    // References to entries do not survive this.
    if (list.size() >= kMaxQueuedNotifications)
        list.erase(list.begin());
    list.push_back(std::move(entry));
}
} // namespace

NotificationStore& GetNotificationStore() { return s_NotificationStore; }

// Assigns over the same object: references to the store stay valid, those to its list entries do
// not.
void ResetNotificationStore() { s_NotificationStore = NotificationStore(); }

void OnLocalNotification(const ShellKit::PropertyValue& notification)
{
    // Checked first because the append below copies the whole value.
    if (!IsNestedAtMost(notification, kMaxNotificationDepth))
    {
        ErrorString(("Local notification ignored: it nests deeper than " + std::to_string(kMaxNotificationDepth) +
                     " levels")
                        .c_str());
        return;
    }
    AppendBounded(s_NotificationStore.localNotifications, notification);
}

void OnRemoteNotification(const ShellKit::PropertyValue& payload)
{
    RemoteNotification record;
    if (ReadRemoteNotification(payload, record))
        AppendBounded(s_NotificationStore.remoteNotifications, std::move(record));
}

void SetDeviceToken(const void* bytes, size_t length)
{
    // The pointer alone decides: non-null bytes with length 0 still count as a token, an empty
    // one.
    s_NotificationStore.hasDeviceToken = bytes != nullptr;
    s_NotificationStore.deviceToken.assign(static_cast<const char*>(bytes), bytes ? length : 0);
}

void SetRegistrationError(const char* description)
{
    s_NotificationStore.registrationError = description && description[0] ? description : "unknown error";
}

int CalendarNumberFromIdentifier(const std::string& identifier)
{
    // The match is exact, including case: "ISO8601" gives -1.
    for (size_t i = 0; i < std::size(kCalendarIdentifiers); ++i)
    {
        if (identifier == kCalendarIdentifiers[i])
            return static_cast<int>(i);
    }
    return -1;
}

const char* CalendarIdentifierFromNumber(int number)
{
    if (number < 0 || number >= static_cast<int>(std::size(kCalendarIdentifiers)))
        return nullptr;
    return kCalendarIdentifiers[number];
}
