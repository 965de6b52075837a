/*
 * Checks how notification payloads, the device token, the registration error and calendar numbers
 * end up in the notification store or in a single record. Payloads are written as JSON, parsed
 * into property values and handed to the reader or to the On... calls; the tests then look at the
 * store and the console. The store is shared by the whole process, so the fixture resets it around
 * each test. Nesting depth gets most care, since a remote payload loses only its too deep entry
 * while a local one is refused whole.
 */
#include "Runtime/PlatformServices/NotificationStore.h"

#include "Platform/ShellKit/PropertyList.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

using ShellKit::PropertyValue;

namespace
{
// Uses EXPECT because the fatal ASSERT macros need a function returning void; after a parse error
// the test goes on with whatever value is left.
PropertyValue Json(const std::string& text)
{
    PropertyValue value;
    std::string error;
    EXPECT_TRUE(ShellKit::ParseJsonValue(text, value, error)) << error;
    return value;
}

// A value nesting depth containers: arrays inside a dictionary.
PropertyValue Nested(int depth)
{
    // Nested(3) wraps the leaf in two arrays, as the loop runs for levels 1 and 2, and the
    // dictionary is the third container.
    PropertyValue value("leaf");
    for (int level = 1; level < depth; ++level)
    {
        PropertyValue outer = PropertyValue::MakeArray();
        // Moved, not copied: copying the whole nest at each level would make the depth of 100000
        // used below very slow.
        outer.Append(std::move(value));
        value = std::move(outer);
    }
    PropertyValue top = PropertyValue::MakeDictionary();
    top.Set("deep", std::move(value));
    return top;
}

class NotificationStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetNotificationStore(); }
    void TearDown() override { ResetNotificationStore(); }
};
} // namespace

// Payloads of push messages and the records they give.
TEST_F(NotificationStoreTest, PayloadTable)
{
    // The "aps" entry fills the record's own fields and the remaining entries become the user
    // info. hasAction is true unless "show-view" is the boolean false; the text "no" does not turn
    // it off.
    const struct
    {
        const char* payload;
        const char* alertBody;
        bool hasAction;
        int32_t badge;
        const char* soundName;
        const char* userInfo; // null: no user info
    } kCases[] = {
        {R"({"aps":{"alert":"Hello","badge":3,"sound":"ping.caf"}})", "Hello", true, 3, "ping.caf", nullptr},
        {R"({"aps":{"alert":{"body":"Body","show-view":false}}})", "Body", false, 0, "", nullptr},
        {R"({"aps":{"alert":{"show-view":true,"loc-key":"K"}}})", "", true, 0, "", nullptr},
        {R"({"game":{"stage":4},"id":7})", "", true, 0, "", R"({"game":{"stage":4},"id":7})"},
        {R"({"id":1,"aps":{"alert":"A"},"more":[1,"two"]})", "A", true, 0, "", R"({"id":1,"more":[1,"two"]})"},
        {R"({"aps":{}})", "", true, 0, "", nullptr},
        // Entries of the wrong type keep the defaults.
        {R"({"aps":{"alert":5,"badge":"9","sound":false}})", "", true, 0, "", nullptr},
        {R"({"aps":"text"})", "", true, 0, "", nullptr},
        {R"({"aps":{"alert":{"body":7,"show-view":"no"}}})", "", true, 0, "", nullptr},
        {R"({"aps":{"badge":-2}})", "", true, -2, "", nullptr},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.payload);
        RemoteNotification record;
        ASSERT_TRUE(ReadRemoteNotification(Json(c.payload), record));
        EXPECT_EQ(record.alertBody, c.alertBody);
        EXPECT_EQ(record.hasAction, c.hasAction);
        EXPECT_EQ(record.badge, c.badge);
        EXPECT_EQ(record.soundName, c.soundName);
        // Without other entries the user info is a default PropertyValue, not an empty dictionary.
        EXPECT_EQ(record.userInfo, c.userInfo ? Json(c.userInfo) : PropertyValue());
    }
    ConsoleCapture console;
    RemoteNotification record;
    EXPECT_FALSE(ReadRemoteNotification(PropertyValue("not a dictionary"), record));
    EXPECT_TRUE(console.Contains("Remote notification ignored: its payload is not a dictionary"));
}

