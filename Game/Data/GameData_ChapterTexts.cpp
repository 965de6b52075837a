// The mode and chapter texts of GameData, their pictures, and the ratings at
// which chapters open.
//
// Modes 0 and 1 play the same eight chapters (mode 1 as one run through a
// chapter's lists), so they share titles and unlocked descriptions; only
// what a locked chapter says differs, as each mode opens its chapters its
// own way. Mode 2 has its two bonus chapters. The pictures are the data
// folder's Texture2D resources that stand for the texts in every language
// but 0: one per mode title, chapter title and unlocked description, and one
// locked description per mode.
#include "Game/Data/GameData.h"
#include "Game/Data/GameData_Local.h"

namespace Game
{
namespace
{
using namespace DataBuild;

constexpr int32_t kTextModeCount = 3;
constexpr int32_t kSharedChapters = 8;  // modes 0 and 1
constexpr int32_t kChaptersByMode[kTextModeCount] = {kSharedChapters, kSharedChapters, 2};

struct ChapterText
{
    const char* title;
    const char* description;
    const char* titleImage;
    const char* descriptionImage;
};

constexpr ChapterText kSharedChapterTexts[kSharedChapters] = {
    {"Chapter 1: The Outpost", "A quiet border post has gone dark. Clear the yard and learn to aim and fire.",
     "Chapters/Chapter1 Title", "Chapters/Chapter1 Info"},
    {"Chapter 2: Harbour Lights", "Raiders slip in between the cranes. Watch the rooftops and the water.",
     "Chapters/Chapter2 Title", "Chapters/Chapter2 Info"},
    {"Chapter 3: Dust Road", "A convoy needs cover through the canyon. Targets come fast and from afar.",
     "Chapters/Chapter3 Title", "Chapters/Chapter3 Info"},
    {"Chapter 4: The Refinery", "Pipes, tanks and narrow walkways. Explosives clear a crowd in one blast.",
     "Chapters/Chapter4 Title", "Chapters/Chapter4 Info"},
    {"Chapter 5: Frozen Pass", "Snow hides the attackers until the last moment. Keep your streak alive.",
     "Chapters/Chapter5 Title", "Chapters/Chapter5 Info"},
    {"Chapter 6: Night Market", "Crowded stalls and bystanders everywhere. Make every shot count.",
     "Chapters/Chapter6 Title", "Chapters/Chapter6 Info"},
    {"Chapter 7: The Dam", "The heavy units guard the floodgates. Bring your strongest weapons.",
     "Chapters/Chapter7 Title", "Chapters/Chapter7 Info"},
    {"Chapter 8: Last Stand", "Everything they have left, all at once. Hold the line to the end.",
     "Chapters/Chapter8 Title", "Chapters/Chapter8 Info"},
};

constexpr ChapterText kBonusChapterTexts[2] = {
    {"Bonus 1: Shooting Gallery", "Pop-up targets against the clock. Hit the marked ones, spare the rest.",
     "Chapters/ChapterB1 Title", "Chapters/ChapterB1 Info"},
    {"Bonus 2: Rooftops", "Targets leap between the roofs. Lead your shots and chain your hits.",
     "Chapters/ChapterB2 Title", "Chapters/ChapterB2 Info"},
};

// Mode 0's later chapters open by clearing the one before or by rating;
// chapter 0 is open from the start and never shows a locked text.
constexpr const char* kMode0Locked = "Clear the chapter before this one, or earn more stars, to open it.";
// Mode 1 opens a chapter when mode 0 clears the same chapter.
constexpr const char* kMode1Locked[kSharedChapters] = {
    "Clear chapter 1 of the Story to open this run.", "Clear chapter 2 of the Story to open this run.",
    "Clear chapter 3 of the Story to open this run.", "Clear chapter 4 of the Story to open this run.",
    "Clear chapter 5 of the Story to open this run.", "Clear chapter 6 of the Story to open this run.",
    "Clear chapter 7 of the Story to open this run.", "Clear chapter 8 of the Story to open this run.",
};
constexpr const char* kMode2Locked = "Earn stars in the Story to open the bonus chapters.";

constexpr const char* kModeTitles[kTextModeCount] = {"Story", "Endurance", "Bonus"};
constexpr const char* kModeTitleImages[kTextModeCount] = {"Modes/Mode0", "Modes/Mode1", "Modes/Mode2"};
constexpr const char* kLockedImages[kTextModeCount] = {"Modes/Mode0Info", "Modes/Mode1Info", "Modes/Mode2Info"};

const ChapterText& TextOf(int32_t mode, int32_t chapter)
{
    return mode == 2 ? kBonusChapterTexts[chapter] : kSharedChapterTexts[chapter];
}

const char* LockedTextOf(int32_t mode, int32_t chapter)
{
    switch (mode)
    {
    case 0: return chapter == 0 ? "" : kMode0Locked;
    case 1: return kMode1Locked[chapter];
    default: return kMode2Locked;
    }
}

// The total rating at which each chapter of mode 0 opens: a chapter's ten
// stages rate up to 30, and each step asks for most of the chapters before.
constexpr int32_t kMode0UnlockRatings[kSharedChapters] = {0, 20, 45, 75, 105, 135, 165, 195};
} // namespace

void GameData::BuildChapterTexts(StaticFields& s)
{
    Ref<Array<Array<System::String>>> titles = Array<Array<System::String>>::New(kTextModeCount);
    Ref<Array<Array<System::String>>> titleImages = Array<Array<System::String>>::New(kTextModeCount);
    Ref<Array<Array<Array<System::String>>>> descriptions = Array<Array<Array<System::String>>>::New(kTextModeCount);
    Ref<Array<Array<Array<System::String>>>> descriptionImages =
        Array<Array<Array<System::String>>>::New(kTextModeCount);
    for (int32_t mode = 0; mode < kTextModeCount; ++mode)
    {
        const int32_t chapters = kChaptersByMode[mode];
        titles[mode] = Array<System::String>::New(chapters);
        titleImages[mode] = Array<System::String>::New(chapters);
        descriptions[mode] = Array<Array<System::String>>::New(chapters);
        descriptionImages[mode] = Array<Array<System::String>>::New(chapters);
        for (int32_t chapter = 0; chapter < chapters; ++chapter)
        {
            const ChapterText& text = TextOf(mode, chapter);
            titles[mode][chapter] = TableText(text.title);
            titleImages[mode][chapter] = TableText(text.titleImage);
            descriptions[mode][chapter] = TableTexts({text.description, LockedTextOf(mode, chapter)});
            descriptionImages[mode][chapter] = TableTexts({text.descriptionImage, kLockedImages[mode]});
        }
    }
    s.modeTitles = TableTexts({kModeTitles[0], kModeTitles[1], kModeTitles[2]});
    s.chapterTitles = titles;
    s.modeTitleImages = TableTexts({kModeTitleImages[0], kModeTitleImages[1], kModeTitleImages[2]});
    s.chapterTitleImages = titleImages;
    s.chapterDescriptions = descriptions;
    s.chapterDescriptionImages = descriptionImages;
}

void GameData::BuildChapterUnlockRatings(StaticFields& s)
{
    Ref<Array<int32_t>> mode0 = Array<int32_t>::New(kSharedChapters);
    for (int32_t chapter = 0; chapter < kSharedChapters; ++chapter)
        mode0[chapter] = kMode0UnlockRatings[chapter];
    s.mode0UnlockRatings = mode0;
    s.mode2UnlockRatings = TableInts({16, 32});
    s.mode2PairedChapters = TableInts({2, 4});
}
} // namespace Game
