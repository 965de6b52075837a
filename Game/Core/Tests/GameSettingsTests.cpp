// Settings read from the player's home, with their defaults.
#include "Game/Core/GameSettings.h"
#include "Game/DataIO/Tests/SaveStoreFixture.h"

#include <gtest/gtest.h>

using Aotrun::Ref;
using DataIOTest::ByteList;
using DataIOTest::BytesOf;
using DataIOTest::S;
using DataIOTest::SaveStoreTest;
using Game::GameSettings;
using System::String;

namespace
{
using GameSettingsTest = SaveStoreTest;
} // namespace

// Covers a present key, an absent key, an absent section, a value of the wrong kind, and a file
// changed during the run.
TEST_F(GameSettingsTest, TheHomeFileOverridesKeysAndDefaultsAnswerTheRest)
{
    WriteFile(InHome("settings.json"),
              BytesOf(R"({"net": {"host": "10.0.0.2", "port": 35163, "tls": true, "ratio": 1.5, "name": 7},)"
                    R"( "other": {"host": "x"}})"));
    // Comes after the file is written, since a run keeps what it read first.
    Restart(true);
    EXPECT_EQ(GameSettings::GetText(S("net"), S("host"), S("localhost"))->ToUtf8(), "10.0.0.2");
    EXPECT_EQ(GameSettings::GetInt(S("net"), S("port"), 13000), 35163);
    EXPECT_TRUE(GameSettings::GetBool(S("net"), S("tls"), false));
    EXPECT_EQ(GameSettings::GetText(S("net"), S("key"), S("default"))->ToUtf8(), "default");
    EXPECT_EQ(GameSettings::GetInt(S("audio"), S("port"), 4), 4);
    // Neither the absent key nor the absent section "audio" counts as an error.
    EXPECT_EQ(CountLogged(2), 0u);

    // A value of the wrong kind: logged, the default answers.
    EXPECT_EQ(GameSettings::GetInt(S("net"), S("ratio"), 2), 2);
    EXPECT_EQ(GameSettings::GetText(S("net"), S("name"), S("n"))->ToUtf8(), "n");
    EXPECT_FALSE(GameSettings::GetBool(S("net"), S("host"), false));
    EXPECT_EQ(CountLogged(2), 3u);

    // The file is read once per run.
    WriteFile(InHome("settings.json"), BytesOf(R"({"net": {"port": 1}})"));
    // Without a restart the old 35163 still answers, not the new 1.
    EXPECT_EQ(GameSettings::GetInt(S("net"), S("port"), 13000), 35163);
}

// Tries an array, a cut-off object, plain words and an empty file.
TEST_F(GameSettingsTest, AFileThatIsNoObjectIsLoggedOnceAndIgnored)
{
    for (const char* text : {"[1, 2]", "{\"net\": ", "not json", ""})
    {
        WriteFile(InHome("settings.json"), BytesOf(text));
        Restart(true);
        EXPECT_EQ(GameSettings::GetInt(S("net"), S("port"), 13000), 13000) << text;
        EXPECT_EQ(GameSettings::GetText(S("net"), S("host"), S("h"))->ToUtf8(), "h") << text;
        // Two reads but one line: the failed load is remembered, and each restart counts afresh.
        EXPECT_EQ(CountLogged(2), 1u) << text;
    }
}
