/*
 * Passes property values through the shell's notification entry points, then reads the global
 * notification store to see what was kept, including the device token and the registration error.
 */
#include "Runtime/IPhone/EngineInterface.h"
#include "Runtime/PlatformServices/NotificationStore.h"

#include <gtest/gtest.h>

namespace
{
// The handle is only the value's address, so the value must live until the entry returns.
KeltoNotification Handle(ShellKit::PropertyValue& value) { return reinterpret_cast<KeltoNotification>(&value); }

ShellKit::PropertyValue AlertPayload(int number)
{
    ShellKit::PropertyValue aps = ShellKit::PropertyValue::MakeDictionary();
    aps.Set("alert", ShellKit::PropertyValue("alert " + std::to_string(number)));
    ShellKit::PropertyValue payload = ShellKit::PropertyValue::MakeDictionary();
    payload.Set("aps", std::move(aps));
    return payload;
}
} // namespace

// The shell's entry points hand over copies, kept in arrival order, each kind
// bounded (the oldest go); a null handle is ignored.
TEST(NotificationEntries, ReachTheStoreInOrderAndBounded)
{
    ResetNotificationStore();
    ShellKit::PropertyValue value("first");
    EngineQueueLocalNotification(Handle(value));
    // The queued notification must still read "first" after this.
    value = ShellKit::PropertyValue("changed by the shell afterwards");
    EngineQueueLocalNotification(nullptr);
    EngineQueueRemoteNotification(nullptr);
    const NotificationStore& store = GetNotificationStore();
    ASSERT_EQ(store.localNotifications.size(), 1u);
    EXPECT_EQ(store.localNotifications[0].AsString(), "first");
    EXPECT_TRUE(store.remoteNotifications.empty());

    // Numbers run from 0 to the limit plus 1, two too many: alerts 0 and 1 are dropped, leaving
    // "alert 2" in front.
    for (int i = 0; i < int(kMaxQueuedNotifications) + 2; ++i)
    {
        ShellKit::PropertyValue payload = AlertPayload(i);
        EngineQueueRemoteNotification(Handle(payload));
    }
    ASSERT_EQ(store.remoteNotifications.size(), kMaxQueuedNotifications);
    EXPECT_EQ(store.remoteNotifications.front().alertBody, "alert 2");
    EXPECT_EQ(store.remoteNotifications.back().alertBody, "alert " + std::to_string(kMaxQueuedNotifications + 1));

    // The token starts with a zero byte, so its length must be passed; read as a C string it would
    // be empty.
    EngineSetDeviceToken("\x00\xff\x10", 3);
    EXPECT_EQ(store.deviceToken, std::string("\x00\xff\x10", 3));
    EngineSetRemoteNotificationError(nullptr);
    EXPECT_EQ(store.registrationError, "unknown error");
    ResetNotificationStore();
}
