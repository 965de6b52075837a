// GameData's mode and chapter texts, chapter unlock ratings, loading texts
// and per-language tables: their shapes, which entries are one and the same
// text and which differ, and the index checks of their readers.
#include "Game/Data/Tests/GameDataTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Aotrun;
using namespace GameDataTesting;
using Members = GameData::StaticFields;

namespace
{
constexpr int32_t kChapters[3] = {8, 8, 2};

// The entry's text; a null entry reads as a marker no table holds.
std::string Utf8(const Ref<System::String>& text) { return text ? text->ToUtf8() : "<null>"; }

// The letters of an equality pattern: entries get the same letter exactly
// when they hold the same text, letters in order of first appearance.
std::string Pattern(const std::vector<std::string>& texts)
{
    std::map<std::string, char> letters;
    std::string pattern;
    for (const std::string& text : texts)
        pattern += letters.emplace(text, char('A' + letters.size())).first->second;
    return pattern;
}

std::vector<std::string> TextColumn(const Ref<Array<Array<System::String>>>& rows, int32_t column)
{
    std::vector<std::string> texts;
    for (const Ref<Array<System::String>>& row : *rows)
        texts.push_back(Utf8(row[column]));
    return texts;
}
} // namespace

TEST(ChapterTextTest, TablesHaveTheShapesOfTheModesAndChapters)
{
    const Members& s = GameData::Statics();
    ASSERT_EQ(s.modeTitles->Length(), 3);
    ASSERT_EQ(s.modeTitleImages->Length(), 3);
    for (const Ref<Array<Array<System::String>>>& table : {s.chapterTitles, s.chapterTitleImages})
    {
        ASSERT_EQ(table->Length(), 3);
        for (int32_t mode = 0; mode < 3; ++mode)
            EXPECT_EQ(table[mode]->Length(), kChapters[mode]) << mode;
    }
    for (const Ref<Array<Array<Array<System::String>>>>& table : {s.chapterDescriptions, s.chapterDescriptionImages})
    {
        ASSERT_EQ(table->Length(), 3);
        for (int32_t mode = 0; mode < 3; ++mode)
        {
            ASSERT_EQ(table[mode]->Length(), kChapters[mode]) << mode;
            for (const Ref<Array<System::String>>& states : *table[mode])
                EXPECT_EQ(states->Length(), 2);
        }
    }
}

// Every sharing rule of the tables, and that nothing else is shared: 59
// texts and paths besides the one empty text, none null.
TEST(ChapterTextTest, ModesZeroAndOneShareAllButTheirLockedTexts)
{
    const Members& s = GameData::Statics();
    std::set<std::string> distinct;
    const auto note = [&](const Ref<System::String>& text) { distinct.insert(Utf8(text)); };
    for (int32_t mode = 0; mode < 3; ++mode)
    {
        note(s.modeTitles[mode]);
        note(s.modeTitleImages[mode]);
        std::vector<std::string> locked, lockedImages;
        for (int32_t chapter = 0; chapter < kChapters[mode]; ++chapter)
        {
            note(s.chapterTitles[mode][chapter]);
            note(s.chapterTitleImages[mode][chapter]);
            for (int32_t state = 0; state < 2; ++state)
            {
                note(s.chapterDescriptions[mode][chapter][state]);
                note(s.chapterDescriptionImages[mode][chapter][state]);
            }
            locked.push_back(Utf8(s.chapterDescriptions[mode][chapter][1]));
            lockedImages.push_back(Utf8(s.chapterDescriptionImages[mode][chapter][1]));
        }
        SCOPED_TRACE(mode);
        // Locked texts: mode 0's first chapter is open from the start and
        // says nothing, its others one text; every chapter of mode 1 its
        // own; mode 2 one. One locked picture per mode.
        const char* const lockedPatterns[3] = {"ABBBBBBB", "ABCDEFGH", "AA"};
        EXPECT_EQ(Pattern(locked), lockedPatterns[mode]);
        EXPECT_EQ(Pattern(lockedImages), std::string(kChapters[mode], 'A'));
    }
    EXPECT_EQ(Utf8(s.chapterDescriptions[0][0][1]), "");
    EXPECT_EQ(distinct.count("<null>"), 0u);
    EXPECT_EQ(distinct.count(""), 1u);
    // With the sharing checked here, anything else shared would leave fewer.
    EXPECT_EQ(distinct.size(), 60u);

    for (int32_t chapter = 0; chapter < 8; ++chapter)
    {
        SCOPED_TRACE(chapter);
        EXPECT_EQ(s.chapterTitles[0][chapter].Get(), s.chapterTitles[1][chapter].Get());
        EXPECT_EQ(s.chapterTitleImages[0][chapter].Get(), s.chapterTitleImages[1][chapter].Get());
        EXPECT_EQ(s.chapterDescriptions[0][chapter][0].Get(), s.chapterDescriptions[1][chapter][0].Get());
        EXPECT_EQ(s.chapterDescriptionImages[0][chapter][0].Get(), s.chapterDescriptionImages[1][chapter][0].Get());
        EXPECT_NE(Utf8(s.chapterDescriptions[0][chapter][1]), Utf8(s.chapterDescriptions[1][chapter][1]));
    }
}

