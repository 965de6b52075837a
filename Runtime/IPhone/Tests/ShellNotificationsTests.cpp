/*
 * Checks that notifications and registration results passed in by the shell are stored by value in
 * one process-wide record, which the test empties before and after use.
 */
#include "Runtime/IPhone/ShellNotifications.h"

#include "Runtime/IPhone/EngineInterface.h"

#include <gtest/gtest.h>

namespace
{
// The handle is simply the value's address, so the value has to live until the queueing call
// returns.
KeltoNotification Handle(ShellKit::PropertyValue& value) { return reinterpret_cast<KeltoNotification>(&value); }
} // namespace

// Notifications are copies kept in arrival order, each kind bounded (the
// oldest go), a null handle is ignored; the token keeps its raw bytes.
TEST(ShellNotifications, AreCopiedInOrderAndBounded)
{
    GetShellNotifications() = ShellNotifications();
    ShellKit::PropertyValue value("first");
    EngineQueueLocalNotification(Handle(value));
    value = ShellKit::PropertyValue("changed by the shell afterwards");
    EngineQueueLocalNotification(nullptr);
    ASSERT_EQ(GetShellNotifications().local.size(), 1u);
    EXPECT_EQ(GetShellNotifications().local[0].AsString(), "first");

    // Queues 0 to the limit plus 1, two more than fit. The oldest two, 0 and 1, go, so the front
    // is 2.
    for (int i = 0; i < int(kMaxQueuedNotifications) + 2; ++i)
    {
        ShellKit::PropertyValue payload(i);
        EngineQueueRemoteNotification(Handle(payload));
    }
    const std::vector<ShellKit::PropertyValue>& remote = GetShellNotifications().remote;
    ASSERT_EQ(remote.size(), kMaxQueuedNotifications);
    EXPECT_EQ(remote.front().AsInteger(), 2);
    EXPECT_EQ(remote.back().AsInteger(), int64_t(kMaxQueuedNotifications) + 1);

    // The token starts with a zero byte, so its length must be passed.
    EngineSetDeviceToken("\x00\xff\x10", 3);
    EXPECT_EQ(GetShellNotifications().deviceToken, std::string("\x00\xff\x10", 3));
    // A null token clears the stored one, whatever the length.
    EngineSetDeviceToken(nullptr, 5);
    EXPECT_TRUE(GetShellNotifications().deviceToken.empty());
    EngineSetRemoteNotificationError("no network");
    EXPECT_EQ(GetShellNotifications().registrationError, "no network");
    GetShellNotifications() = ShellNotifications();
}