TEST_F(NotificationStoreTest, NestingIsBounded)
{
    // A plain value counts as 0 levels and a container as 1 even when empty.
    EXPECT_TRUE(IsNestedAtMost(PropertyValue(1), 0));
    EXPECT_TRUE(IsNestedAtMost(PropertyValue::MakeArray(), 1));
    EXPECT_FALSE(IsNestedAtMost(PropertyValue::MakeArray(), 0));
    EXPECT_TRUE(IsNestedAtMost(Nested(3), 3));
    EXPECT_FALSE(IsNestedAtMost(Nested(3), 2));

    ConsoleCapture console;
    // The payload is level 1: a user-info value may nest one level less.
    PropertyValue payload = Nested(kMaxNotificationDepth);
    payload.Set("aps", Json(R"({"alert":"kept"})"));
    OnRemoteNotification(payload);
    // One level more puts 32 arrays under "deep", where 31 are allowed beside the payload's own
    // level. Only that entry is dropped; "aps" and "ok" are kept.
    payload = Nested(kMaxNotificationDepth + 1);
    payload.Set("aps", Json(R"({"alert":"still kept"})"));
    payload.Set("ok", PropertyValue(1));
    OnRemoteNotification(payload);
    const std::vector<RemoteNotification>& remote = GetNotificationStore().remoteNotifications;
    ASSERT_EQ(remote.size(), 2u);
    EXPECT_NE(remote[0].userInfo.Find("deep"), nullptr);
    EXPECT_EQ(remote[1].alertBody, "still kept");
    EXPECT_EQ(remote[1].userInfo.Find("deep"), nullptr);
    EXPECT_EQ(remote[1].userInfo.Find("ok")->AsInteger(), 1);
    EXPECT_EQ(console.Count("the value of \"deep\" nests deeper than 32 levels and is left out"), 1);

    // Exactly 32 levels are stored and 33 are refused, with no record made, so the count stays at
    // 1.
    OnLocalNotification(Nested(kMaxNotificationDepth));
    OnLocalNotification(Nested(kMaxNotificationDepth + 1));
    EXPECT_EQ(GetNotificationStore().localNotifications.size(), 1u);
    EXPECT_EQ(console.Count("Local notification ignored: it nests deeper than 32 levels"), 1);

    // A depth far beyond any stack is refused without walking all of it.
    PropertyValue huge = Nested(100000);
    OnLocalNotification(huge);
    OnRemoteNotification(huge);
    EXPECT_EQ(GetNotificationStore().localNotifications.size(), 1u);
    // The remote payload still gives a third record, without its deep entry.
    EXPECT_EQ(GetNotificationStore().remoteNotifications.size(), 3u);
    // The test's own value goes down level by level, not by recursion.
    while (huge.Count() > 0 && (huge.At(0).IsArray() || huge.At(0).IsDictionary()))
    {
        // The inner value is moved out first, because assigning to huge destroys the container
        // that holds it. The loop ends at the leaf, which is no container.
        PropertyValue inner = std::move(huge.At(0));
        huge = std::move(inner);
    }
}

TEST_F(NotificationStoreTest, TokenErrorAndCalendars)
{
    EXPECT_FALSE(GetNotificationStore().hasDeviceToken);
    // The token is raw bytes that may hold zeros, so the length is passed and the expected string
    // is built with it; read as C text it would end at the first byte.
    SetDeviceToken("\x00\xff\x10", 3);
    EXPECT_TRUE(GetNotificationStore().hasDeviceToken);
    EXPECT_EQ(GetNotificationStore().deviceToken, std::string("\x00\xff\x10", 3));
    // A null pointer clears the token whatever the length says.
    SetDeviceToken(nullptr, 5);
    EXPECT_FALSE(GetNotificationStore().hasDeviceToken);
    EXPECT_TRUE(GetNotificationStore().deviceToken.empty());

    SetRegistrationError("no network");
    EXPECT_EQ(GetNotificationStore().registrationError, "no network");
    SetRegistrationError(nullptr);
    EXPECT_EQ(GetNotificationStore().registrationError, "unknown error");
    SetRegistrationError("");
    EXPECT_EQ(GetNotificationStore().registrationError, "unknown error");

    // The position in this list is the calendar's number, and both directions are checked for each
    // entry. Numbers outside 0 to 10 give null, and an unlisted identifier gives -1.
    const char* const kCalendars[] = {"gregorian", "buddhist", "chinese", "hebrew", "islamic", "islamic-civil",
                                      "japanese",  "roc",      "persian", "indian", "iso8601"};
    for (int number = 0; number < 11; ++number)
    {
        EXPECT_STREQ(CalendarIdentifierFromNumber(number), kCalendars[number]);
        EXPECT_EQ(CalendarNumberFromIdentifier(kCalendars[number]), number);
    }
    EXPECT_EQ(CalendarIdentifierFromNumber(11), nullptr);
    EXPECT_EQ(CalendarIdentifierFromNumber(-1), nullptr);
    EXPECT_EQ(CalendarNumberFromIdentifier("coptic"), -1);
}