TEST(ChapterTextTest, IndicesOutsideTheModesAndChaptersRaise)
{
    const Members& s = GameData::Statics();
    const struct
    {
        int32_t mode, chapter;
    } outside[] = {{2, 2}, {0, 8}, {1, 8}, {3, 0}, {-1, 0}, {0, -1}};
    for (const auto& at : outside)
    {
        SCOPED_TRACE(testing::Message() << at.mode << ", " << at.chapter);
        EXPECT_EQ(RaisedName([&] { s.chapterTitles[at.mode][at.chapter]; }), "System.IndexOutOfRangeException");
        EXPECT_EQ(RaisedName([&] { s.chapterDescriptionImages[at.mode][at.chapter][0]; }),
                  "System.IndexOutOfRangeException");
    }
    EXPECT_EQ(RaisedName([&] { s.modeTitles[3]; }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedName([&] { s.chapterDescriptions[2][1][2]; }), "System.IndexOutOfRangeException");
}

TEST(ChapterUnlockRatingTest, RatingsRiseWithinWhatTheStagesCanRate)
{
    const Members& s = GameData::Statics();
    EXPECT_EQ(Ints(s.mode2UnlockRatings), (std::vector<int32_t>{16, 32}));
    EXPECT_EQ(Ints(s.mode2PairedChapters), (std::vector<int32_t>{2, 4}));
    const std::vector<int32_t> mode0 = Ints(s.mode0UnlockRatings);
    ASSERT_EQ(mode0.size(), 8u);
    EXPECT_TRUE(std::adjacent_find(mode0.begin(), mode0.end(), std::greater_equal<>()) == mode0.end())
        << "not strictly ascending";
    // A total rating sums 0-3 over the 80, 8 and 2 stages of the modes: a
    // chapter asking for more would never open by rating.
    EXPECT_GE(mode0.front(), 0);
    EXPECT_LE(mode0.back(), 3 * (80 + 8 + 2));
    EXPECT_EQ(RaisedName([&] { s.mode0UnlockRatings[8]; }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedName([&] { s.mode2UnlockRatings[2]; }), "System.IndexOutOfRangeException");
}

TEST(LanguageTextTest, LoadingTextsAreEighteenAndNoneEmpty)
{
    const Members& s = GameData::Statics();
    for (const Ref<Array<System::String>>& table : {s.loadingScreenTexts, s.loadingSecondTexts})
    {
        ASSERT_EQ(table->Length(), 18);
        std::set<std::string> texts;
        for (const Ref<System::String>& text : *table)
        {
            ASSERT_TRUE(text);
            EXPECT_FALSE(text->ToUtf8().empty());
            texts.insert(text->ToUtf8());
        }
        EXPECT_EQ(texts.size(), 18u);
    }
}

TEST(LanguageTextTest, PerLanguageTablesShareExactlyTheirGivenEntries)
{
    const Members& s = GameData::Statics();
    ASSERT_EQ(s.localizedNotes->Length(), 5);
    for (const Ref<Array<System::String>>& row : *s.localizedNotes)
        ASSERT_EQ(row->Length(), 1);
    EXPECT_EQ(Pattern(TextColumn(s.localizedNotes, 0)), "AABCA");

    ASSERT_EQ(s.localizedTexts->Length(), 5);
    std::vector<std::string> all;
    for (const Ref<Array<System::String>>& row : *s.localizedTexts)
    {
        ASSERT_EQ(row->Length(), 3);
        for (const Ref<System::String>& text : *row)
            all.push_back(Utf8(text));
    }
    // Rows 0 and 4 share texts 0 and 1, rows 1 and 2 text 1: twelve texts.
    EXPECT_EQ(Pattern(all), "ABC" "DEF" "GEH" "IJK" "ABL");
    EXPECT_EQ(std::count(all.begin(), all.end(), "<null>"), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), ""), 0);
    EXPECT_EQ(RaisedName([&] { s.localizedTexts[2][3]; }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedName([&] { s.localizedTexts[5]; }), "System.IndexOutOfRangeException");
}
