// The operating system's major version as the start-up reads it: only a
// text whose first two words are the platform's, the first later word that
// parses (up to its version separator) wins, and a word that does not parse
// leaves 0 while the search goes on.
#include "Game/State/GameState.h"

#include <gtest/gtest.h>

namespace
{
using Game::GameState;

TEST(OsVersion, TheFirstParsingWordAfterThePlatformsWordsGivesTheMajorVersion)
{
    const struct
    {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"iPhone OS 7.1.2", 7},    // the platform layer's own text
        {"iPhone OS 8.4", 8},
        {"iPhone OS abc 9", 9},    // "abc" leaves 0, then 9 parses
        {"iPhone OS abc", 0},      // nothing parses: the failed parse's 0
        {"iPhone OS", 999},        // two words only: kept
        {"Android OS 8.4", 999},   // not the platform's words: kept
        {"iPhone  8", 999},        // the empty second word lacks "OS"
        {"iPhone OS  10", 10},     // an empty word is a word that does not parse
        {"iPhone OS .5", 0},       // nothing before the separator
        {"", 999},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameState::ParseOsMajorVersion(System::String::New(c.text), 999), c.expected) << c.text;
    EXPECT_EQ(GameState::ParseOsMajorVersion(nullptr, 999), 999);
}
} // namespace
