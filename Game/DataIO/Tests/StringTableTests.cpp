// The label table: language 0 until SetLanguage, language 2 repeating
// language 1, fourteen distinct texts, and look-ups outside the table.
#include "Game/DataIO/StringTable.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using Game::StringTable;

TEST(StringTableTest, ReadsLanguageZeroUntilSetAndLanguageTwoRepeatsOne)
{
    // The statics start at language 0; tests that change it put it back.
    EXPECT_EQ(StringTable::Get(5)->ToUtf8(), StringTable::GetText(0, 5)->ToUtf8());
    EXPECT_EQ(StringTable::Get(0)->ToUtf8(), "Stage ");

    std::set<std::string> distinct;
    for (int32_t id = 0; id < StringTable::TextCount; ++id)
    {
        distinct.insert(StringTable::GetText(0, id)->ToUtf8());
        distinct.insert(StringTable::GetText(1, id)->ToUtf8());
        EXPECT_EQ(StringTable::GetText(2, id)->ToUtf8(), StringTable::GetText(1, id)->ToUtf8()) << id;
    }
    EXPECT_EQ(distinct.size(), 14u);

    StringTable::SetLanguage(1);
    std::string languageOne[StringTable::TextCount];
    for (int32_t id = 0; id < StringTable::TextCount; ++id)
        languageOne[id] = StringTable::Get(id)->ToUtf8();
    StringTable::SetLanguage(2);
    for (int32_t id = 0; id < StringTable::TextCount; ++id)
        EXPECT_EQ(StringTable::Get(id)->ToUtf8(), languageOne[id]) << id;
    StringTable::SetLanguage(0);
}

TEST(StringTableTest, LookUpsOutsideTheTableRaiseIndexOutOfRange)
{
    const struct
    {
        int32_t language;
        int32_t id;
    } cases[] = {{-1, 0}, {3, 0}, {0, -1}, {0, 7}, {1, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(DataIOTest::RaisedName([&] { StringTable::GetText(c.language, c.id); }),
                  "System.IndexOutOfRangeException")
            << c.language << ", " << c.id;
    // SetLanguage stores any number; the look-up is what fails.
    StringTable::SetLanguage(9);
    EXPECT_EQ(DataIOTest::RaisedName([] { StringTable::Get(0); }), "System.IndexOutOfRangeException");
    StringTable::SetLanguage(0);
}
