/*
 * Checks how PropertyValue trees turn into text and back: property lists are both written and read
 * here, JSON is only read. Good input is parsed and then looked at value by value, or written
 * again and compared byte for byte. Bad input has to return false, and for malformed property
 * lists also leave a message and the caller's value as it was. The tests share no state, so they
 * can run in any order.
 */
#include "Platform/ShellKit/PropertyList.h"
#include "Platform/ShellKit/PropertyValue.h"

#include <gtest/gtest.h>

using namespace ShellKit;

namespace
{
TEST(PropertyListTest, WriteReadWriteIsByteIdentical)
{
    PropertyValue root = PropertyValue::MakeDictionary();
    root.Set("UISupportedInterfaceOrientations", PropertyValue::MakeArray());
    root.Set("empty", PropertyValue::MakeDictionary());
    root.Set("int", PropertyValue(int64_t(-42)));
    // 2^53 + 1, the first positive integer a double cannot hold: passed through a double it would
    // come back as 9007199254740992.
    root.Set("big", PropertyValue(int64_t(9007199254740993LL)));
    // A third has no finite decimal form, so the text needs enough digits (17 always do for a
    // double) to parse back to the same value.
    root.Set("real", PropertyValue(-1.0 / 3.0));
    root.Set("yes", PropertyValue(true));
    root.Set("no", PropertyValue(false));
    root.Set("text", PropertyValue("a < b & c > d \xE2\x82\xAC"));
    // The length is given because the first byte is zero: built from the bare literal, the string
    // would be empty.
    root.Set("data", PropertyValue::MakeData(std::string("\x00\x10\x83\xFF\x01", 5)));
    PropertyValue list = PropertyValue::MakeArray();
    list.Append(PropertyValue("UIInterfaceOrientationPortrait"));
    list.Append(PropertyValue::MakeArray());
    root.Set("list", list);

    const std::string first = WritePropertyList(root);
    PropertyValue read;
    std::string error;
    ASSERT_TRUE(ParsePropertyList(first, read, error)) << error;
    EXPECT_EQ(read, root);
    EXPECT_EQ(WritePropertyList(read), first);
}

TEST(PropertyListTest, ReadsInformationFileForms)
{
    const char* text = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<!-- comment -->
<dict>
  <key>UIStatusBarHidden</key><true/>
  <key>Name</key><string>K&#233;lto &amp; co</string>
  <key>Empty</key><string/>
  <key>Date</key><date>2014-01-01T00:00:00Z</date>
</dict>
</plist>
)";
    PropertyValue value;
    std::string error;
    ASSERT_TRUE(ParsePropertyList(text, value, error)) << error;
    EXPECT_TRUE(value.Find("UIStatusBarHidden")->AsBool());
    // Character 233 is U+00E9, which takes the two bytes C3 A9 in UTF-8.
    EXPECT_EQ(value.Find("Name")->AsString(), "K\xC3\xA9lto & co");
    EXPECT_EQ(value.Find("Empty")->AsString(), "");
    EXPECT_EQ(value.Find("Date")->AsString(), "2014-01-01T00:00:00Z");
}

TEST(PropertyListTest, RejectsMalformedInput)
{
    const char* kCases[] = {
        "",
        "<plist>",
        "<dict><key>a</key></dict>",
        "<dict><string>a</string></dict>",
        "<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>",
        "<integer>99999999999999999999</integer>",
        "<real>1.5x</real>",
        "<data>@@@@</data>",
        "<string>a &bogus; b</string>",
        "<string>&#0;</string>",
        "<array><string>a</string>",
        "<string>a</string><string>b</string>",
        "<unknown/>",
        "<dict></array>",
    };
    for (const char* text : kCases)
    {
        // Starts as 7 to catch a reader that fills the result before it meets the error: the
        // dictionary holding key a twice goes wrong only at its second entry.
        PropertyValue value(int64_t(7));
        std::string error;
        EXPECT_FALSE(ParsePropertyList(text, value, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(value, PropertyValue(int64_t(7))) << "value untouched on failure: " << text;
    }
}

TEST(PropertyListTest, TruncationAtEveryLengthFailsCleanly)
{
    PropertyValue root = PropertyValue::MakeDictionary();
    root.Set("k", PropertyValue("v"));
    root.Set("n", PropertyValue(int64_t(12)));
    const std::string text = WritePropertyList(root);
    const size_t end = text.rfind("</plist>");
    // The longest prefix tried ends one byte before the closing tag.
    for (size_t length = 0; length < end; ++length)
    {
        PropertyValue value;
        std::string error;
        EXPECT_FALSE(ParsePropertyList(text.substr(0, length), value, error)) << length;
    }
}

TEST(PropertyListTest, NestingDepthIsBounded)
{
    std::string deep;
    // One level more than the limit, and each array is closed again below, so the depth is all
    // that is wrong with the text.
    for (int i = 0; i < kMaxPropertyListDepth + 1; ++i)
        deep += "<array>";
    for (int i = 0; i < kMaxPropertyListDepth + 1; ++i)
        deep += "</array>";
    PropertyValue value;
    std::string error;
    EXPECT_FALSE(ParsePropertyList(deep, value, error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos);
    EXPECT_FALSE(ParseJsonValue(std::string(100000, '[') + std::string(100000, ']'), value, error));
}

TEST(PropertyListTest, JsonKeepsKeyOrderAndNumberKinds)
{
    PropertyValue value;
    std::string error;
    ASSERT_TRUE(ParseJsonValue(R"({"z": 1, "a": 2.5, "m": [true, null, "s"], "big": 18446744073709551615})", value, error)) << error;
    EXPECT_EQ(value.Keys(), (std::vector<std::string>{"z", "a", "m", "big"}));
    EXPECT_EQ(value.Find("z")->NumberTypeCode(), 'q');
    EXPECT_EQ(value.Find("a")->NumberTypeCode(), 'd');
    EXPECT_TRUE(value.Find("m")->At(1).IsNone());
    // 2^64 - 1 is above the largest int64_t, 9223372036854775807, so the JSON reader falls back to
    // a real instead of failing.
    EXPECT_TRUE(value.Find("big")->IsReal());
}
} // namespace
