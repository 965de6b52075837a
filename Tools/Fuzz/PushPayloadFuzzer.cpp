// libFuzzer target for push-notification payloads: the input is JSON text
// read the way the shell reads a push message, then handed to the
// notification store. Checks: no crash or overrun, the store stays within
// its bound, a record's user info never nests deeper than the limit and
// holds no "aps" key.

#include "Runtime/PlatformServices/NotificationStore.h"

#include "Platform/ShellKit/PropertyList.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ShellKit::PropertyValue payload;
    std::string error;
    if (!ShellKit::ParseJsonValue(std::string(reinterpret_cast<const char*>(data), size), payload, error))
        return 0;
    OnRemoteNotification(payload);
    OnLocalNotification(payload);
    const NotificationStore& store = GetNotificationStore();
    if (store.remoteNotifications.size() > kMaxQueuedNotifications ||
        store.localNotifications.size() > kMaxQueuedNotifications)
        std::abort();
    if (!store.remoteNotifications.empty())
    {
        const RemoteNotification& record = store.remoteNotifications.back();
        if (!IsNestedAtMost(record.userInfo, kMaxNotificationDepth) || record.userInfo.Find("aps"))
            std::abort();
    }
    return 0;
}
