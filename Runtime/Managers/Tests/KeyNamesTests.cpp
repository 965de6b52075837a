// Key names and key codes: the look-ups both ways and their round trip.
#include "Runtime/Managers/KeyNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Each row is an exact look-up in which 0 means no key, so the rows expecting 0 are the misses.
// The numbered names follow a fixed layout: joystick j button b is 330 + 20 * j + b, so joystick
// 11 button 19 gives 330 + 220 + 19 = 569.
TEST(KeyNames, NamesGiveTheirCodesExactly)
{
    struct Case
    {
        const char* name;
        int32_t code;
    };
    const Case kCases[] = {
        {"space", 32},
        {"Space", 0}, // case matters
        {" space", 0}, // no trimming
        {"", 0},
        {"return", 13},
        {"enter", 271}, // the keypad's
        {"=", 61},
        {"equals", 272}, // the keypad's
        {"\"", 34},
        {"\\", 92},
        {"@", 64},
        {"a", 97},
        {"A", 0},
        {"9", 57},
        {"world 0", 160},
        {"world 95", 255},
        {"[0]", 256},
        {"[+]", 270},
        {"f1", 282},
        {"f15", 296},
        {"f16", 0},
        {"left cmd", 310},
        {"undo", 322},
        {"mouse 0", 323},
        {"mouse 6", 329},
        {"mouse 7", 0},
        {"joystick button 0", 330},
        {"joystick button 19", 349},
        {"joystick 1 button 0", 350},
        {"joystick 11 button 19", 569},
        {"joystick 0 button 0", 0},
        {"joystick 12 button 0", 0},
        {"joystick button 20", 0},
    };
    for (const Case& row : kCases)
    {
        // EXPECT_EQ lets the loop go on after a mismatch, so the trace tells which row failed.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StringToKeyCode(row.name), row.code);
    }
}

TEST(KeyNames, CodesWithoutANameGiveTheEmptyString)
{
    // Besides control codes and capitals, the values sit at the edges of named runs: 159 is just
    // before "world 0" at 160, 297 just after "f15" at 296, and 570 just after the last joystick
    // button at 569.
    const int32_t kUnnamed[] = {0, 1, 7, 37, 65, 90, 128, 159, 297, 299, -1, 570, 100000};
    for (int32_t code : kUnnamed)
        EXPECT_STREQ(KeyCodeToKeyName(code), "") << code;
    EXPECT_STREQ(KeyCodeToKeyName(569), "joystick 11 button 19");
    EXPECT_STREQ(KeyCodeToKeyName(349), "joystick button 19");
    EXPECT_STREQ(KeyCodeToKeyName(301), "caps lock");
}

TEST(KeyNames, EveryNameMapsBackToItsOwnCode)
{
    BuildKeyNameTables();
    BuildKeyNameTables(); // later calls change nothing
    int32_t named = 0;
    std::set<std::string> names;
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
    {
        const std::string name = KeyCodeToKeyName(code);
        // A code without a name gives "", which maps back to 0, so the round trip below can only
        // hold for named codes.
        if (name.empty())
            continue;
        ++named;
        names.insert(name);
        EXPECT_EQ(StringToKeyCode(name), code) << name;
    }
    EXPECT_EQ(named, kNamedKeyCodeCount);
    // The set drops duplicates, so its size falls below the count if two codes share a name.
    EXPECT_EQ(names.size(), static_cast<size_t>(kNamedKeyCodeCount));
}
