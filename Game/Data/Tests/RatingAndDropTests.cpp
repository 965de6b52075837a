// GameData's stage rating thresholds and battle drop members: shapes, the
// mode-0 table as designed, ascending thresholds, and the drop constants
// and weights the battle draws with.
#include "Game/Data/Tests/GameDataTesting.h"

#include "Platform/Aotrun/Runtime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using namespace Aotrun;
using namespace GameDataTesting;
using Members = GameData::StaticFields;

// The shape checks are ASSERTs because the lines after them index the arrays: a missing row then
// ends the test with a plain message instead of raising halfway through the loops.
TEST(StageRatingTest, ShapesFollowTheModesChaptersAndStages)
{
    const Members& s = GameData::Statics();
    ASSERT_EQ(s.stageRatingThresholds->Length(), 3);
    // Chapters per mode and stages per chapter, both indexed by mode: 8 x 10, 8 x 1 and 2 x 1 make
    // 80, 8 and 2 stages, 90 entries in all.
    const int32_t chapters[] = {8, 8, 2}, stages[] = {10, 1, 1};
    for (int32_t mode = 0; mode < 3; ++mode)
    {
        ASSERT_EQ(s.stageRatingThresholds[mode]->Length(), chapters[mode]);
        for (int32_t chapter = 0; chapter < chapters[mode]; ++chapter)
        {
            ASSERT_EQ(s.stageRatingThresholds[mode][chapter]->Length(), stages[mode]);
            for (Ref<Array<int32_t>> entry : *s.stageRatingThresholds[mode][chapter])
            {
                // An entry is three thresholds followed by the reward, so indices 0 to 3 have to
                // exist before they are compared.
                ASSERT_EQ(entry->Length(), 4);
                // Each step asks for more than the one below it, and pays.
                EXPECT_LT(entry[0], entry[1]) << mode << "/" << chapter;
                EXPECT_LT(entry[1], entry[2]) << mode << "/" << chapter;
                // The lowest threshold may be 0, as it is throughout mode 0. Since the steps rise
                // strictly, the other two are then above 0.
                EXPECT_GE(entry[0], 0) << mode << "/" << chapter;
                EXPECT_GT(entry[3], 0) << mode << "/" << chapter;
            }
        }
        // A completed mode-1 run is rated 1000: it earns the top rating.
        if (mode == 1)
        {
            // Comparing the third threshold is enough, because the loop above has shown the first
            // two to be lower. The comparison is strict: a threshold of exactly 1000 fails here.
            for (int32_t chapter = 0; chapter < 8; ++chapter)
                EXPECT_LT(s.stageRatingThresholds[1][chapter][0][2], 1000) << chapter;
        }
    }
    // One index past the end at each depth: mode 1 has a single stage per chapter, mode 2 has two
    // chapters, and there are three modes. RaisedName runs the lambda and gives the name of the
    // exception it raised.
    EXPECT_EQ(RaisedName([&] { s.stageRatingThresholds[1][0][1]; }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedName([&] { s.stageRatingThresholds[2][2]; }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedName([&] { s.stageRatingThresholds[3]; }), "System.IndexOutOfRangeException");
}

// Threshold 2 / threshold 3 / reward of every mode-0 stage; threshold 1 is 0.
TEST(StageRatingTest, ModeZeroIsTheDesignedTable)
{
    // One string per chapter, ten entries each. Adjacent literals are joined without a separator,
    // so the space that ends each first half is needed: without it 250 and 11000 would read as
    // 25011000.
    const char* const chapters[] = {
        "12000/15000/200 12000/15000/210 12000/15000/220 12000/15000/230 12000/15000/240 11000/14000/250 "
        "11000/14000/260 11000/14000/280 10000/13000/300 10000/13000/340",
        "12000/15000/240 12000/15000/260 12000/15000/280 12000/15000/300 12000/15000/320 11000/14000/340 "
        "11000/14000/360 11000/14000/380 10000/13000/400 10000/13000/420",
        "13000/16000/300 13000/16000/320 12000/15000/340 12000/15000/360 12000/15000/380 12000/15000/400 "
        "11000/14000/420 11000/14000/440 10000/13000/460 10000/13000/480",
        "14000/18000/360 13000/17000/380 13000/17000/400 12000/16000/420 12000/16000/430 11000/15000/440 "
        "11000/15000/450 11500/15000/460 11500/15000/470 12500/16000/480",
        "13000/17000/400 12000/16000/420 12000/16000/430 11000/15000/440 11500/15000/460 11500/15000/480 "
        "11500/15000/500 12000/15000/520 12000/15000/540 13000/16000/560",
        "12000/16000/460 11000/15000/480 11000/15000/500 11000/15000/520 11000/15000/540 11000/15000/560 "
        "11000/15000/580 11000/15000/600 12000/16000/620 13000/17000/640",
        "12000/16000/520 11000/15000/560 11000/15000/600 11000/15000/650 11500/15000/700 11500/15000/800 "
        "12000/15000/900 12000/15000/1000 13000/16000/1100 14000/17000/1200",
        "13000/17000/700 12000/16000/750 12000/16000/800 12500/16000/850 12500/16000/900 12500/16000/1000 "
        "13000/16000/1100 13000/16000/1200 14000/17000/1300 14000/17000/1500",
    };
    const auto& mode0 = GameData::Statics().stageRatingThresholds[0];
    for (int32_t chapter = 0; chapter < 8; ++chapter)
    {
        std::istringstream entries(chapters[chapter]);
        for (int32_t stage = 0; stage < 10; ++stage)
        {
            // The zeros matter when a row is too short: a read that fails at the end of the text
            // leaves them in place, and the comparison below then fails rather than reusing the
            // previous stage's numbers.
            int32_t two = 0, three = 0, reward = 0;
            char slash = 0;
            // Extraction skips the spaces between entries. 12000/15000/200 gives two = 12000,
            // three = 15000 and reward = 200, so the expected entry is {0, 12000, 15000, 200}.
            entries >> two >> slash >> three >> slash >> reward;
            const Ref<Array<int32_t>>& entry = mode0[chapter][stage];
            EXPECT_EQ(std::vector<int32_t>(entry->begin(), entry->end()), (std::vector<int32_t>{0, two, three, reward}))
                << "chapter " << chapter << " stage " << stage;
        }
    }
    // The first and last stages once more by plain index, independent of the parsing above. The
    // last reward is 1500, and 1500 * 3 = 4500.
    EXPECT_EQ(mode0[0][0][1], 12000);
    EXPECT_EQ(mode0[7][9][3] * 3, 4500);
}

TEST(DropTest, ConstantsNamesAndWeights)
{
    const Members& s = GameData::Statics();
    // Coin drops are kinds 7 and 8, the last two of the nine; the weight check below relies on
    // both indices being in range.
    EXPECT_EQ(s.firstCoinDropKind, 7);
    EXPECT_EQ(s.waveEffectDuration, 10.0f);
    EXPECT_EQ(s.slowMotionDuration, 12.0f);
    // The floats are compared exactly. That works because both sides are float values: 0.4 has no
    // exact binary form, and a double 0.4 would not equal 0.4f.
    EXPECT_EQ(s.slowMotionTimeScale, 0.4f);
    EXPECT_EQ(s.invincibilityDuration, 10.0f);
    // Nine names, as many as there are weights in each row below, with the drop kind as the index.
    ASSERT_EQ(s.dropPrefabNames->Length(), 9);
    for (Ref<System::String> name : *s.dropPrefabNames)
        EXPECT_FALSE(name->ToUtf8().empty());
    ASSERT_TRUE(s.supportPrefabPath);
    EXPECT_FALSE(s.supportPrefabPath->ToUtf8().empty());

    // Two rows for three modes: mode 2 has no drop weights, and asking for them raises, as checked
    // at the end.
    ASSERT_EQ(s.dropWeights->Length(), 2);
    for (int32_t mode = 0; mode < 2; ++mode)
    {
        const Ref<Array<int32_t>>& weights = s.dropWeights[mode];
        ASSERT_EQ(weights->Length(), 9);
        // A weight of 0 keeps a kind out of the draw; a negative one has no meaning as a share.
        for (int32_t weight : *weights)
            EXPECT_GE(weight, 0) << mode;
        // Invincibility and support come from elsewhere, never a draw.
        EXPECT_EQ(weights[5], 0) << mode;
        EXPECT_EQ(weights[6], 0) << mode;
        // With every need met an item drop still draws kind 3 or 4, and a
        // coin drop has a kind to draw.
        EXPECT_GT(weights[3] + weights[4], 0) << mode;
        // One of the two coin kinds may weigh 0 as long as the other does not. With
        // firstCoinDropKind at 7 the second index is 8, the last of the row.
        EXPECT_GT(weights[s.firstCoinDropKind] + weights[s.firstCoinDropKind + 1], 0) << mode;
    }
    EXPECT_EQ(RaisedName([&] { s.dropWeights[2]; }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedName([&] { s.dropPrefabNames[9]; }), "System.IndexOutOfRangeException");
}
