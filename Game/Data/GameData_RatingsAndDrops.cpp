// The stage rating thresholds and the battle drop members of GameData.
//
// Mode 0 rates a stage's total score; every positive score earns at least
// rating 1. Mode 1 rates the run's count when it was lost and 1000 when it
// was completed, so every chapter's third threshold is below 1000. Mode 2
// rates the total of its result screen's parts.
#include "Game/Data/GameData.h"

#include <iterator>

namespace Game
{
namespace
{
// Turns the constant tables of ratings and drop weights into the nested runtime arrays that
// GameData holds. Rating entries are indexed by mode, chapter and stage, and each becomes an array
// of three rising thresholds followed by the reward. Modes 1 and 2 go through SingleStageChapters
// and keep a stage level of length one, so one way of indexing serves the three modes. The two
// Build functions fill separate members and can run in either order.
struct RatingEntry
{
    // The rows below are written by position, so swapping two fields here would change the meaning
    // of the tables without any error.
    int32_t threshold1, threshold2, threshold3, reward;
};

// A chapter written with fewer rows than this would still compile, its remaining entries being all
// zeros.
constexpr int32_t kStagesOfMode0 = 10;

// [chapter][stage]
constexpr RatingEntry kMode0[8][kStagesOfMode0] = {
    {{0, 12000, 15000, 200}, {0, 12000, 15000, 210}, {0, 12000, 15000, 220}, {0, 12000, 15000, 230},
     {0, 12000, 15000, 240}, {0, 11000, 14000, 250}, {0, 11000, 14000, 260}, {0, 11000, 14000, 280},
     {0, 10000, 13000, 300}, {0, 10000, 13000, 340}},
    {{0, 12000, 15000, 240}, {0, 12000, 15000, 260}, {0, 12000, 15000, 280}, {0, 12000, 15000, 300},
     {0, 12000, 15000, 320}, {0, 11000, 14000, 340}, {0, 11000, 14000, 360}, {0, 11000, 14000, 380},
     {0, 10000, 13000, 400}, {0, 10000, 13000, 420}},
    {{0, 13000, 16000, 300}, {0, 13000, 16000, 320}, {0, 12000, 15000, 340}, {0, 12000, 15000, 360},
     {0, 12000, 15000, 380}, {0, 12000, 15000, 400}, {0, 11000, 14000, 420}, {0, 11000, 14000, 440},
     {0, 10000, 13000, 460}, {0, 10000, 13000, 480}},
    {{0, 14000, 18000, 360}, {0, 13000, 17000, 380}, {0, 13000, 17000, 400}, {0, 12000, 16000, 420},
     {0, 12000, 16000, 430}, {0, 11000, 15000, 440}, {0, 11000, 15000, 450}, {0, 11500, 15000, 460},
     {0, 11500, 15000, 470}, {0, 12500, 16000, 480}},
    {{0, 13000, 17000, 400}, {0, 12000, 16000, 420}, {0, 12000, 16000, 430}, {0, 11000, 15000, 440},
     {0, 11500, 15000, 460}, {0, 11500, 15000, 480}, {0, 11500, 15000, 500}, {0, 12000, 15000, 520},
     {0, 12000, 15000, 540}, {0, 13000, 16000, 560}},
    {{0, 12000, 16000, 460}, {0, 11000, 15000, 480}, {0, 11000, 15000, 500}, {0, 11000, 15000, 520},
     {0, 11000, 15000, 540}, {0, 11000, 15000, 560}, {0, 11000, 15000, 580}, {0, 11000, 15000, 600},
     {0, 12000, 16000, 620}, {0, 13000, 17000, 640}},
    {{0, 12000, 16000, 520}, {0, 11000, 15000, 560}, {0, 11000, 15000, 600}, {0, 11000, 15000, 650},
     {0, 11500, 15000, 700}, {0, 11500, 15000, 800}, {0, 12000, 15000, 900}, {0, 12000, 15000, 1000},
     {0, 13000, 16000, 1100}, {0, 14000, 17000, 1200}},
    {{0, 13000, 17000, 700}, {0, 12000, 16000, 750}, {0, 12000, 16000, 800}, {0, 12500, 16000, 850},
     {0, 12500, 16000, 900}, {0, 12500, 16000, 1000}, {0, 13000, 16000, 1100}, {0, 13000, 16000, 1200},
     {0, 14000, 17000, 1300}, {0, 14000, 17000, 1500}},
};

// One entry per chapter.
constexpr RatingEntry kMode1[8] = {
    {100, 250, 500, 250}, {120, 290, 560, 300}, {140, 330, 620, 350}, {160, 370, 680, 400},
    {180, 410, 740, 450}, {200, 450, 800, 500}, {220, 490, 860, 550}, {240, 530, 920, 600},
};
// Two chapters here against eight in the other modes, so a chapter index valid for mode 0 can be
// out of range for mode 2.
constexpr RatingEntry kMode2[2] = {
    {3000, 6000, 9000, 400},
    {4000, 8000, 12000, 500},
};

Ref<Array<int32_t>> NewRatingEntry(const RatingEntry& entry)
{
    return Array<int32_t>::New({entry.threshold1, entry.threshold2, entry.threshold3, entry.reward});
}

// A mode whose chapters hold one entry each.
Ref<Array<Array<Array<int32_t>>>> SingleStageChapters(const RatingEntry* entries, int32_t chapterCount)
{
    Ref<Array<Array<Array<int32_t>>>> chapters = Array<Array<Array<int32_t>>>::New(chapterCount);
    // Wraps the entry in a one-element stage level: chapter 2 of kMode1 is read as [1][2][0] and
    // gives {140, 330, 620, 350}.
    for (int32_t chapter = 0; chapter < chapterCount; ++chapter)
        chapters[chapter] = Array<Array<int32_t>>::New({NewRatingEntry(entries[chapter])});
    return chapters;
}

// Per kind 0-8: heal, slot-0 ammunition, slot-2 pieces, wave effect, slow
// motion (item drops), invincibility and support (never drawn), and the two
// coin kinds.
constexpr int32_t kDropKindCount = 9;
// One row per mode. The rows do not share a total: the first adds up to 16 and the second to 17,
// so the same weight is a slightly different share in each.
constexpr int32_t kDropWeights[2][kDropKindCount] = {
    {3, 3, 2, 2, 2, 0, 0, 3, 1},
    {4, 4, 2, 2, 2, 0, 0, 2, 1},
};
} // namespace

void GameData::BuildStageRatingThresholds(StaticFields& s)
{
    Ref<Array<Array<Array<int32_t>>>> mode0 = Array<Array<Array<int32_t>>>::New(static_cast<int32_t>(std::size(kMode0)));
    for (int32_t chapter = 0; chapter < mode0->Length(); ++chapter)
    {
        Ref<Array<Array<int32_t>>> stages = Array<Array<int32_t>>::New(kStagesOfMode0);
        for (int32_t stage = 0; stage < kStagesOfMode0; ++stage)
            stages[stage] = NewRatingEntry(kMode0[chapter][stage]);
        mode0[chapter] = stages;
    }
    // The position in this list is the mode number, so the order must stay 0, 1, 2. For example,
    // [0][1][9] is mode 0, second chapter, tenth stage: {0, 10000, 13000, 420}.
    s.stageRatingThresholds = Array<Array<Array<Array<int32_t>>>>::New(
        {mode0, SingleStageChapters(kMode1, static_cast<int32_t>(std::size(kMode1))),
         SingleStageChapters(kMode2, static_cast<int32_t>(std::size(kMode2)))});
}

void GameData::BuildDrops(StaticFields& s)
{
    // The coins are kinds 7 and 8, so this is the first coin column of kDropWeights and must move
    // with it if a kind is inserted before them.
    s.firstCoinDropKind = 7;
    // Indexed by kind, so it needs kDropKindCount names in the order of the weight columns.
    s.dropPrefabNames = Array<System::String>::New({"Drop0"_s, "Drop1"_s, "Drop2"_s, "Drop3"_s, "Drop4"_s, "Drop5"_s,
                                                    "Drop6"_s, "Drop7"_s, "Drop8"_s});
    Ref<Array<Array<int32_t>>> weights = Array<Array<int32_t>>::New(static_cast<int32_t>(std::size(kDropWeights)));
    for (int32_t mode = 0; mode < weights->Length(); ++mode)
    {
        Ref<Array<int32_t>> row = Array<int32_t>::New(kDropKindCount);
        for (int32_t kind = 0; kind < kDropKindCount; ++kind)
            row[kind] = kDropWeights[mode][kind];
        weights[mode] = row;
    }
    s.dropWeights = weights;
    s.waveEffectDuration = 10.0f;
    s.slowMotionDuration = 12.0f;
    s.slowMotionTimeScale = 0.4f;
    s.invincibilityDuration = 10.0f;
    s.supportPrefabPath = "Prefabs/Support"_s;
}
} // namespace Game
