// GameState's progress after a cleared stage: the next stage or chapter of
// mode 0, the mode-1 chapter that a finished mode-0 chapter brings, the
// chapters of modes 0 and 2 that the total rating opens, and the links
// between mode-2 and mode-0 chapters.
#include "Game/State/GameState.h"
#include "Game/State/GameState_ChapterSections.h"

#include "Game/Data/GameData.h"

namespace Game
{
namespace
{
using Ints = Array<int32_t>;

constexpr int32_t kNone = -1;
using namespace ChapterSections;

// The report's elements: the chapter opened in modes 0, 1 and 2, then
// whether a finished mode-0 chapter has a chapter after it.
constexpr int32_t kReportNextChapter = 3;

void OpenChapter(int32_t mode, int32_t chapter)
{
    GameState::StaticFields& s = GameState::Statics();
    s.chapterUnlocksByMode[mode][chapter] = kOpen;
    s.stageRecords[mode][chapter][0][0] = kOpen;
}

// The lowest chapter of a mode with a flag of 0 whose required total the
// total rating meets.
int32_t FindChapterToOpen(int32_t mode, const Ref<Ints>& requiredRatings)
{
    const int32_t total = GameState::GetTotalRating();
    Ref<Ints> flags = GameState::Statics().chapterUnlocksByMode[mode];
    for (int32_t chapter = 0; chapter < flags->Length(); ++chapter)
        if (flags[chapter] == 0 && total >= requiredRatings[chapter])
            return chapter;
    return kNone;
}

// The first index below the number of mode-2 chapters where table holds
// value, or -1.
int32_t FindInMode2Range(const Ref<Ints>& table, int32_t value)
{
    const int32_t mode2Chapters = GameState::Statics().chapterUnlocksByMode[2]->Length();
    for (int32_t index = 0; index < mode2Chapters; ++index)
        if (table[index] == value)
            return index;
    return kNone;
}
} // namespace

Ref<Array<int32_t>> GameState::ApplyStageClear()
{
    StaticFields& s = Statics();
    Ref<Ints> report = Ints::New({kNone, kNone, kNone, 0});
    const int32_t chapter = s.chapterByMode[s.currentMode];
    const int32_t stage = s.currentStage;

    const int32_t byRating0 = FindMode0ChapterToOpen();
    if (byRating0 != kNone)
    {
        OpenChapter(0, byRating0);
        report[0] = byRating0;
    }
    const int32_t byRating2 = FindMode2ChapterToOpen();
    if (byRating2 != kNone)
    {
        OpenChapter(2, byRating2);
        report[2] = byRating2;
    }

    if (s.currentMode == 0)
    {
        const int32_t next = stage + 1;
        if (next == s.stageRecords[0][chapter]->Length())
        {
            if (s.chapterUnlocksByMode[1][chapter] != kOpen)
            {
                OpenChapter(1, chapter);
                report[1] = chapter;
            }
            const int32_t nextChapter = chapter + 1;
            if (nextChapter != s.chapterUnlocksByMode[0]->Length())
            {
                report[kReportNextChapter] = 1;
                // Only a flag of 1 is open here: a chapter held at any other
                // value is opened again and reported.
                if (s.chapterUnlocksByMode[0][nextChapter] != kOpen)
                {
                    OpenChapter(0, nextChapter);
                    report[0] = nextChapter;
                }
            }
        }
        else
            s.stageRecords[0][chapter][next][0] = kOpen;
    }

    SyncSection(kFlagsSection, true);
    SyncSection(kRecordsSection, true);
    return report;
}

int32_t GameState::FindMode0ChapterToOpen() { return FindChapterToOpen(0, GameData::Statics().mode0UnlockRatings); }

int32_t GameState::FindMode2ChapterToOpen() { return FindChapterToOpen(2, GameData::Statics().mode2UnlockRatings); }

int32_t GameState::FindMode2ChapterFor(int32_t chapter)
{
    return FindInMode2Range(GameData::Statics().mode2PairedChapters, chapter);
}

int32_t GameState::GetLinkedMode2Chapter() { return FindMode2ChapterFor(Statics().chapterByMode[0]); }

bool GameState::HasMode2ChapterEntry(int32_t value)
{
    return FindInMode2Range(GameData::Statics().mode0UnlockRatings, value) != kNone;
}
} // namespace Game
